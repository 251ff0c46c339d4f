/*
 * Reads the look tables into memory and paints battlefields and the world map from them. Reading
 * comes first: it resolves picture names and checks look names that the map painter later fetches
 * without a test of its own. Both painters lay ground, build a distance field around the roads or
 * route, and use that one field to keep scenery off the road and to paint the road itself. Scenery
 * positions are chosen before roads are drawn, but the pictures go on after them, sorted by
 * height. Each layer has its own offset from the seed, so a run can be repeated while layers don't
 * share a pattern.
 */
#include "SceneParts.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "InterfaceDraw.h"
#include "core/GameData.h"
#include "core/WorldMapLayout.h"

namespace art::scene {

namespace {

constexpr double S = GameData::SCALE_CONST;
const std::string kImages = "data/core/images/";

// The result can be shorter than the list, or empty: a bad path is reported as a failure, while a
// missing picture is only noted and skipped. Indices therefore needn't match the list, and users
// of the result must allow for an empty one.
std::vector<Pic> pictures(Context& ctx, const DataReader::Value& list, bool trim) {
    std::vector<Pic> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string rel = list.at(i).asText(true);
        if (rel.empty()) continue;
        if (!Context::safeRelative(rel)) {
            list.at(i).fail("not a plain relative path");
            continue;
        }
        auto p = ctx.sourcePicture(kImages + rel);
        if (!p) {
            ctx.note("scene: no source picture " + rel);
            continue;
        }
        // Trimming makes a new image; otherwise the pointer from the context is shared.
        out.push_back(trim ? std::make_shared<const Image>(trimmed(*p)) : p);
    }
    return out;
}

std::vector<Item> items(Context& ctx, const DataReader::Value& list) {
    std::vector<Item> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto v = list.at(i);
        Item it;
        it.kind = v.text("kind", true);
        it.count = v.integerOr("count", 1, 0, 100);
        it.radius = v.numOr("radius", 30, 4, 400);
        it.scale = v.numOr("scale", 1, 0.05, 8);
        it.feather = v.flagOr("feather", false);
        it.near = v.textOr("near", "");
        if (!it.near.empty() && it.near != "start" && it.near != "end") v.failAt(".near", "expected \"start\" or \"end\"");
        // Water needs no pictures because ponds are painted from the look's water tiles. Any other
        // kind without a picture is dropped here, so scatter can count on having one to pick.
        if (it.kind != "water") {
            // Feathered tiles keep their full frame, which the elliptical fade is measured
            // against. The rest are trimmed so that their visible bottom stands on the ground.
            it.images = pictures(ctx, v.list("images", 1), !it.feather);
            if (it.images.empty()) continue;  // nothing of it installed
        }
        out.push_back(std::move(it));
    }
    return out;
}

Look look(Context& ctx, const DataReader::Value& v) {
    Look l;
    l.ground = pictures(ctx, v.list("ground", 1), false);
    l.patches = pictures(ctx, v.opt("patches"), false);
    l.road = pictures(ctx, v.list("road", 1), false);
    l.roadEdge = pictures(ctx, v.opt("roadEdge"), false);
    l.plot = pictures(ctx, v.opt("plot"), false);
    l.water = pictures(ctx, v.opt("water"), false);
    l.shore = pictures(ctx, v.opt("shore"), false);
    l.scenery = items(ctx, v.opt("scenery"));
    if (v.has("tint")) {
        // Red, green and blue in 0..255, then the strength in 0..1.
        const auto t = v.list("tint", 4, 4);
        l.tinted = true;
        l.tint = RGBA{static_cast<uint8_t>(t.at(0).asInt(0, 255)), static_cast<uint8_t>(t.at(1).asInt(0, 255)),
                      static_cast<uint8_t>(t.at(2).asInt(0, 255)), 255};
        l.tintAmount = t.at(3).asNum(0, 1);
    }
    return l;
}

double dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where a road enters or leaves the picture.
Pt onPicture(Pt p, int w, int h) { return {std::clamp(p.x, 0.0, w - 1.0), std::clamp(p.y, 0.0, h - 1.0)}; }

