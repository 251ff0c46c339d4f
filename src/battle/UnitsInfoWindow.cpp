/*
 * Builds the unit panel once, hidden, and refills its texts and icons from whichever unit it is
 * given. setMan stores the unit, fills the fields and shows the panel; update repeats the filling
 * while the panel is visible and hides it once the unit is dead or gone. After remove the group is
 * null, and the other methods take that as the sign to do nothing.
 */
#include "battle/UnitsInfoWindow.h"

#include <cmath>

#include "battle/HeroService.h"
#include "core/GameData.h"
#include "platform/Runtime.h"

namespace {

// Rounds up, so a unit with 0.2 health left shows 1 and not 0. The small subtraction keeps
// floating-point noise from adding one: 12.0000000001 shows as 12. Infinite and NaN values show as
// 0, since they cannot be cast to an integer.
std::string whole(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<long long>(std::ceil(v - 1e-9)));
}

std::shared_ptr<plat::Text> field(plat::Group* g, double x, double y, double size = 20) {
    auto t = plat::newText(g, "", x, y, "Baldur", size);
    t->color = {1, 0.95, 0.8, 1};
    return t;
}

}  // namespace

UnitsInfoWindow::UnitsInfoWindow(const plat::GroupPtr& parent) {
    group_ = plat::newGroup(parent.get());
    group_->name = "unitsInfoWindow";
    group_->x = 315;
    group_->y = 0;
    back_ = plat::newImage(group_.get(), "images/menu/InfoBack.png", 0, 0);
    // Anchors the picture by its top left corner, so that the field positions below count from
    // that corner.
    if (back_) back_->anchorX = back_->anchorY = 0;
    kindIcon_ = EffectsEngine::createSprite(169, 26, "infoWindow/ArmorType", group_, 1);
    attackIcon_ = EffectsEngine::createSprite(316, 30, "infoWindow/AttackType", group_, 1);
    manaIcon_ = EffectsEngine::createSprite(468, 39, "infoWindow/ManaSwitch", group_, 1);
    armor_ = field(group_.get(), 169, 58);
    life_ = field(group_.get(), 237, 58);
    attack1_ = field(group_.get(), 317, 58);
    attack2_ = field(group_.get(), 391, 58);
    bounty_ = field(group_.get(), 450, 58);
    lives_ = field(group_.get(), 492, 58);
    // Mana stands midway between bounty (450) and lives (492) and shares their space, so
    // updateFields empties either the mana or the other two.
    mana_ = field(group_.get(), 471, 58);
    name_ = field(group_.get(), 84, 37, 24);
    name_->wrapWidth = 130;
    group_->isVisible = false;
}

// A null unit is ignored and leaves the panel as it was. The fields are filled before the panel is
// shown, so the previous unit's values do not appear.
void UnitsInfoWindow::setMan(const GameUnitPtr& unit) {
    if (!group_ || !unit) return;
    unit_ = unit;
    updateFields(unit);
    group_->isVisible = true;
}

void UnitsInfoWindow::hide() {
    unit_.reset();
    if (group_) group_->isVisible = false;
}

void UnitsInfoWindow::update() {
    if (!group_ || !group_->isVisible) return;
    GameUnitPtr u = unit_.lock();
    // The lock fails once the unit has been freed; a dead unit that others still hold is caught by
    // isDead.
    if (!u || u->isDead) {
        hide();
        return;
    }
    updateFields(u);
}

void UnitsInfoWindow::updateFields(const GameUnitPtr& u) {
    if (!u || !group_) return;
    // armorType counts from 0 and the frames from 1: type 0 gives frame 1, and types above 3 stay
    // on frame 4.
    const int frame = std::clamp(u->armorType + 1, 1, 4);
    if (kindIcon_) kindIcon_->setFrame(frame);
    if (attackIcon_) attackIcon_->setFrame(frame);
    armor_->text = whole(u->armor);
    // Health below zero shows as 0.
    life_->text = whole(std::max(0.0, u->hp)) + "/" + whole(u->maxHp);
    attack1_->text = std::to_string(u->getMinDemage(1)) + "-" + std::to_string(u->getMaxDemage(1));
    attack2_->text = u->isHaveSecondAttack
                         ? std::to_string(u->getMinDemage(2)) + "-" + std::to_string(u->getMaxDemage(2))
                         : "-";
    if (u->isBot) {
        const GameData& gd = GameData::get();
        const double factor = GameData::moneyFactor(std::clamp(gd.gameMode, 1, 3));
        // Ten per coin times the mode's factor, with halves rounded up: 3 coins at a factor of
        // 0.75 make 22.5, shown as 23.
        bounty_->text = std::to_string(static_cast<long long>(std::floor(u->coinsCount * 10 * factor + 0.5)));
        // A coinsCount of 0 still shows one life.
        lives_->text = std::to_string(u->coinsCount == 0 ? 1 : u->coinsCount);
    } else {
        bounty_->text = "-";
        lives_->text = "-";
    }
    double mana = 0, maxMana = 0;
    // Runs after the bounty and lives were set above, because for a hero it has to replace them
    // with empty texts.
    if (u->isHero) {
        bounty_->text.clear();
        lives_->text.clear();
        if (manaIcon_) manaIcon_->setFrame(2);
        // A body whose hero is gone (or not installed) shows no mana rather
        // than a made-up one.
        mana_->text = HeroService::heroMana(u, mana, maxMana) ? whole(mana) + "/" + whole(maxMana) : "-";
    } else {
        if (manaIcon_) manaIcon_->setFrame(1);
        mana_->text.clear();
    }
    name_->text = u->Name;
}

// Without a group this returns the defaults: empty texts and frame 1 for the icons.
UnitsInfoWindow::Fields UnitsInfoWindow::fields() const {
    Fields f;
    if (!group_) return f;
    f.name = name_->text;
    f.armor = armor_->text;
    f.life = life_->text;
    f.attack1 = attack1_->text;
    f.attack2 = attack2_->text;
    f.bounty = bounty_->text;
    f.lives = lives_->text;
    f.mana = mana_->text;
    f.kindFrame = kindIcon_ ? kindIcon_->frame() : 1;
    f.attackFrame = attackIcon_ ? attackIcon_->frame() : 1;
    f.manaFrame = manaIcon_ ? manaIcon_->frame() : 1;
    return f;
}

// The unit is let go first, then the icons, texts and picture, and the group that holds them last.
void UnitsInfoWindow::remove() {
    unit_.reset();
    for (auto* s : {&kindIcon_, &attackIcon_, &manaIcon_}) {
        if (*s) EffectsEngine::removeAnimation(*s);
        s->reset();
    }
    for (auto* t : {&armor_, &life_, &attack1_, &attack2_, &bounty_, &lives_, &mana_, &name_}) {
        if (*t) (*t)->removeSelf();
    }
    if (back_) back_->removeSelf();
    back_.reset();
    if (group_) group_->removeSelf();
    group_.reset();
}
