#include "core/pinchlib.h"

#include <algorithm>
#include <optional>

#include "core/mathlib.h"
#include "platform/Runtime.h"

namespace pinchlib {

namespace {
Metrics g_metrics;
ScenePoint g_scene;
DPoint g_dPoint;

struct RecordPoint {
    double x = 0, y = 0;
    int id = 0;
    double dist = 0, angle = 0;
};
struct PinchRecord {
    mathlib::Pt origin;  // the group's origin on screen
    mathlib::Pt centre;  // mean of the fingers
    std::vector<RecordPoint> points;
};
std::optional<PinchRecord> g_record;

int g_glideListener = 0;
std::weak_ptr<plat::Group> g_glideGroup;

// A finger closer to the centre than this carries no usable zoom ratio:
// two fingers on one spot would otherwise divide by zero.
constexpr double kMinPinchDist = 1e-6;

// How far the view may leave the centre at a scale. Never negative, so a
// scale below the fit factor (which the zoom clamp never gives, but the
// metrics of a screen wider than 2:1 once did) cannot invert the bounds.
double halfRangeX(double s) { return std::max(0.0, s - g_metrics.defaultScale) * g_metrics.GW / 2; }
double halfRangeY(double s) { return std::max(0.0, s - g_metrics.defaultScaleY) * g_metrics.GH / 2; }

// The zoom's upper end; the lower end is the fit factor, and the upper one
// never lies beneath it.
double maxScale() { return std::max(g_metrics.MAX_SCALE, g_metrics.defaultScale); }

PinchRecord makeRecord(const plat::Group& group, const std::vector<TouchSample>& points) {
    PinchRecord r;
    const plat::Point o = group.localToContent(0, 0);
    r.origin = {o.x, o.y};
    for (const auto& p : points) {
        r.centre.x += p.x;
        r.centre.y += p.y;
    }
    r.centre.x /= static_cast<double>(points.size());
    r.centre.y /= static_cast<double>(points.size());
    for (const auto& p : points) {
        const mathlib::Pt pt{p.x, p.y};
        r.points.push_back({p.x, p.y, p.id, mathlib::lengthOf(r.centre, pt), mathlib::angleBetweenPoints(r.centre, pt)});
    }
    return r;
}
}  // namespace

Metrics computeMetrics(double longSidePx, double shortSidePx, bool iPad, bool desktop) {
    Metrics m;
    if (!desktop && longSidePx > 0 && shortSidePx > 0) {
        m.defaultScale = (longSidePx / 1024.0) / (shortSidePx / 768.0);
    }
    m.defaultScaleY = 1;
    m.MAX_SCALE = (iPad || desktop) ? 1.0 : 1.5;
    // A screen wider than 2:1 would otherwise let the minimum zoom exceed
    // the maximum.
    if (m.MAX_SCALE < m.defaultScale) m.MAX_SCALE = m.defaultScale;
    m.INDENT = (m.GW * m.defaultScale - m.GW) / 2;
    m.GWS = m.GW * m.defaultScale;
    return m;
}

const Metrics& metrics() { return g_metrics; }
void setMetrics(const Metrics& m) { g_metrics = m; }

ScenePoint& scenePoint() { return g_scene; }
DPoint& dPoint() { return g_dPoint; }

void dropPinchRecord() { g_record.reset(); }
bool hasPinchRecord() { return g_record.has_value(); }

void doPinchZoom(plat::Group& group, const std::vector<TouchSample>& points) {
    if (!points.empty()) {
        g_dPoint.dx = 0;
        g_dPoint.dy = 0;
    }
    const bool usable = g_record && g_record->points.size() == points.size();
    if (!usable) g_record.reset();
    if (points.empty()) return;
    PinchRecord rec = makeRecord(group, points);
    if (!usable) {
        g_record = std::move(rec);
        return;
    }
    const PinchRecord& old = *g_record;

    // Pan: the origin follows the fingers' centre.
    mathlib::Pt origin = rec.origin;
    origin.x += rec.centre.x - old.centre.x;
    origin.y += rec.centre.y - old.centre.y;

    // Zoom: how much further apart the fingers are, finger by finger.
    double factor = 1;
    if (rec.points.size() >= 2) {
        double sum = 0;
        for (const auto& np : rec.points) {
            double ratio = 1;
            auto it = std::find_if(old.points.begin(), old.points.end(),
                                   [&](const RecordPoint& op) { return op.id == np.id; });
            if (it != old.points.end() && it->dist > kMinPinchDist) ratio = np.dist / it->dist;
            sum += ratio;
        }
        factor = sum / static_cast<double>(rec.points.size());
    }
    origin.x = rec.centre.x + (origin.x - rec.centre.x) * factor;
    origin.y = rec.centre.y + (origin.y - rec.centre.y) * factor;
    origin = mathlib::rotateAboutPoint(origin, rec.centre, 0);

    plat::Point np{origin.x, origin.y};
    if (const plat::Group* parent = group.parent()) np = parent->contentToLocal(origin.x, origin.y);
    const double cx = g_metrics.GW / 2, cy = g_metrics.GH / 2;
    const double hx = halfRangeX(group.xScale), hy = halfRangeY(group.yScale);
    if ((np.x > group.x && np.x - cx < hx) || (np.x < group.x && cx - np.x < hx)) group.x = np.x;
    if ((np.y > group.y && np.y - cy < hy) || (np.y < group.y && cy - np.y < hy)) group.y = np.y;

    double s = group.xScale * factor;
    if (s < g_metrics.defaultScale) s = g_metrics.defaultScale;
    if (s > maxScale()) s = maxScale();
    group.xScale = s;
    group.yScale = s;

    g_dPoint.dx = group.x - g_scene.x;
    g_dPoint.dy = group.y - g_scene.y;
    if (g_dPoint.dx * g_dPoint.dx > 4 || g_dPoint.dy * g_dPoint.dy > 4) g_dPoint.isMoved = true;

    stopAtLine(group);
    g_scene.scale = group.xScale;
    g_record = std::move(rec);
}

void stopAtLine(plat::Group& group) {
    const double cx = g_metrics.GW / 2, cy = g_metrics.GH / 2;
    const double hx = halfRangeX(group.xScale), hy = halfRangeY(group.yScale);
    group.x = std::clamp(group.x, cx - hx, cx + hx);
    group.y = std::clamp(group.y, cy - hy, cy + hy);
    g_scene.x = group.x;
    g_scene.y = group.y;
}

void startGlide(const plat::GroupPtr& group) {
    g_glideGroup = group;
    if (!g_glideListener) g_glideListener = plat::addFrameListener([] { eventFrame(); });
}

void stopGlide() {
    if (g_glideListener) plat::removeFrameListener(g_glideListener);
    g_glideListener = 0;
    g_glideGroup.reset();
}

bool gliding() { return g_glideListener != 0; }

void eventFrame() {
    auto group = g_glideGroup.lock();
    if (!group || group->removed()) {
        stopGlide();
        return;
    }
    if (g_dPoint.dx != 0 || g_dPoint.dy != 0) {
        group->x += g_dPoint.dx;
        group->y += g_dPoint.dy;
        g_dPoint.dx *= 0.9;
        g_dPoint.dy *= 0.9;
        stopAtLine(*group);
    } else {
        stopGlide();
    }
    if (g_dPoint.dx * g_dPoint.dx < 1) g_dPoint.dx = 0;
    if (g_dPoint.dy * g_dPoint.dy < 1) g_dPoint.dy = 0;
}

plat::Point getScalePoint(const plat::Point& p) {
    const double s = g_scene.scale;
    return {p.x / s + (g_metrics.GW / 2 - g_scene.x / s), p.y / s + (g_metrics.GH / 2 - g_scene.y / s)};
}

void resetView(double scale) {
    g_scene = {g_metrics.GW / 2, g_metrics.GH / 2, scale};
    g_dPoint = {};
    g_record.reset();
    stopGlide();
}

}  // namespace pinchlib