// Holds borrowed pointers into the item tables and their images, so those must outlive the list.
// pic stays null for an item without images, such as a pond.
struct Placed {
    const Item* item = nullptr;
    Pt c;
    const Image* pic = nullptr;
    bool mirror = false;
};

// Scenery spots on free ground, in a fixed order for the seed: ends-bound
// kinds first (nearest their end), then ponds, then the rest.
std::vector<Placed> scatter(const std::vector<Item>& kinds, int w, int h, uint32_t seed,
                            const std::function<bool(Pt, const Item&)>& free, const std::vector<Pt>& starts,
                            const std::vector<Pt>& ends, double step) {
    std::vector<std::pair<uint32_t, Pt>> grid;
    for (int gy = 0; gy * step < h; ++gy)
        for (int gx = 0; gx * step < w; ++gx) {
            const uint32_t hsh = mix(mix(static_cast<uint32_t>(gx), static_cast<uint32_t>(gy)), seed);
            // Two separate groups of three decimal digits from one hash give the shifts. The
            // factor 0.7 keeps a point within 0.15 to 0.85 of its cell: with step 26, gx 0 and jx
            // -0.25, x is 0.325 * 26 = 8.45.
            const double jx = (hsh % 1000) / 1000.0 - 0.5, jy = ((hsh / 1000) % 1000) / 1000.0 - 0.5;
            grid.push_back({hsh, {(gx + 0.5 + 0.7 * jx) * step, (gy + 0.5 + 0.7 * jy) * step}});
        }
    // Sorting by hash shuffles the cells in a repeatable way; in grid order the scenery would fill
    // the picture from the top.
    std::sort(grid.begin(), grid.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Item*> order;
    for (const Item& k : kinds)
        if (!k.near.empty()) order.push_back(&k);
    for (const Item& k : kinds)
        if (k.near.empty() && k.kind == "water") order.push_back(&k);
    for (const Item& k : kinds)
        if (k.near.empty() && k.kind != "water") order.push_back(&k);

    std::vector<Placed> out;
    // Each kind walks all the candidates again and is tested against everything placed so far, so
    // earlier kinds get the better choice. Fewer than `count` are placed when free spots run out.
    for (const Item* k : order) {
        std::vector<Pt> cands;
        for (const auto& g : grid) cands.push_back(g.second);
        const auto& anchors = k->near == "start" ? starts : ends;
        // Without anchors the kind falls back to the shuffled order. The stable sort keeps that
        // order among equally near points.
        if (!k->near.empty() && !anchors.empty()) {
            auto nearest = [&](Pt p) {
                double d = 1e18;
                for (Pt a : anchors) d = std::min(d, dist(p, a));
                return d;
            };
            std::stable_sort(cands.begin(), cands.end(), [&](Pt a, Pt b) { return nearest(a) < nearest(b); });
        }
        int placed = 0;
        for (Pt c : cands) {
            if (placed >= k->count) break;
            if (!free(c, *k)) continue;
            bool clear = true;
            for (const Placed& o : out) {
                // Things of one kind may crowd into clumps, but ponds and unlike kinds keep
                // further apart. Two items of radius 30 need 33 pixels in the first case and 51 in
                // the second.
                const double share = (o.item->kind == k->kind && k->kind != "water") ? 0.55 : 0.85;
                if (dist(c, o.c) < (k->radius + o.item->radius) * share) {
                    clear = false;
                    break;
                }
            }
            if (!clear) continue;
            // The spot itself decides picture and mirroring, whatever was placed before. Grid
            // points are never negative, so the cast to unsigned is well defined. Mirroring uses a
            // higher bit of the hash than the lowest ones, so it doesn't simply follow the picture
            // index.
            const uint32_t hsh = mix(static_cast<uint32_t>(c.x * 7 + c.y * 131), seed + 9);
            Placed p{k, c, k->images.empty() ? nullptr : k->images[hsh % k->images.size()].get(), (hsh >> 8) % 2 == 1};
            out.push_back(p);
            ++placed;
        }
    }
    return out;
}

// Noisy-edged pond: shore first, then the water inside it.
void pond(Image& dst, const Image& water, const Image* shore, Pt c, double r, uint32_t seed) {
    const int x0 = std::max(0, static_cast<int>(c.x - r * 1.4)), x1 = std::min(dst.w - 1, static_cast<int>(c.x + r * 1.4));
    const int y0 = std::max(0, static_cast<int>(c.y - r * 1.1)), y1 = std::min(dst.h - 1, static_cast<int>(c.y + r * 1.1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // e is 0 in the centre and 1 on an ellipse 1.3 r wide and r high, each measured from
            // the centre. Noise shifts it by at most 0.225 either way, which makes the bank
            // uneven.
            const double e = std::hypot((x - c.x) / 1.3, (y - c.y)) / r + (noise2(x, y, 40, seed) - 0.5) * 0.45;
            // The shore also goes under the water and reaches further out, to e = 0.96 against
            // 0.84. Laying the water second leaves just the outer strip visible. Both images are
            // read at dst's coordinates, so they must be at least as large.
            if (shore) lay(dst.at(x, y), shore->at(x, y), 0.85 * ramp(e, 0.86, 0.96));
            lay(dst.at(x, y), water.at(x, y), ramp(e, 0.76, 0.84));
        }
}

void padAt(Image& dst, const Image& stones, Pt c, double rx, double ry) {
    // The shadow is slightly larger and lower than the pad, and goes first so that only its rim
    // shows.
    shade(dst, c.x, c.y + ry * 0.15, rx * 1.12, ry * 1.18, 0.45);
    const int x0 = std::max(0, static_cast<int>(c.x - rx)), x1 = std::min(dst.w - 1, static_cast<int>(c.x + rx));
    const int y0 = std::max(0, static_cast<int>(c.y - ry)), y1 = std::min(dst.h - 1, static_cast<int>(c.y + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            lay(dst.at(x, y), stones.at(x, y), ramp(std::hypot((x - c.x) / rx, (y - c.y) / ry), 0.82, 0.98));
        }
}

// Road bands over the ground: a darker verge, then the road itself, both
// with ragged edges.
void roads(Image& dst, const Look& look, const Field& d, double half, double edge, uint32_t seed) {
    // Shifts the distance by up to 6 pixels either way. Verge and road share it, so their edges
    // wander together and the verge doesn't pinch off.
    auto rag = [&](int x, int y) { return (noise2(x, y, 42, seed + 5) - 0.5) * 12; };
    if (!look.roadEdge.empty()) {
        const Image verge = hexGround(dst.w, dst.h, look.roadEdge, seed + 6);
        blendWhere(dst, verge, [&](int x, int y) { return 0.8 * ramp(d.at(x, y) + rag(x, y), half - 2, half + edge); });
    }
    const Image road = hexGround(dst.w, dst.h, look.road, seed + 7);
    // Laid over the verge. With half = 20 and no ragging, the road is solid up to distance 12,
    // half mixed at 16 and gone at 20.
    blendWhere(dst, road, [&](int x, int y) { return ramp(d.at(x, y) + rag(x, y), half - 8, half); });
}

void patches(Image& dst, const Look& look, uint32_t seed, double size) {
    if (look.patches.empty()) return;
    const Image p = hexGround(dst.w, dst.h, look.patches, seed + 1);
    // The ramp is turned round so that high noise shows the patch: 0.5 and below leaves the
    // ground, 0.59 mixes evenly, and 0.68 and above is all patch.
    blendWhere(dst, p, [&](int x, int y) { return 1 - ramp(noise2(x, y, size, seed + 3), 0.5, 0.68); });
}

// Takes the list by value because it sorts it. Items lower in the picture are drawn later and so
// cover those behind them.
void drawItems(Image& dst, std::vector<Placed> items) {
    std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.c.y < b.c.y; });
    for (const Placed& p : items) {
        if (!p.pic) continue;
        const double s = p.item->scale;
        const double h = p.pic->h * s, w = p.pic->w * s;
        // c is the picture's centre, so 0.42 of the height below it puts the shadow just above the
        // foot line. Feathered tiles are part of the ground and cast none.
        if (!p.item->feather) shade(dst, p.c.x + w * 0.06, p.c.y + h * 0.42, w * 0.5, h * 0.16, 0.4);
        stamp(dst, *p.pic, p.c.x, p.c.y + h / 2, s, p.mirror, p.item->feather);
    }
}

}  // namespace

