#include "battle/UnitsInfoWindow.h"

#include <cmath>

#include "core/pinchlib.h"

UnitsInfoWindow::UnitsInfoWindow(const plat::GroupPtr& parent) {
    group_ = plat::newGroup(parent.get());
    group_->name = "unitsInfoWindow";
    auto back = plat::newRect(group_.get(), GW() / 2, GH() - 40, 420, 56);
    back->fill = {0.1, 0.1, 0.12, 0.8};
    text_ = plat::newText(group_.get(), "", GW() / 2, GH() - 40, "Baldur", 22);
    group_->isVisible = false;
}

void UnitsInfoWindow::setMan(const GameUnitPtr& unit) {
    unit_ = unit;
    if (!group_ || !unit) return;
    group_->isVisible = true;
    update();
}

void UnitsInfoWindow::hide() {
    unit_.reset();
    if (group_) group_->isVisible = false;
}

void UnitsInfoWindow::update() {
    if (!group_ || !group_->isVisible) return;
    GameUnitPtr u = unit_.lock();
    if (!u || u->isDead) {
        hide();
        return;
    }
    const std::string name = u->Name.empty() ? "An evil enemy" : u->Name;
    text_->text = name + "  " + std::to_string(static_cast<int>(std::ceil(std::max(0.0, u->hp)))) + "/" +
                  std::to_string(static_cast<int>(std::ceil(u->maxHp)));
}

void UnitsInfoWindow::remove() {
    unit_.reset();
    if (group_) group_->removeSelf();
    group_.reset();
    text_.reset();
}
