// The unit grid behind the searches by distance. Positions outside the grid
// fall into its border cells, and a position that is not a number into the
// first one: binning is monotonic in either axis, so every unit inside a
// search's box lies in one of the cells the box covers.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "platform/Runtime.h"

namespace GameEngine {

namespace {

using Grid = Battle::UnitGrid;

// Process-wide, so a unit binned by an earlier battle's grid never passes
// for one of this grid's units.
std::uint32_t g_generation = 0;

int colOf(double v, double origin, int count) {
    const double t = (v - origin) / Grid::kCell;
    if (!(t >= 0)) return 0;
    if (t >= count - 1) return count - 1;
    return static_cast<int>(t);
}

int cellOf(double x, double y) {
    return colOf(y, Grid::kTop, Grid::kRows) * Grid::kCols + colOf(x, Grid::kLeft, Grid::kCols);
}

bool fresh(const Battle& b) {
    const Grid& g = b.unitGrid;
    return g.stamp == b.manArrayStamp && g.size == b.manArray.size() && g.data == b.manArray.data() &&
           g.step == b.stepCount;
}

void rebuild(Battle& b) {
    Grid& g = b.unitGrid;
    g.cells.resize(static_cast<size_t>(Grid::kCols * Grid::kRows));
    for (auto& c : g.cells) c.clear();
    if (++g_generation == 0) ++g_generation;  // 0 is "in no grid"
    g.generation = g_generation;
    const size_t n = b.manArray.size();
    for (size_t i = 0; i < n; ++i) {
        GameUnit* u = b.manArray[i].get();
        if (!u) continue;
        const int c = cellOf(u->x, u->y);
        u->gridGeneration = g.generation;
        u->gridIndex = static_cast<std::uint32_t>(i);
        u->gridCell = c;
        g.cells[static_cast<size_t>(c)].push_back(static_cast<std::uint32_t>(i));
    }
    g.stamp = b.manArrayStamp;
    g.size = n;
    g.data = b.manArray.data();
    g.step = b.stepCount;
    ++g.version;
}

#ifndef NDEBUG
// Debug builds check every search against the whole list, so a position
// change that bypasses unitMoved shows at once instead of as changed play.
void checkNear(const Battle& b, double x, double y, double r, const std::vector<std::uint32_t>& out) {
    for (size_t i = 0; i < b.manArray.size(); ++i) {
        const GameUnit* u = b.manArray[i].get();
        if (!u || !(std::abs(u->x - x) <= r && std::abs(u->y - y) <= r)) continue;
        if (std::find(out.begin(), out.end(), static_cast<std::uint32_t>(i)) == out.end()) {
            plat::log("unit grid: unit " + std::to_string(i) + " moved without telling the grid");
            std::abort();
        }
    }
}
#endif

}  // namespace

NearCells cellsNear(double x, double y, double radius) {
    NearCells c;
    const double r = std::abs(radius) * (1 + 1e-9) + 1;
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(r))) return c;
    c.col0 = colOf(x - r, Grid::kLeft, Grid::kCols);
    c.col1 = colOf(x + r, Grid::kLeft, Grid::kCols);
    c.row0 = colOf(y - r, Grid::kTop, Grid::kRows);
    c.row1 = colOf(y + r, Grid::kTop, Grid::kRows);
    if ((c.col1 - c.col0 + 1) * (c.row1 - c.row0 + 1) * 4 > Grid::kCols * Grid::kRows) return c;
    Battle& b = current();
    if (!fresh(b)) rebuild(b);
#ifndef NDEBUG
    std::vector<std::uint32_t> all;
    for (int row = c.row0; row <= c.row1; ++row)
        for (int col = c.col0; col <= c.col1; ++col) {
            const auto& cell = b.unitGrid.cells[static_cast<size_t>(row * Grid::kCols + col)];
            all.insert(all.end(), cell.begin(), cell.end());
        }
    checkNear(b, x, y, r, all);
#endif
    c.cells = b.unitGrid.cells.data();
    c.whole = false;
    return c;
}

void unitsNear(double x, double y, double radius, std::vector<std::uint32_t>& out, bool ordered) {
    out.clear();
    Battle& b = current();
    const size_t n = b.manArray.size();
    // A pixel more than the radius: the box test is a superset whatever the
    // rounding of the distance the caller computes.
    const double r = std::abs(radius) * (1 + 1e-9) + 1;
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(r);
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (finite) {
        c0 = colOf(x - r, Grid::kLeft, Grid::kCols);
        c1 = colOf(x + r, Grid::kLeft, Grid::kCols);
        r0 = colOf(y - r, Grid::kTop, Grid::kRows);
        r1 = colOf(y + r, Grid::kTop, Grid::kRows);
    }
    // A search over most of the field, or from nowhere, takes everyone.
    if (!finite || (c1 - c0 + 1) * (r1 - r0 + 1) * 4 > Grid::kCols * Grid::kRows) {
        for (size_t i = 0; i < n; ++i)
            if (b.manArray[i]) out.push_back(static_cast<std::uint32_t>(i));
        return;
    }
    if (!fresh(b)) rebuild(b);
    const Grid& g = b.unitGrid;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const auto& cell = g.cells[static_cast<size_t>(row * Grid::kCols + col)];
            out.insert(out.end(), cell.begin(), cell.end());
        }
    if (ordered) std::sort(out.begin(), out.end());
#ifndef NDEBUG
    checkNear(b, x, y, r, out);
#endif
}

void detail::unitGridAppended() {
    Battle& b = current();
    Grid& g = b.unitGrid;
    if (g.stamp + 1 != b.manArrayStamp || g.size + 1 != b.manArray.size() || g.step != b.stepCount) return;
    const size_t i = b.manArray.size() - 1;
    GameUnit& u = *b.manArray[i];
    const int c = cellOf(u.x, u.y);
    u.gridGeneration = g.generation;
    u.gridIndex = static_cast<std::uint32_t>(i);
    u.gridCell = c;
    g.cells[static_cast<size_t>(c)].push_back(static_cast<std::uint32_t>(i));
    g.stamp = b.manArrayStamp;
    g.size = b.manArray.size();
    g.data = b.manArray.data();
    ++g.version;
}

std::uint64_t unitGridVersion() {
    Battle& b = current();
    return fresh(b) ? b.unitGrid.version : b.unitGrid.version + 1;
}

void unitMoved(GameUnit& u) {
    if (!active()) return;
    Battle& b = current();
    Grid& g = b.unitGrid;
    if (u.gridGeneration != g.generation || !fresh(b)) return;  // a rebuild comes first anyway
    const int c = cellOf(u.x, u.y);
    if (c == u.gridCell) return;
    auto& from = g.cells[static_cast<size_t>(u.gridCell)];
    auto at = std::find(from.begin(), from.end(), u.gridIndex);
    if (at != from.end()) {
        *at = from.back();
        from.pop_back();
    }
    g.cells[static_cast<size_t>(c)].push_back(u.gridIndex);
    u.gridCell = c;
    ++g.version;
}

}  // namespace GameEngine
