#include "menus/CreditsMenu.h"

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"

namespace CreditsMenu {

namespace {

struct CreditsState {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> picture;
    ButtonPtr back;
    MenuManager::BackFn onBack;
};

CreditsState& st() {
    static CreditsState s;
    return s;
}

}  // namespace

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back) {
    remove();
    CreditsState& s = st();
    s.onBack = back;
    s.group = plat::newGroup(parent.get());
    s.group->name = "CreditsMenu";
    s.picture = plat::newImage(s.group.get(), kBackPath, GW() / 2, GH() / 2, GW() * defaultScale(),
                               GH() * defaultScaleY());
    s.picture->name = "creditsPicture";
    const double S = GameData::SCALE_CONST;
    s.back = Button::create(
        kBackButton,
        [](const ButtonPtr&) {
            auto cb = std::move(st().onBack);
            st().onBack = nullptr;
            if (!cb) return;
            cb(GameConstants::START_MENU, GameConstants::CREDITS_MENU);
            SoundManager::playSound("sndButtonClick");
        },
        s.group, {}, 400 * S, 550 * S);
}

void remove() {
    CreditsState& s = st();
    if (s.back) s.back->removeSelf();
    if (s.picture) s.picture->removeSelf();
    if (s.group) s.group->removeSelf();
    s = CreditsState{};
}

MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& parent, const MenuManager::BackFn& back, const MenuManager::ScreenExtra&) {
                showMenu(parent, back);
            },
            [] { remove(); }};
}

ButtonPtr backButton() { return st().back; }

}  // namespace CreditsMenu
