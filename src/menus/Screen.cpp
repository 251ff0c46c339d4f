/*
 * Builds what modals share: a rectangle that takes touches, and a two-step fade of dimmer, then
 * panel.
 */
#include "menus/Screen.h"

#include "core/pinchlib.h"

namespace Screen {

std::shared_ptr<plat::Rect> dimmer(const plat::GroupPtr& parent, double w, double h, double alpha,
                                   plat::Color colour) {
    auto r = plat::newRect(parent.get(), GW() / 2, GH() / 2, w, h);
    r->name = "dimmer";
    r->fill = colour;
    r->alpha = alpha;
    r->addTouchListener([](const plat::TouchEvent&) { return true; });
    return r;
}

void fadeInModal(Pending& pending, const std::shared_ptr<plat::Rect>& dim, const plat::GroupPtr& panel,
                 std::function<void()> then) {
    panel->alpha = 0;
    // The dimmer's alpha on entry is the fade's target, so set it before the call: 0.5 drops to
    // 0.05 and climbs back.
    const double full = dim->alpha;
    dim->alpha = full * 0.1;
    plat::Tween in;
    in.time = kFadeMs;
    in.easing = plat::Easing::InExpo;
    in.alpha = full;
    std::weak_ptr<plat::Group> weak = panel;
    Pending* p = &pending;
    // The panel is held weakly, and if it has gone the second fade is skipped. Pending is a plain
    // pointer, so it must outlive this fade or cancel it.
    in.onComplete = [p, weak, then = std::move(then)] {
        auto g = weak.lock();
        if (!g) return;
        plat::Tween show;
        show.time = kFadeMs;
        show.easing = plat::Easing::InExpo;
        show.alpha = 1;
        show.onComplete = then;
        p->tween(g, std::move(show));
    };
    pending.tween(dim, std::move(in));
}

}  // namespace Screen
