// Finger tracking on the battlefield group. Each finger holds an invisible
// touch point on the stage; the touch points feed the pan and pinch of
// pinchlib, and the touches of a single finger go on to topObject as
// "touch" events in battlefield coordinates. A lift is sent on (a tap) only
// when the finger did not drag the field.
#pragma once

#include <memory>
#include <vector>

#include "core/pinchlib.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

namespace multitouch {

constexpr double kTouchPointRadius = 25;

// The stand-in a finger holds: alpha 0 but hit-testable within its radius,
// so a second finger that lands this close joins it.
class TouchPoint : public plat::Rect {
public:
    TouchPoint();
    bool isTouchPoint = true;
    std::weak_ptr<plat::Group> group;  // the tracked group
    int id = 0;                        // the touch id of the finger that made it
    std::vector<int> fingers;          // every touch id it holds the focus of
    bool hitsSelf(double cx, double cy) const override;
};
using TouchPointPtr = std::shared_ptr<TouchPoint>;

// Receives one-finger battlefield touches: "began", "moved", and "ended"
// for a lift that did not pan the field (a cancelled touch sends no lift),
// with x and y in battlefield coordinates and dispatched set. It is the
// display stage; add listeners with addTouchListener and take them off by
// id. (Touches that no object takes go to the platform's runtime touch
// listeners, not here; on the battlefield the tracked group takes them all.)
plat::GroupPtr topObject();

// Stops any earlier tracking, then tracks the group (which its caller has
// placed at the centre of the screen): view reset, scale defaultScale. The
// group gets an invisible touch surface as its bottom child (sizeless, it
// takes touches anywhere), which takes the touches that none of its other
// children takes; children that take touches must lie above it, so put
// them in the group before calling this, or on top of it later.
void addMListeners(const plat::GroupPtr& group);
// Stops tracking: listener off, glide stopped, every touch point removed.
void removeMListeners();

plat::GroupPtr trackedGroup();
// The live touch points of the tracked group, in the order the fingers
// came down.
const std::vector<TouchPointPtr>& touchPoints();

inline plat::Point getScalePoint(const plat::Point& p) { return pinchlib::getScalePoint(p); }

}  // namespace multitouch
