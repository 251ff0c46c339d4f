/*
 * Looks up the roads of a level and turns them into routes in world units. Roads and points are
 * numbered from 1, while the vectors behind them start at 0. getWay, getPoint and the two
 * whole-level functions return points as the level file has them; getClosedWay and
 * getWayPointsForDefender multiply them by SCALE_CONST.
 */
#include "battle/Way.h"

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "core/GameData.h"
#include "core/Utils.h"

namespace Way {

namespace {
// A lasting empty path, so that getWay can return a reference even when there is no such road.
const UnitPath kNoRoad;
const LevelFile* levelOf(int level) { return LevelData::get(level); }
int currentLevel() { return GameData::get().CurrentLevel; }
}  // namespace

int getLinesCount(int level) {
    const LevelFile* f = levelOf(level);
    return f ? static_cast<int>(f->roads.size()) : 0;
}
int getWaysCount(int level) { return getLinesCount(level); }

const UnitPath& getWay(int level, int road) {
    const LevelFile* f = levelOf(level);
    if (!f || road < 1 || road > static_cast<int>(f->roads.size())) return kNoRoad;
    return f->roads[road - 1];
}

// An index outside the road is moved to its nearest end: on a road of 50 points, 0 gives the first
// and 60 the last.
UnitPoint getPoint(int level, int road, int index) {
    const UnitPath& w = getWay(level, road);
    if (w.empty()) return {};
    const int n = static_cast<int>(w.size());
    return w[std::clamp(index, 1, n) - 1];
}

UnitPath getAllLevelWayPoints() {
    UnitPath all;
    for (const UnitPath& w : getWayPointsArray()) all.insert(all.end(), w.begin(), w.end());
    return all;
}

std::vector<UnitPath> getWayPointsArray() {
    const LevelFile* f = levelOf(currentLevel());
    return f ? f->roads : std::vector<UnitPath>{};
}

// Tests every tenth point (1, 11, 21 and so on), so the result is near the closest point but need
// not be it. A road of 0 or less searches them all, and on a tie the first one found stays. If no
// point is below the starting bound, the default ClosedPoint comes back.
ClosedPoint getClosedWay(double x, double y, int road) {
    ClosedPoint best;
    double bound = 640000;
    const int level = currentLevel();
    const int lines = getLinesCount(level);
    for (int k = 1; k <= lines; ++k) {
        if (road > 0 && k != road) continue;
        const UnitPath& w = getWay(level, k);
        for (size_t i = 0; i < w.size(); i += 10) {
            const double px = w[i].x * GameData::SCALE_CONST, py = w[i].y * GameData::SCALE_CONST;
            const double d = Utils::dist2(px, py, x, y);
            if (d < bound) {
                bound = d;
                best = {px, py, k, static_cast<int>(i) + 1};
            }
        }
    }
    return best;
}

UnitPath getWayPointsForDefender(double x, double y, bool backwards, int road) {
    const ClosedPoint c = getClosedWay(x, y, road);
    UnitPath route;
    if (c.way == 0) return route;
    const UnitPath& w = getWay(currentLevel(), c.way);
    const int n = static_cast<int>(w.size());
    auto& rng = GameEngine::current().rng;
    auto jittered = [&](int index) {
        // Shifts a point by 1 to 20 on each axis. The draws come from the battle's own generator,
        // so changing their number or order changes what it gives later.
        const UnitPoint p = w[index - 1];
        const double jx = rng.range(1, 20);
        const double jy = rng.range(1, 20);
        route.push_back({p.x * GameData::SCALE_CONST + jx, p.y * GameData::SCALE_CONST + jy});
    };
    const auto world = [](UnitPoint p) { return UnitPoint{p.x * GameData::SCALE_CONST, p.y * GameData::SCALE_CONST}; };
    if (backwards) {
        // From point 41 this adds 41 and 21. A start below 20 would add nothing, so the next line
        // adds that point itself.
        for (int i = c.i; i >= 20; i -= 20) jittered(i);
        if (c.i < 20) jittered(c.i);
        const UnitPoint end = world(w[std::min(2, n) - 1]);
        route.push_back(end);
        route.push_back(end);
    } else {
        // From point 41 of 100 this adds 41, 61 and 81; the road's last point then follows twice,
        // without the shift.
        for (int i = c.i; i <= n; i += 20) jittered(i);
        const UnitPoint end = world(w.back());
        route.push_back(end);
        route.push_back(end);
    }
    return route;
}

}  // namespace Way
