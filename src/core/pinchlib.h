// Screen metrics of the logical screen, set once before any screen is
// built, and the pan and pinch of the battlefield group: the zoom stays
// between defaultScale and MAX_SCALE, the battlefield's edges stay outside
// the screen, and the field glides on after the fingers lift.
#pragma once

#include <vector>

#include "platform/Display.h"

namespace pinchlib {

struct Metrics {
    double GW = 1024;
    double GH = 768;
    double defaultScale = 1;
    double defaultScaleY = 1;
    double MAX_SCALE = 1;
    double INDENT = 0;
    double GWS = 1024;
};

// Long and short side in device pixels; a device that reports no size gets
// the 4:3 values.
Metrics computeMetrics(double longSidePx, double shortSidePx, bool iPad, bool desktop);

const Metrics& metrics();
void setMetrics(const Metrics& m);

// ---- the battlefield view ----------------------------------------------
// The tracked group's position in its parent and its scale.
struct ScenePoint {
    double x = 512, y = 384, scale = 1;
};
// The last pan or zoom step's movement (the glide speed per display frame
// after release) and whether the current touch sequence dragged the field.
struct DPoint {
    double dx = 0, dy = 0;
    bool isMoved = false;
};
ScenePoint& scenePoint();
DPoint& dPoint();

// A finger as the pinch sees it: its screen position and touch id.
struct TouchSample {
    double x = 0, y = 0;
    int id = 0;
};

// One pan and zoom step from the current fingers (rotation locked, scaling
// allowed, bounds on). The first step after a change in the number of
// fingers only records where they are.
void doPinchZoom(plat::Group& group, const std::vector<TouchSample>& points);
// Forgets the fingers of the last step.
void dropPinchRecord();
bool hasPinchRecord();

// Clamps the group into its bounds and stores its position in scenePoint.
void stopAtLine(plat::Group& group);

// The glide after release: eventFrame on every display frame until the
// speed has died away or stopGlide is called.
void startGlide(const plat::GroupPtr& group);
void stopGlide();
bool gliding();
void eventFrame();

// A screen point in battlefield coordinates under the current view.
plat::Point getScalePoint(const plat::Point& screen);

// The view back to (512, 384) at the given scale, no movement, no record,
// no glide.
void resetView(double scale);

}  // namespace pinchlib

inline double GW() { return pinchlib::metrics().GW; }
inline double GH() { return pinchlib::metrics().GH; }
inline double defaultScale() { return pinchlib::metrics().defaultScale; }
inline double defaultScaleY() { return pinchlib::metrics().defaultScaleY; }
inline double MAX_SCALE() { return pinchlib::metrics().MAX_SCALE; }
inline double INDENT() { return pinchlib::metrics().INDENT; }
inline double GWS() { return pinchlib::metrics().GWS; }
