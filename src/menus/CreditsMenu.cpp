/*
 * Shows the credits picture with one button that asks to return to the start screen. The button
 * finds the shown Credits through its Slot at the time of the tap, and the stored back function
 * decides whether the tap counts.
 */
#include "menus/CreditsMenu.h"

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/Screen.h"

namespace CreditsMenu {

namespace {

struct Credits {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> picture;
    ButtonPtr back;
    Screen::Back onBack;

    void show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
        onBack = std::move(b);
        group = plat::newGroup(parent.get());
        group->name = "CreditsMenu";
        picture = plat::newImage(group.get(), kBackPath, GW() / 2, GH() / 2, GW() * defaultScale(),
                                 GH() * defaultScaleY());
        picture->name = "creditsPicture";
        // The button's place is given in units that SCALE_CONST turns into screen coordinates.
        const double S = GameData::SCALE_CONST;
        back = Button::create(
            kBackButton,
            [](const ButtonPtr&) {
                // The click sounds only when a screen is still shown and its back call accepts the
                // command.
                auto c = Screen::Slot<Credits>::current();
                if (c && c->onBack(GameConstants::START_MENU, GameConstants::CREDITS_MENU))
                    SoundManager::playSound("sndButtonClick");
            },
            group, {}, 400 * S, 550 * S);
    }
    // Each part is checked first, so a screen that was only partly built can be removed too.
    void remove() {
        if (back) back->removeSelf();
        if (picture) picture->removeSelf();
        if (group) group->removeSelf();
        onBack.drop();
    }
};

using Slot = Screen::Slot<Credits>;

}  // namespace

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back) {
    Slot::make()->show(parent, Screen::Back(back), {});
}

void remove() { Slot::drop(); }

MenuManager::ScreenModule module() { return Screen::module<Credits>(); }

// Null while the credits are not shown.
ButtonPtr backButton() { return Slot::current() ? Slot::current()->back : nullptr; }

}  // namespace CreditsMenu
