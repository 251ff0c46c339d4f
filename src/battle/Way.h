// The roads of the levels: how many a level has, their points (design grid,
// numbered from 1), the nearest road point to a place and the routes that
// units walking back or on along a road follow. A level number above 100 (a
// survival id) means its map. Road geometry uses the plain squared distance.
#pragma once

#include <vector>

#include "combat/GameUnit.h"

namespace Way {

struct ClosedPoint {
    double x = 0, y = 0;  // world coordinates
    int way = 0;          // road number from 1; 0 when no road point is near
    int i = 0;            // point index from 1
};

int getLinesCount(int level);
int getWaysCount(int level);
// The road's points; empty for a road the level does not have.
const UnitPath& getWay(int level, int road);
// Point index from 1, clamped to the road's ends; (0, 0) for a missing road.
UnitPoint getPoint(int level, int road, int index);
UnitPath getAllLevelWayPoints();
std::vector<UnitPath> getWayPointsArray();

// Every tenth point (1, 11, 21 ...) of every road of the current level, or
// of the given road only, against a bound of 800.
ClosedPoint getClosedWay(double x, double y, int road = 0);
// A route in world points along the nearest road, back to its entry or on
// to its exit; empty when no road point lies within 800 (callers stand
// still).
UnitPath getWayPointsForDefender(double x, double y, bool backwards = true, int road = 0);

}  // namespace Way
