// The scene domain of the composer (tables: data/art/scene.json): every
// level's background laid from the package's terrain along the level's own
// data (ground, dirt roads along the road points, tower plots, and forests,
// hills, water, ruins and a keep where they hide neither a road nor a plot),
// the level card's small picture of it, the world map, the tower pictures
// and the level trees.
//
// The touch images are not touched: they are drawn from the same roads by
// the placeholder generator and keep their meaning whatever the picture.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Compose.h"
#include "SceneGround.h"
#include "SceneParts.h"
#include "battle/LevelData.h"
#include "core/GameData.h"

namespace art {

namespace {

using namespace scene;

constexpr double S = GameData::SCALE_CONST;

bool readLevel(Context& ctx, int n, LevelFile& out, std::string& err) {
    const auto p = ctx.data("levels/Level" + std::to_string(n) + ".json");
    std::ifstream in(p ? *p : fs::path());
    if (!in) {
        err = "no level file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LevelData::parse(ss.str(), "data/levels/Level" + std::to_string(n) + ".json", out, err);
}

// Where a tree sprite's picture stands: its frame's foot below the sprite's
// position and its width, per position of the tree sheet.
struct TreeFoot {
    double foot = 0, width = 0;
};

std::vector<TreeFoot> treeFeet(const Context& ctx, const std::string& sheet) {
    std::string err;
    auto s = Sheet::open(ctx, effectSheet(sheet), err);
    std::vector<TreeFoot> out;
    if (!s) return out;
    for (int p = 1; p <= s->frameCount(); ++p) {
        const auto& f = s->frame(p);
        const double top = f.trimmed ? f.sourceY : 0;
        out.push_back({top + f.height - s->cellH(p) / 2.0, static_cast<double>(f.width)});
    }
    return out;
}

void composeLevel(Context& ctx, const Tables& t, int n) {
    const std::string what = "level " + std::to_string(n) + " background";
    const Look* look = t.lookOf(n);
    if (!look || look->ground.empty()) return ctx.kept(what, "no ground tiles");
    const std::string rel = "images/levelBacks/levelBack" + std::to_string(n) + ".jpg";
    const auto path = ctx.asset(rel);
    Image old;
    std::string err;
    if (!path || !loadPicture(*path, old, err)) return ctx.kept(what, "no placeholder picture");
    LevelFile level;
    if (!readLevel(ctx, n, level, err)) return ctx.kept(what, err);

    Battlefield field;
    for (const UnitPath& r : level.controlRoads) {
        Line l;
        for (const UnitPoint& p : r) l.push_back({p.x * S, p.y * S});
        field.roads.push_back(std::move(l));
    }
    for (const UnitPoint& p : level.MPoints) field.plots.push_back({p.x * S, p.y * S});
    const auto feet = treeFeet(ctx, level.TreeSprite);
    for (const LevelTree& tr : level.TreeArray) {
        const size_t k = static_cast<size_t>(std::max(1, tr.frame) - 1);
        const TreeFoot f = k < feet.size() ? feet[k] : TreeFoot{20, 80};
        field.trees.push_back({tr.x * S, tr.y * S + f.foot * std::abs(tr.yScale), f.width * std::abs(tr.xScale) / 2});
    }
    Image back = paintBattlefield(*look, t, field, old.w, old.h, mix(0x5eed, static_cast<uint32_t>(n)));
    if (!savePicture(back, *path, err)) return ctx.fail(what + ": " + err);
    ctx.composed();

    // The level card's picture: the same field, cut to its shape.
    const std::string small = "images/menu/levelsMenu/smallBacks/Level" + std::to_string(n) + ".jpg";
    const auto sp = ctx.asset(small);
    Image card;
    if (!sp || !loadPicture(*sp, card, err)) return;
    const double k = std::max(static_cast<double>(card.w) / back.w, static_cast<double>(card.h) / back.h);
    const Image s = scaledBy(back, k);
    Image cut = crop(s, Box{(s.w - card.w) / 2, (s.h - card.h) / 2, card.w, card.h});
    if (!savePicture(cut, *sp, err)) return ctx.fail(small + ": " + err);
    ctx.composed();
}

void composeTower(Context& ctx, const Tables::Tower& tw) {
    const auto path = ctx.asset(tw.image);
    Image old;
    std::string err;
    if (!path || !loadPicture(*path, old, err)) return ctx.kept(tw.image, "no placeholder picture");
    if (tw.pieces.empty()) return ctx.kept(tw.image, "no keep pieces");
    int w = 0, h = 0;
    for (const auto& p : tw.pieces) {
        w = std::max(w, p->w);
        h = std::max(h, p->h);
    }
    Image keep(w, h);
    for (const auto& p : tw.pieces) draw(keep, *p, (w - p->w) / 2, (h - p->h) / 2);
    Image out(old.w, old.h);
    fit(out, trimmed(keep), Box{0, 0, old.w, old.h}, true);
    if (!savePicture(out, *path, err)) return ctx.fail(tw.image + ": " + err);
    ctx.composed();
}

// Each frame of a tree sheet gets the tree whose shape best fills the
// frame's rectangle, so tall frames hold tall trees and wide ones groves.
void composeTrees(Context& ctx, const Tables& t, const std::string& name) {
    std::string err;
    auto sheet = Sheet::open(ctx, effectSheet(name), err);
    if (!sheet) return ctx.kept(name, err.empty() ? "no placeholder sheet" : err);
    const std::vector<Pic>& trees = t.treesOf(name);
    if (trees.empty()) return ctx.kept(name, "no tree pictures");
    for (int p = 1; p <= sheet->frameCount(); ++p) {
        const Box vis = sheet->visible(p);
        Image cell(sheet->cellW(p), sheet->cellH(p));
        if (vis.w > 2 && vis.h > 2) {
            const double want = static_cast<double>(vis.w) / vis.h;
            std::vector<std::pair<double, size_t>> byShape;
            for (size_t i = 0; i < trees.size(); ++i) {
                const double aspect = static_cast<double>(trees[i]->w) / trees[i]->h;
                byShape.push_back({std::abs(std::log(aspect / want)), i});
            }
            std::sort(byShape.begin(), byShape.end());
            const size_t choice = byShape[mix(static_cast<uint32_t>(p), 77) % std::min<size_t>(3, byShape.size())].second;
            const Image& tree = *trees[choice];
            fit(cell, p % 2 ? tree : mirrored(tree), vis, true);
        }
        sheet->paintFrame(p, cell);
    }
    if (!sheet->save(err)) return ctx.fail(name + ": " + err);
    ctx.composed();
}

// A unit sheet's picture of one position, cell-sized.
Image cellOf(const Sheet& s, const Image& atlas, int pos) {
    const auto& f = s.frame(pos);
    Image cell(s.cellW(pos), s.cellH(pos));
    const Box v = s.visible(pos);
    draw(cell, crop(atlas, Box{f.x, f.y, f.width, f.height}), v.x, v.y);
    return cell;
}

// The first frame of a unit type's standing animation, by its record.
int standFrame(Context& ctx, int type) {
    const auto p = ctx.data("units/Man" + std::to_string(type) + ".json");
    if (!p) return 1;
    std::error_code ec;
    if (!fs::exists(*p, ec)) return 1;
    DataReader r = DataReader::fromFile("data/units/Man" + std::to_string(type) + ".json", p->string());
    const auto anims = r.root().opt("animArray");
    return anims.size() > 0 ? std::max(1, anims.at(0).integerOr("start", 1, 1, 1000)) : 1;
}

// Carves a figure in pale stone: its shading kept as light and shadow, its
// colours gone, and a dark rim round it. The battle darkens the statues
// into the tower's shade, which turns a coloured figure into a black
// blot; pale stone keeps its limbs and arms readable through that.
void carveInStone(Image& cell) {
    const Image src = cell;
    for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x) {
            const RGBA p = src.at(x, y);
            RGBA& o = cell.at(x, y);
            if (p.a == 0) {
                // The rim: a clear pixel beside the figure.
                int near = 0;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) near = std::max<int>(near, src.get(x + dx, y + dy).a);
                if (near > 0) o = {48, 44, 40, static_cast<uint8_t>(near * 3 / 4)};
                continue;
            }
            const double l = (0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 255.0;
            const double v = 110 + 145 * std::pow(l, 0.7);
            o = {static_cast<uint8_t>(std::min(255.0, v)), static_cast<uint8_t>(std::min(255.0, v * 0.97)),
                 static_cast<uint8_t>(std::min(255.0, v * 0.9)), p.a};
        }
}

// A tower's statues are its defenders' own figures standing still, so
// every grade's statue is that grade's soldier; a type without a unit
// sheet keeps its placeholder statue.
void composeStatues(Context& ctx, const std::string& name) {
    std::string err;
    auto sheet = Sheet::open(ctx, effectSheet(name), err);
    if (!sheet) return ctx.kept(name, err);
    Image old;
    if (!loadPicture(*ctx.asset(effectSheet(name) + ".png"), old, err)) return ctx.kept(name, err);
    int figures = 0;
    for (int p = 1; p <= sheet->frameCount(); ++p) {
        const Image still = unitStill(ctx, p);
        if (!still.empty()) {
            Image cell(sheet->cellW(p), sheet->cellH(p));
            fit(cell, still, sheet->visible(p), true);
            carveInStone(cell);
            sheet->paintFrame(p, cell);
            ++figures;
        } else {
            sheet->paintFrame(p, cellOf(*sheet, old, p));
        }
    }
    if (figures == 0) return ctx.kept(name, "no unit sheets");
    if (!sheet->save(err)) return ctx.fail(name + ": " + err);
    ctx.composed();
}

}  // namespace

namespace scene {

Image unitStill(Context& ctx, int type) {
    std::string why;
    auto unit = Sheet::open(ctx, unitSheet(std::to_string(type)), why);
    Image atlas;
    if (!unit || !loadPicture(*ctx.asset(unitSheet(std::to_string(type)) + ".png"), atlas, why)) return Image();
    const int stand = std::min(standFrame(ctx, type), unit->frameCount());
    return trimmed(cellOf(*unit, atlas, stand));
}

}  // namespace scene

int composeScene(Context& ctx) {
    auto table = ctx.table("scene.json");
    if (!table) {
        ctx.kept("scene", "no data/art/scene.json");
        return 0;
    }
    Tables t;
    if (!readTables(ctx, *table, t)) {
        ctx.fail(table->error());
        return 1;
    }
    std::vector<std::function<void()>> jobs;
    for (int n = 1; n <= GameData::kLevels; ++n) jobs.push_back([&ctx, &t, n] { composeLevel(ctx, t, n); });
    jobs.push_back([&ctx, &t] { composeWorldMap(ctx, t); });
    for (const auto& tw : t.towers) jobs.push_back([&ctx, &tw] { composeTower(ctx, tw); });
    for (const auto& name : t.treeSheets) jobs.push_back([&ctx, &t, name] { composeTrees(ctx, t, name); });
    for (const auto& name : t.statueSheets) jobs.push_back([&ctx, name] { composeStatues(ctx, name); });
    ctx.run(jobs);
    return 0;
}

}  // namespace art