// The first span holding the level wins if spans overlap. Null means either that no span fits or
// that its look isn't loaded. The pointer refers into `looks` and lasts only as long as that
// entry.
const Look* Tables::lookOf(int level) const {
    for (const Span& s : levels)
        if (level >= s.from && level <= s.to) {
            auto it = looks.find(s.look);
            return it == looks.end() ? nullptr : &it->second;
        }
    return nullptr;
}

bool readTables(Context& ctx, DataReader& r, Tables& out) {
    auto root = r.root();
    const auto looks = root.object("looks");
    // Looks must be read before levels and regions, which check their names against this map.
    for (const std::string& k : looks.keys()) out.looks[k] = look(ctx, looks.get(k));
    const auto spans = root.list("levels", 1);
    for (size_t i = 0; i < spans.size(); ++i) {
        const auto v = spans.at(i);
        Tables::Span s{v.integer("from", 1, GameData::kLevels), v.integer("to", 1, GameData::kLevels), v.text("look", true)};
        // A failed check doesn't stop the reading, and the span is still added. `out` can
        // therefore be partly filled when the function returns false.
        if (!out.looks.count(s.look)) v.failAt(".look", "no such look");
        out.levels.push_back(s);
    }
    if (root.has("road")) {
        const auto v = root.object("road");
        // The value already in `out` serves as the default, so leaving out a key changes nothing.
        out.roadHalf = v.numOr("half", out.roadHalf, 4, 120);
        out.roadEdge = v.numOr("edge", out.roadEdge, 0, 60);
    }
    if (root.has("plot")) {
        const auto v = root.object("plot");
        out.plotRx = v.numOr("rx", out.plotRx, 4, 120);
        out.plotRy = v.numOr("ry", out.plotRy, 4, 120);
    }
    if (root.has("worldMap")) {
        const auto v = root.object("worldMap");
        out.map.image = v.text("image", true);
        if (!Context::safeRelative(out.map.image)) v.failAt(".image", "not a plain relative path");
        out.map.sea = pictures(ctx, v.list("sea", 1), false);
        out.map.shore = pictures(ctx, v.opt("shore"), false);
        const auto regs = v.list("regions", 1);
        for (size_t i = 0; i < regs.size(); ++i) {
            const auto g = regs.at(i);
            Tables::Region reg;
            reg.name = g.text("name");
            reg.look = g.text("look", true);
            reg.north = g.textOr("north", "");
            const auto box = g.list("box", 4, 4);
            // Box and label use an 800 x 600 map space, scaled to the real picture when painting.
            // The margin of 100 lets a region run off the edge.
            reg.x0 = box.at(0).asNum(-100, 900);
            reg.y0 = box.at(1).asNum(-100, 700);
            reg.x1 = box.at(2).asNum(-100, 900);
            reg.y1 = box.at(3).asNum(-100, 700);
            const auto label = g.list("label", 2, 2);
            reg.labelX = label.at(0).asNum(-100, 900);
            reg.labelY = label.at(1).asNum(-100, 700);
            if (!out.looks.count(reg.look)) g.failAt(".look", "no such look");
            if (!reg.north.empty() && !out.looks.count(reg.north)) g.failAt(".north", "no such look");
            out.map.regions.push_back(reg);
        }
        const auto sc = v.opt("scenery");
        // Keyed by look name, as the painter searches by a region's look. Regions with the same
        // look share one list.
        for (const std::string& k : sc.keys()) out.map.scenery[k] = items(ctx, sc.get(k));
    }
    const auto towers = root.opt("towers");
    for (size_t i = 0; i < towers.size(); ++i) {
        const auto v = towers.at(i);
        Tables::Tower tw{v.text("image", true), pictures(ctx, v.list("pieces", 1), false)};
        if (!Context::safeRelative(tw.image)) v.failAt(".image", "not a plain relative path");
        out.towers.push_back(std::move(tw));
    }
    const auto statues = root.opt("statues");
    for (size_t i = 0; i < statues.size(); ++i) {
        // A bad name is reported and left out of the list; the tree sheets below work the same
        // way.
        const std::string name = statues.at(i).asText(true);
        if (!Context::safeRelative(name)) statues.at(i).fail("not a plain relative path");
        else out.statueSheets.push_back(name);
    }
    if (root.has("trees")) {
        const auto v = root.object("trees");
        const auto sheets = v.list("sheets", 1);
        for (size_t i = 0; i < sheets.size(); ++i) {
            const std::string name = sheets.at(i).asText(true);
            if (!Context::safeRelative(name)) sheets.at(i).fail("not a plain relative path");
            else out.treeSheets.push_back(name);
        }
        out.trees = pictures(ctx, v.list("images", 1), true);
        // A sheet may have trees of its own (a region whose levels name it
        // gets its own kind of tree); the others share "images".
        if (v.has("bySheet")) {
            const auto by = v.object("bySheet");
            for (const auto& name : by.keys()) out.treesBySheet[name] = pictures(ctx, by.list(name, 1), true);
        }
    }
    return r.ok();
}

