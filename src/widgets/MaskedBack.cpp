/*
 * Lays three invisible rectangles over and beside the level and swallows the touches that reach
 * them. The middle one is limited by a mask image, so only the parts the mask lets through react;
 * the side bands react everywhere. The single shared State holds the group, the rectangles and
 * their listener ids, and setTaking switches them all between taking touches and letting them
 * pass.
 */
#include "widgets/MaskedBack.h"

#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace MaskedBack {

namespace {

struct State {
    plat::GroupPtr group;
    std::shared_ptr<plat::Rect> rect, left, right;
    int rectTouch = 0, leftTouch = 0, rightTouch = 0;
};

State& st() {
    static State s;
    return s;
}

// Works on a copy because the cross is placed in scaled coordinates. Each phase is swallowed, but
// only the end of a touch draws the cross.
bool onTouch(const plat::TouchEvent& ev) {
    plat::TouchEvent e = ev;
    const plat::Point p = pinchlib::getScalePoint({ev.x, ev.y});
    e.x = p.x;
    e.y = p.y;
    if (e.phase == plat::TouchPhase::Ended) {
        EffectsEngine::createEffect(e.x, e.y, "ShowPlaceCross");
    }
    return true;
}

void setTaking(bool on) {
    State& s = st();
    if (!s.group) return;
    s.group->isHitTestable = on;
    for (auto* r : {s.rect.get(), s.left.get(), s.right.get()}) {
        // Without a mask the middle rectangle would catch the whole level, so it is never switched
        // on; the bands have no such condition.
        if (r && (r != s.rect.get() || r->mask())) r->isHitTestable = on;
    }
}

}  // namespace

std::string touchImagePath(int level) {
    // Level 103 uses image 3, while 100 itself stays 100.
    const int n = level > 100 ? level - 100 : level;
    return "images/levelBacks/levelTouchBack" + std::to_string(n) + ".png";
}

plat::GroupPtr create(const plat::GroupPtr& container) {
    State& s = st();
    // An existing touch back keeps the mask of the level it was built for; after a level change,
    // call remove first to get the new one.
    if (s.group) {
        if (container) container->insert(s.group);
        return s.group;
    }
    s.group = plat::newGroup(container.get());
    s.group->name = "touchBack";
    s.group->isVisible = false;

    s.rect = plat::newRect(s.group.get(), 0, 0, plat::kScreenW, plat::kScreenH);
    s.rect->alpha = 0;
    const std::string path = touchImagePath(GameData::get().CurrentLevel);
    if (auto mask = plat::Mask::load(path)) {
        s.rect->setMask(mask);
        s.rect->isHitTestMasked = true;
    } else {
        // Without its image the level part can't tell good ground from bad:
        // let every tap through rather than refuse every order.
        plat::log("MaskedBack: touch image " + path + " missing; only the side bands catch taps");
    }
    // Rectangles are placed by their centre, so each band covers 512 to 812 units out from the
    // middle.
    s.left = plat::newRect(s.group.get(), -662, 0, 300, plat::kScreenH);
    s.right = plat::newRect(s.group.get(), 662, 0, 300, plat::kScreenH);
    s.left->alpha = 0;
    s.right->alpha = 0;

    s.rectTouch = s.rect->addTouchListener(onTouch);
    s.leftTouch = s.left->addTouchListener(onTouch);
    s.rightTouch = s.right->addTouchListener(onTouch);
    setTaking(true);
    // Shifts the whole container, and only on a first build; moving an existing touch back leaves
    // its new container's x alone.
    if (container) container->x = -300;
    return s.group;
}

void show() { setTaking(true); }
void hide() { setTaking(false); }

void remove() {
    State& s = st();
    if (!s.group) return;
    if (s.rect) s.rect->removeTouchListener(s.rectTouch);
    if (s.left) s.left->removeTouchListener(s.leftTouch);
    if (s.right) s.right->removeTouchListener(s.rightTouch);
    if (s.left) s.left->removeSelf();
    if (s.right) s.right->removeSelf();
    if (s.rect) {
        s.rect->setMask(nullptr);
        s.rect->removeSelf();
    }
    s.group->removeSelf();
    // Clears the ids and pointers together, so the next create builds from nothing.
    s = State{};
}

plat::GroupPtr touchBack() { return st().group; }

}  // namespace MaskedBack
