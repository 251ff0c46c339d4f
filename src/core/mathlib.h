// Plane geometry for the touch tracking: points are {x, y} in one space.
#pragma once

namespace mathlib {

struct Pt {
    double x = 0, y = 0;
};

// The plain distance between two points.
double lengthOf(const Pt& p1, const Pt& p2);
// The direction from p1 to p2 in degrees, 0 along +x, growing clockwise on
// screen (y down); 0 for two equal points.
double angleBetweenPoints(const Pt& p1, const Pt& p2);
// The signed turn from angle a1 to angle a2, in (-180, 180].
double smallestAngleDiff(double a1, double a2);
// The point turned about centre by angle degrees (clockwise on screen).
// An angle of 0 gives back the point exactly.
Pt rotateAboutPoint(const Pt& point, const Pt& centre, double angle);

}  // namespace mathlib
