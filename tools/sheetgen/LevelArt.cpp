/*
 * Reads level files into a map and paints two pictures from a level: the background, built up in
 * layers, and a black-on-white touch mask. Both scale level coordinates through px and stroke the
 * same control points, so the mask lines up with the painted roads. Later shapes cover earlier
 * ones, so the drawing order matters.
 */
#include "LevelArt.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameData.h"

namespace sheetgen {

namespace fs = std::filesystem;
using plat::Canvas;
using plat::RGBA;

namespace {

constexpr double S = GameData::SCALE_CONST;

int px(double v) { return static_cast<int>(std::lround(v * S)); }

void strokeRoad(Canvas& c, const UnitPath& road, int half, RGBA col) {
    for (size_t i = 1; i < road.size(); ++i)
        c.line(px(road[i - 1].x), px(road[i - 1].y), px(road[i].x), px(road[i].y), 2 * half, col);
    // Discs round the bends and ends, and let a road of a single point still show.
    for (const UnitPoint& p : road) c.fillCircle(px(p.x), px(p.y), half, col);
}

}  // namespace

bool loadLevels(const std::string& dir, std::map<int, LevelFile>& out, std::string& err) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return true;  // no levels yet: the catalogue's own pictures stand
    for (int n = 1; n <= GameData::kLevels; ++n) {
        const fs::path p = fs::path(dir) / ("Level" + std::to_string(n) + ".json");
        // Gaps in the numbering are allowed; a missing level is just absent from out.
        if (!fs::exists(p, ec)) continue;
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        LevelFile f;
        // The first bad file ends the load, with the levels before it already in out.
        if (!LevelData::parse(ss.str(), p.string(), f, err)) return false;
        out[n] = std::move(f);
    }
    return true;
}

void paintLevelBack(Canvas& c, const SheetCatalogue::Image& img, const LevelFile& level) {
    const int w = c.width(), h = c.height();
    c.clear(RGBA{74, 118, 58, 255});
    for (int k = 0; k < 12; ++k) c.fillRect(0, h * k / 12, w, 2, RGBA{66, 108, 52, 255});
    // The controls are drawn, not the sampled points: the same line at a
    // fraction of the cost.
    for (const UnitPath& r : level.controlRoads) strokeRoad(c, r, 40, RGBA{150, 122, 78, 255});
    // A separate pass after every wide stroke, so crossings join up instead of one road's dark
    // edge cutting across another. 40 less 32 leaves an 8-pixel rim.
    for (const UnitPath& r : level.controlRoads) strokeRoad(c, r, 32, RGBA{196, 166, 112, 255});
    for (const LevelTree& t : level.TreeArray) {
        // A negative xScale would give a negative radius without abs: -0.5 gives 14. Tiny trees
        // stop at 6.
        const int r = std::max(6, static_cast<int>(28 * std::abs(t.xScale)));
        c.fillCircle(px(t.x) + 4, px(t.y) + 4, r, RGBA{30, 60, 28, 160});
        c.fillCircle(px(t.x), px(t.y) - r / 2, r, RGBA{40, 96, 44, 255});
    }
    for (const UnitPoint& p : level.MPoints) {
        c.fillCircle(px(p.x), px(p.y), 34, RGBA{110, 100, 90, 255});
        c.fillCircle(px(p.x), px(p.y), 28, RGBA{150, 140, 125, 255});
        c.strokeCircle(px(p.x), px(p.y), 34, 3, RGBA{60, 50, 40, 255});
    }
    c.text(img.label, w / 2 + 2, 26, 30, RGBA{0, 0, 0, 160}, "Baldur", w - 40);
    c.text(img.label, w / 2, 24, 30, RGBA{255, 255, 255, 255}, "Baldur", w - 40);
}

void paintLevelTouch(Canvas& c, const LevelFile& level) {
    c.clear(RGBA{255, 255, 255, 255});
    // Reaches 30 pixels past the painted road's half-width of 40 on either side.
    for (const UnitPath& r : level.controlRoads) strokeRoad(c, r, kPlayableHalf, RGBA{0, 0, 0, 255});
}

}  // namespace sheetgen