Image paintBattlefield(const Look& look, const Tables& t, const Battlefield& f, int w, int h, uint32_t seed) {
    Image img = hexGround(w, h, look.ground, seed);
    patches(img, look, seed, 170);
    const Field d = distanceTo(w, h, f.roads, 400);

    // The first point of a road counts as its start and the last as its end. Both are pulled onto
    // the picture because a road may begin outside it, and "near" should mean near the visible
    // end.
    std::vector<Pt> starts, ends;
    for (const Line& l : f.roads)
        if (!l.empty()) {
            starts.push_back(onPicture(l.front(), w, h));
            ends.push_back(onPicture(l.back(), w, h));
        }
    const double half = t.roadHalf, edge = t.roadEdge;
    auto free = [&](Pt c, const Item& k) {
        // Field distances run from the road's centre line, so the road's own width is added. With
        // half 20, edge 10 and radius 30, a centre needs 20 + 10 + 25.5 + 4 = 59.5 pixels.
        if (d.get(c.x, c.y) < half + edge + k.radius * 0.85 + 4) return false;
        for (Pt p : f.plots)
            if (dist(c, p) < t.plotRx + 14 + k.radius) return false;
        // Measured from the foot of the tree; an item may overlap its circle by 0.4 of its own
        // radius.
        for (const auto& tr : f.trees)
            if (dist(c, {tr.x, tr.foot}) < tr.r + k.radius * 0.6) return false;
        return true;
    };
    // One placement serves two passes: ponds go under the roads, and the other items are drawn
    // near the end. Choosing them together keeps them from overlapping too much.
    const auto placed = scatter(look.scenery, w, h, seed, free, starts, ends, 26);

    if (!look.water.empty()) {
        std::unique_ptr<Image> water, shore;
        for (const Placed& p : placed) {
            if (p.item->kind != "water") continue;
            // The full-size water and shore grounds are made for the first pond only and reused by
            // the rest, so a battlefield without ponds doesn't pay for them.
            if (!water) {
                water = std::make_unique<Image>(hexGround(w, h, look.water, seed + 11));
                if (!look.shore.empty()) shore = std::make_unique<Image>(hexGround(w, h, look.shore, seed + 12));
            }
            pond(img, *water, shore.get(), p.c, p.item->radius, seed + 13);
        }
    }
    // After the ponds, so a ragged bank can't cover the road, and before the pads, which must lie
    // on top of it.
    roads(img, look, d, half, edge, seed);
    if (!look.plot.empty()) {
        const Image stones = hexGround(w, h, look.plot, seed + 21);
        for (Pt p : f.plots) padAt(img, stones, p, t.plotRx, t.plotRy);
    }
    // Only the shadows of these trees are painted here, not the trees. The minimum of 6 keeps a
    // small tree's shadow visible.
    for (const auto& tr : f.trees) shade(img, tr.x + tr.r * 0.1, tr.foot, tr.r * 1.1, std::max(6.0, tr.r * 0.38), 0.45);
    drawItems(img, placed);
    // Tinting after the scenery gives items and ground the same cast. The vignette comes last, so
    // its darkening isn't tinted.
    if (look.tinted) tint(img, look.tint, look.tintAmount);
    vignette(img, 0.28);
    return img;
}

