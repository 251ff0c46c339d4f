#include "menus/ComixMenu.h"

#include <algorithm>

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace ComixMenu {

namespace {

struct ComixState {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> picture, filler;
    MenuManager::BackFn back;
    std::string next;
};

ComixState& st() {
    static ComixState s;
    return s;
}

}  // namespace

bool hasStartComix(int level) {
    return std::find(startComixArray.begin(), startComixArray.end(), level) != startComixArray.end();
}

bool hasEndComix(int level) {
    return std::find(endComixArray.begin(), endComixArray.end(), level) != endComixArray.end();
}

std::string picturePath(int level, const std::string& next) {
    const std::string base = "images/comix/Comix" + std::to_string(level);
    return next == GameConstants::GAME_START ? base + ".jpg" : base + "_end.jpg";
}

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back, const std::string& next) {
    remove();
    ComixState& s = st();
    s.back = back;
    s.next = next;
    s.group = plat::newGroup(parent.get());
    s.group->name = "ComixMenu";

    // The side bands of a screen wider than the picture (every device but
    // the iPad, so always on the desktop build).
    s.filler = plat::newImage(s.group.get(), kFillerPath, GW() / 2, GH() / 2, GW() * defaultScale(),
                              GH() * defaultScaleY());
    s.filler->name = "comixFiller";

    const std::string path = picturePath(GameData::get().CurrentLevel, next);
    double w = 0, h = 0;
    if (!plat::imageSize(path)) {
        // A missing picture still has to take the touch that leaves it, or
        // the player could never get past this screen.
        plat::log("ComixMenu: no picture " + path + "; showing a placeholder of the screen's size");
        w = GW();
        h = GH();
    }
    s.picture = plat::newImage(s.group.get(), path, 0, 0, w, h);
    s.picture->name = "comixPicture";
    s.picture->anchorX = 0;
    s.picture->anchorY = 0;
    s.picture->x = 0;
    s.picture->y = 0;
    s.picture->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase != plat::TouchPhase::Began) return true;
        ComixState& cs = st();
        auto cb = std::move(cs.back);
        cs.back = nullptr;
        const std::string command = cs.next;
        if (cb) cb(command, GameConstants::COMIX_MENU);
        return true;
    });
}

void remove() {
    ComixState& s = st();
    if (s.picture) s.picture->removeSelf();
    if (s.filler) s.filler->removeSelf();
    if (s.group) s.group->removeSelf();
    s = ComixState{};
}

MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& parent, const MenuManager::BackFn& back, const MenuManager::ScreenExtra& extra) {
                const std::string* next = std::get_if<std::string>(&extra);
                showMenu(parent, back, next ? *next : std::string(GameConstants::GAME_START));
            },
            [] { remove(); }};
}

std::shared_ptr<plat::Image> picture() { return st().picture; }
std::shared_ptr<plat::Image> filler() { return st().filler; }

}  // namespace ComixMenu
