/*
 * Turns finger touches into pan and zoom steps for pinchlib and into battlefield touches for the
 * stage. A new touch lands on a surface at the bottom of the tracked group, which makes a touch
 * point on the stage and gives it the finger's focus, so that finger's later events reach the
 * point's own listener. The group, its surface and the live points are shared state, for one group
 * at a time. A stage listener may stop the tracking, so the group is checked again after each send
 * and before the pinch step.
 */
#include "core/multitouch.h"

#include <algorithm>

namespace multitouch {

namespace {
std::weak_ptr<plat::Group> g_group;
// Takes every touch that reaches it, wherever on the screen, and adds
// nothing to its group's bounds.
class TouchSurface : public plat::DisplayObject {
public:
    bool hitsSelf(double, double) const override { return !removed(); }
};
std::shared_ptr<TouchSurface> g_surface;
int g_groupListener = 0;
std::vector<TouchPointPtr> g_points;

enum class MPhase { Began, Moved, Ended };

std::vector<pinchlib::TouchSample> samples() {
    std::vector<pinchlib::TouchSample> s;
    s.reserve(g_points.size());
    for (const auto& p : g_points) s.push_back({p->x, p->y, p->id});
    return s;
}

bool stillTracking(const plat::GroupPtr& group) { return group && g_group.lock() == group && !group->removed(); }

// Both positions are converted with the view as it stands now, so once the field has panned, the
// start can map to another battlefield spot than it did at touch-down.
void sendToTop(plat::TouchPhase phase, const plat::TouchEvent& finger) {
    auto top = topObject();
    const plat::Point p = pinchlib::getScalePoint({finger.x, finger.y});
    plat::TouchEvent ev;
    ev.phase = phase;
    ev.x = p.x;
    ev.y = p.y;
    const plat::Point start = pinchlib::getScalePoint({finger.xStart, finger.yStart});
    ev.xStart = start.x;
    ev.yStart = start.y;
    ev.id = finger.id;
    ev.target = top.get();
    ev.dispatched = true;
    top->dispatchTouch(ev);
}

void onMultitouch(const plat::GroupPtr& group, MPhase phase) {
    auto& dp = pinchlib::dPoint();
    switch (phase) {
        case MPhase::Began:
            dp.isMoved = false;
            pinchlib::stopGlide();
            // Without a record the next step only stores where the fingers are, so a landing
            // finger can't make the field jump.
            pinchlib::dropPinchRecord();
            pinchlib::doPinchZoom(*group, samples());
            break;
        case MPhase::Moved:
            pinchlib::doPinchZoom(*group, samples());
            break;
        case MPhase::Ended:
            // No pinch step runs on a lift, so dx and dy of the last move remain as the glide's
            // speed. After a touch without a move both are 0, and the glide ends on its first
            // frame.
            pinchlib::dropPinchRecord();
            pinchlib::startGlide(group);
            break;
    }
}

void releasePoint(const TouchPointPtr& tp) {
    auto it = std::find(g_points.begin(), g_points.end(), tp);
    if (it != g_points.end()) g_points.erase(it);
    // A finger's focus is cleared only while this point still holds it, so a focus that has since
    // passed to another object is left alone.
    for (int f : tp->fingers)
        if (plat::focusOf(f) == tp.get()) plat::setFocus(nullptr, f);
    tp->removeSelf();
}

bool onTouchPoint(const std::weak_ptr<TouchPoint>& weak, const plat::TouchEvent& ev) {
    auto tp = weak.lock();
    if (!tp || tp->removed()) return true;
    auto group = tp->group.lock();
    if (!stillTracking(group)) {
        releasePoint(tp);
        return true;
    }
    switch (ev.phase) {
        case plat::TouchPhase::Began:
            // A second finger this close counts as the same one.
            if (std::find(tp->fingers.begin(), tp->fingers.end(), ev.id) == tp->fingers.end())
                tp->fingers.push_back(ev.id);
            plat::setFocus(tp, ev.id);
            // The point follows whichever of its fingers reported last and keeps the id of the
            // first, so the pinch sees joined fingers as one.
            tp->x = ev.x;
            tp->y = ev.y;
            onMultitouch(group, MPhase::Began);
            break;
        case plat::TouchPhase::Moved:
            tp->x = ev.x;
            tp->y = ev.y;
            // Sent before the pinch step, so the position is worked out with the view from before
            // this move. With two or more points down nothing is sent.
            if (g_points.size() == 1) sendToTop(plat::TouchPhase::Moved, ev);
            if (stillTracking(group)) onMultitouch(group, MPhase::Moved);
            break;
        case plat::TouchPhase::Ended:
        case plat::TouchPhase::Cancelled:
            tp->x = ev.x;
            tp->y = ev.y;
            // A cancelled touch was taken away by the system: never a tap.
            if (ev.phase == plat::TouchPhase::Ended && g_points.size() == 1 && !pinchlib::dPoint().isMoved)
                sendToTop(plat::TouchPhase::Ended, ev);
            if (stillTracking(group)) onMultitouch(group, MPhase::Ended);
            // Released last, because the tap test above counts this point in g_points. One lift
            // ends the point for all the fingers it holds.
            releasePoint(tp);
            break;
    }
    return true;
}

bool onGroupTouch(const plat::TouchEvent& ev) {
    auto group = g_group.lock();
    if (!stillTracking(group)) return true;
    if (ev.phase != plat::TouchPhase::Began) return true;

    auto tp = std::make_shared<TouchPoint>();
    tp->group = group;
    tp->id = ev.id;
    tp->fingers.push_back(ev.id);
    tp->x = ev.x;
    tp->y = ev.y;
    plat::stage()->insert(tp);
    // The listener gets a weak pointer, since a point owning a listener that owns the point would
    // never be freed.
    std::weak_ptr<TouchPoint> weak = tp;
    tp->addTouchListener([weak](const plat::TouchEvent& e) { return onTouchPoint(weak, e); });
    // Must come before the send, which tests the count, and before the pinch step, which samples
    // this list.
    g_points.push_back(tp);
    plat::setFocus(tp, ev.id);

    if (g_points.size() == 1) sendToTop(plat::TouchPhase::Began, ev);
    if (stillTracking(group)) onMultitouch(group, MPhase::Began);
    return true;
}
}  // namespace

TouchPoint::TouchPoint() {
    w = h = kTouchPointRadius * 2;
    alpha = 0;
    isHitTestable = true;
    fill = {1, 1, 1, 0};
    name = "touchPoint";
}

bool TouchPoint::hitsSelf(double cx, double cy) const {
    if (removed()) return false;
    const plat::Point c = localToContent(0, 0);
    const double dx = cx - c.x, dy = cy - c.y;
    // The edge counts as a hit: a touch 15 across and 20 down from the centre gives 225 + 400 =
    // 625, exactly 25 squared.
    return dx * dx + dy * dy <= kTouchPointRadius * kTouchPointRadius;
}

plat::GroupPtr topObject() { return plat::stage(); }

void addMListeners(const plat::GroupPtr& group) {
    // Runs even for a null group, so passing null simply stops the tracking.
    removeMListeners();
    if (!group) return;
    const double s = defaultScale();
    pinchlib::resetView(s);
    group->xScale = s;
    group->yScale = s;
    g_group = group;
    // The listener sits on a sizeless surface beneath all the group's
    // children rather than on the group, so that a touch anywhere lands
    // there when no child takes it, even where the group has no picture.
    g_surface = std::make_shared<TouchSurface>();
    g_surface->name = "multitouchSurface";
    const plat::Point c = group->contentToLocal(GW() / 2, GH() / 2);
    g_surface->x = c.x;
    g_surface->y = c.y;
    g_surface->alpha = 0;
    g_surface->isHitTestable = true;
    group->insert(0, g_surface);
    g_groupListener = g_surface->addTouchListener(onGroupTouch);
}

void removeMListeners() {
    if (g_surface) {
        g_surface->removeTouchListener(g_groupListener);
        g_surface->removeSelf();
    }
    g_surface.reset();
    g_groupListener = 0;
    g_group.reset();
    pinchlib::stopGlide();
    pinchlib::dropPinchRecord();
    // Loops over a copy, because releasePoint erases from g_points, which would invalidate both
    // the loop and the reference passed in.
    auto points = g_points;
    for (const auto& tp : points) releasePoint(tp);
    g_points.clear();
}

// Null when nothing is tracked or the group has been destroyed, as only a weak pointer to it is
// kept.
plat::GroupPtr trackedGroup() { return g_group.lock(); }
const std::vector<TouchPointPtr>& touchPoints() { return g_points; }

}  // namespace multitouch