void composeWorldMap(Context& ctx, const Tables& t) {
    const Tables::Map& m = t.map;
    if (m.image.empty()) return;
    if (m.sea.empty()) return ctx.kept(m.image, "no sea tiles");
    const auto path = ctx.asset(m.image);
    Image old;
    std::string err;
    // The picture already at the path is needed just for its size, and the finished map is saved
    // over it. Without it, nothing is painted.
    if (!path || !loadPicture(*path, old, err)) return ctx.kept(m.image, "no placeholder picture");
    const int w = old.w, h = old.h;
    const double sx = w / 800.0, sy = h / 600.0;
    const uint32_t seed = 0x3a9;

    Image img = hexGround(w, h, m.sea, seed);
    // The route between the flags, as the map screen draws its dotted lines.
    std::vector<Line> route(1);
    std::vector<Pt> spots;
    for (int l = 1; l <= GameData::kLevels; ++l) {
        const auto s = WorldMapLayout::flag(l);
        // A new line starts with the second region, so no road is drawn between the last flag of
        // one and the first of the other.
        if (l == WorldMapLayout::kSecondRegion) route.emplace_back();
        route.back().push_back({s.x * sx, s.y * sy});
        // The pad centre lies 26 picture pixels below the flag point. This offset isn't scaled
        // with the map.
        spots.push_back({s.x * sx, s.y * sy + 26});
    }
    const Field onRoute = distanceTo(w, h, route, 200);

    std::vector<Placed> placed;
    for (size_t ri = 0; ri < m.regions.size(); ++ri) {
        const Tables::Region& reg = m.regions[ri];
        // at() throws for an unknown name; readTables reports such names when it reads the
        // regions.
        const Look& look = t.looks.at(reg.look);
        if (look.ground.empty()) continue;
        const double x0 = reg.x0 * sx, y0 = reg.y0 * sy, x1 = reg.x1 * sx, y1 = reg.y1 * sy;
        const double rad = 60;
        // Signed distance to the region's rounded box, ragged into a coast.
        auto coast = [&](double x, double y) {
            // qx and qy are negative inside the box shrunk by rad. For a 400 x 300 box the centre
            // has qx = -140 and qy = -90, giving -150; the middle of the right side has qx = 60
            // and gives 0. Negative is land, positive is sea, and noise then moves the coast by up
            // to 40 pixels.
            const double qx = std::abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - rad);
            const double qy = std::abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - rad);
            const double sd = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - rad;
            return sd + (noise2(x, y, 110, seed + static_cast<uint32_t>(ri)) - 0.5) * 80;
        };
        // The land is painted over the whole picture and cut to shape later by the coast mask.
        Image land = hexGround(w, h, look.ground, seed + 40 + static_cast<uint32_t>(ri));
        patches(land, look, seed + 50 + static_cast<uint32_t>(ri), 120);
        // Tinted before the northern ground is blended in, so that ground keeps its own colours.
        if (look.tinted) tint(land, look.tint, look.tintAmount);
        if (!reg.north.empty()) {
            const Look& north = t.looks.at(reg.north);
            if (!north.ground.empty()) {
                const Image hi = hexGround(w, h, north.ground, seed + 60);
                const double edgeY = (y0 + y1) / 2;
                blendWhere(land, hi, [&](int x, int y) {
                    // Northern ground is solid above edgeY - 60 and gone below edgeY + 20, with
                    // noise moving the border by up to 80 pixels.
                    return ramp(y + (noise2(x, y, 90, seed + 61) - 0.5) * 160, edgeY - 60, edgeY + 20);
                });
            }
        }
        if (!m.shore.empty()) {
            const Image sand = hexGround(w, h, m.shore, seed + 70);
            // Sand reaches 4 to 12 pixels out to sea, while the land laid over it stops 12 to 4
            // pixels inside the coast. The strip between stays sandy.
            blendWhere(img, sand, [&](int x, int y) { return ramp(coast(x, y), 4, 12); });
        }
        blendWhere(img, land, [&](int x, int y) { return ramp(coast(x, y), -12, -4); });
        // Shallow water along the coast.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double c = coast(x, y);
                // Starts where the sand has faded out and ends 60 pixels from the coast.
                if (c <= 12 || c > 60) continue;
                const double k = 0.25 * ramp(c, 12, 60);
                RGBA& p = img.at(x, y);
                // Red rises half as much as green and blue, which turns the water paler and bluer.
                // Near the sand k is about 0.25, so a red of 100 becomes 119 and a blue of 100
                // becomes 138.
                p = RGBA{static_cast<uint8_t>(p.r + (255 - p.r) * k * 0.5), static_cast<uint8_t>(p.g + (255 - p.g) * k),
                         static_cast<uint8_t>(p.b + (255 - p.b) * k), p.a};
            }
        const auto sc = m.scenery.find(reg.look);
        if (sc != m.scenery.end()) {
            const double lx = reg.labelX * sx, ly = reg.labelY * sy;
            auto free = [&](Pt c, const Item& k) {
                // Distances are negative on land, so the item must sit at least 0.8 of its radius
                // inside the coast.
                if (coast(c.x, c.y) > -k.radius * 0.8) return false;
                if (onRoute.get(c.x, c.y) < 20 + k.radius * 0.8) return false;
                for (Pt s : spots)
                    if (dist(c, s) < 30 + k.radius) return false;
                // Clear of the label if it is far enough away in either direction; both need not
                // hold.
                return std::abs(c.x - lx) > 130 + k.radius || std::abs(c.y - ly) > 24 + k.radius;
            };
            // No anchors are passed, so "near" only affects the order of kinds here. Each call
            // starts with an empty list and doesn't see what other regions placed.
            auto more = scatter(sc->second, w, h, seed + 80 + static_cast<uint32_t>(ri), free, {}, {}, 18);
            placed.insert(placed.end(), more.begin(), more.end());
        }
    }
    // Roads and pads take their tiles from the first region's look for the whole map, so there
    // must be at least one region.
    const Look& first = t.looks.at(m.regions.front().look);
    if (!first.road.empty()) roads(img, first, onRoute, 6, 3, seed + 90);
    if (!first.plot.empty()) {
        const Image stones = hexGround(w, h, first.plot, seed + 91);
        for (Pt s : spots) padAt(img, stones, s, 17, 10);
    }
    // Drawn once for all regions, so sorting by height also holds where regions meet.
    drawItems(img, placed);
    vignette(img, 0.35);

    // The region names in the display font, dark on a pale rim.
    plat::Canvas words(w, h);
    for (const Tables::Region& reg : m.regions) {
        const int x = static_cast<int>(reg.labelX * sx), y = static_cast<int>(reg.labelY * sy);
        // Nine pale copies, shifted by -2, 0 and 2 pixels each way, form the rim. The dark text
        // must follow, or they would cover it.
        for (int dy = -2; dy <= 2; dy += 2)
            for (int dx = -2; dx <= 2; dx += 2)
                ui::faceText(words, reg.name, x + dx, y + dy, 32, RGBA{240, 225, 190, 200}, "Baldur", w / 2);
        ui::faceText(words, reg.name, x, y, 32, RGBA{70, 45, 25, 255}, "Baldur", w / 2);
    }
    draw(img, fromCanvas(words), 0, 0);
    // The map counts as composed only once it has been saved.
    if (!savePicture(img, *path, err)) return ctx.fail(m.image + ": " + err);
    ctx.composed();
}

}  // namespace art::scene
