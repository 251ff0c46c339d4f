/*
 * Stateless distance, direction and turning in degrees, which the pinch code uses to place fingers
 * around their centre.
 */
#include "core/mathlib.h"

#include <cmath>
#include <numbers>

namespace mathlib {

double lengthOf(const Pt& p1, const Pt& p2) { return std::hypot(p2.x - p1.x, p2.y - p1.y); }

double angleBetweenPoints(const Pt& p1, const Pt& p2) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx == 0 && dy == 0) return 0;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

double smallestAngleDiff(double a1, double a2) {
    // fmod keeps the dividend's sign and stays within 360 either way, so one correction is enough:
    // from 350 to 10 it gives -340, then 20.
    double d = std::fmod(a2 - a1, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

Pt rotateAboutPoint(const Pt& point, const Pt& centre, double angle) {
    if (angle == 0) return point;
    const double r = angle * std::numbers::pi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

}  // namespace mathlib
