/*
 * Shows one full-screen comic picture and, at the first touch, hands a stored command back to the
 * menu manager. The level and that command together choose the picture: the two level lists say
 * whether a level has one, and picturePath builds its file name. The screen lives in a Slot, which
 * the touch handler consults when it runs.
 */
#include "menus/ComixMenu.h"

#include <algorithm>

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/pinchlib.h"
#include "menus/Screen.h"
#include "platform/Runtime.h"

namespace ComixMenu {

namespace {

struct Comix {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> picture, filler;
    Screen::Back back;
    // The command given back on the touch; it also decides between the start and the end picture.
    std::string next;

    void show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra& extra);
    void remove() {
        if (picture) picture->removeSelf();
        if (filler) filler->removeSelf();
        if (group) group->removeSelf();
        back.drop();
    }
};

using Slot = Screen::Slot<Comix>;

}  // namespace

bool hasStartComix(int level) {
    return std::find(startComixArray.begin(), startComixArray.end(), level) != startComixArray.end();
}

bool hasEndComix(int level) {
    return std::find(endComixArray.begin(), endComixArray.end(), level) != endComixArray.end();
}

// Level 24 has both pictures: GAME_START gives images/comix/Comix24.jpg, any other command
// images/comix/Comix24_end.jpg. The file is not checked here.
std::string picturePath(int level, const std::string& next) {
    const std::string base = "images/comix/Comix" + std::to_string(level);
    return next == GameConstants::GAME_START ? base + ".jpg" : base + "_end.jpg";
}

void Comix::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra& extra) {
    back = std::move(b);
    // An extra that holds no string counts as GAME_START, so the screen always has a command to
    // leave with.
    const std::string* nextCommand = std::get_if<std::string>(&extra);
    next = nextCommand ? *nextCommand : std::string(GameConstants::GAME_START);
    group = plat::newGroup(parent.get());
    group->name = "ComixMenu";

    // The side bands of a screen wider than the picture (every device but
    // the iPad, so always on the desktop build).
    filler = plat::newImage(group.get(), kFillerPath, GW() / 2, GH() / 2, GW() * defaultScale(), GH() * defaultScaleY());
    filler->name = "comixFiller";

    const std::string path = picturePath(GameData::get().CurrentLevel, next);
    // The sizes stay 0 when the picture can be measured; only a missing one is given the screen's
    // size.
    double w = 0, h = 0;
    if (!plat::imageSize(path)) {
        // A missing picture still has to take the touch that leaves it, or
        // the player could never get past this screen.
        plat::log("ComixMenu: no picture " + path + "; showing a placeholder of the screen's size");
        w = GW();
        h = GH();
    }
    picture = plat::newImage(group.get(), path, 0, 0, w, h);
    picture->name = "comixPicture";
    // With both anchors at 0, the position (0, 0) is the picture's top left corner, not its
    // centre.
    picture->anchorX = 0;
    picture->anchorY = 0;
    picture->addTouchListener([](const plat::TouchEvent& e) {
        // Only the start of a touch leaves the screen; the other phases are consumed without
        // repeating the command.
        if (e.phase != plat::TouchPhase::Began) return true;
        if (auto c = Slot::current()) c->back(c->next, GameConstants::COMIX_MENU);
        return true;
    });
}

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back, const std::string& next) {
    Slot::make()->show(parent, Screen::Back(back), next);
}

void remove() { Slot::drop(); }

MenuManager::ScreenModule module() { return Screen::module<Comix>(); }

std::shared_ptr<plat::Image> picture() { return Slot::current() ? Slot::current()->picture : nullptr; }
std::shared_ptr<plat::Image> filler() { return Slot::current() ? Slot::current()->filler : nullptr; }

}  // namespace ComixMenu
