// A point of the design grid, and a road as the points along it: what the
// level files hold and what a unit walks. Apart from the unit itself, so the
// level reader (and the tools that draw the levels) need no battle code.
#pragma once

#include <vector>

struct UnitPoint {
    double x = 0, y = 0;
};
using UnitPath = std::vector<UnitPoint>;
