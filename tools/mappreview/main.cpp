// Map preview for the people who edit levels: a PNG of one level's ground
// with its roads drawn from their resampled points, each road numbered at its
// entry and exit, and every tower point numbered as MPoints lists it.
//   tv_mappreview data/levels/Level12.json out.png
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "battle/LevelData.h"
#include "core/GameData.h"
#include "platform/Canvas.h"
#include "sheetgen/LevelArt.h"

namespace {

constexpr double S = GameData::SCALE_CONST;
int px(double v) { return static_cast<int>(std::lround(v * S)); }

const plat::RGBA kRoadColours[8] = {{220, 60, 50, 255},  {60, 110, 230, 255}, {240, 200, 40, 255},
                                    {170, 70, 200, 255}, {40, 190, 190, 255}, {240, 130, 30, 255},
                                    {30, 30, 30, 255},   {250, 250, 250, 255}};

void label(plat::Canvas& c, const std::string& s, int x, int y, plat::RGBA fill) {
    x = std::clamp(x, 18, c.width() - 18);
    y = std::clamp(y, 18, c.height() - 18);
    c.fillCircle(x, y, 15, fill);
    c.strokeCircle(x, y, 15, 2, {0, 0, 0, 255});
    c.text(s, x, y, 18, {0, 0, 0, 255}, "DigitalStrip");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tv_mappreview LEVEL.json OUT.png\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "tv_mappreview: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    LevelFile f;
    std::string err;
    if (!LevelData::parse(ss.str(), argv[1], f, err)) {
        std::cerr << "tv_mappreview: " << err << "\n";
        return 1;
    }
    plat::Canvas c(1024, 768);
    SheetCatalogue::Image img;
    img.label = "Level " + std::to_string(f.level) + " preview";
    sheetgen::paintLevelBack(c, img, f);
    for (size_t k = 0; k < f.roads.size(); ++k) {
        const UnitPath& r = f.roads[k];
        const plat::RGBA col = kRoadColours[k % 8];
        for (size_t i = 1; i < r.size(); ++i) c.line(px(r[i - 1].x), px(r[i - 1].y), px(r[i].x), px(r[i].y), 4, col);
        // Every 100th point, so an editor can read distances along the road.
        for (size_t i = 0; i < r.size(); i += 100) c.fillCircle(px(r[i].x), px(r[i].y), 4, {0, 0, 0, 255});
        const std::string n = std::to_string(k + 1);
        if (r.size() > 25) label(c, n, px(r[24].x) + 6 * static_cast<int>(k), px(r[24].y) - 18, col);
        if (r.size() > 40) label(c, n, px(r[r.size() - 40].x) - 6 * static_cast<int>(k), px(r[r.size() - 40].y) + 18, col);
    }
    for (size_t i = 0; i < f.MPoints.size(); ++i)
        c.text("T" + std::to_string(i + 1), px(f.MPoints[i].x), px(f.MPoints[i].y), 22, {20, 20, 20, 255}, "DigitalStrip");
    if (!c.savePNG(argv[2], err)) {
        std::cerr << "tv_mappreview: " << err << "\n";
        return 1;
    }
    return 0;
}
