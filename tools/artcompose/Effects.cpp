// Projectiles, explosions, status and cast effects, composed from the
// package's projectiles and halos (tables: data/art/effects.json).
//
// An effect names the pictures of its animation; they are spread over the
// sheet's frames in order (cycling `loops` times), every picture cropped
// to what all of them cover so the animation keeps its registration, and
// fitted into each frame's visible box, which is where the placeholder put
// its drawing: a growing explosion grows, a falling arrow keeps its place.
// A tint, a fade, a grow factor and a turn over the frames finish the look.
// Layers put further pictures over (or under) the effect's own, placed
// about its centre in source pixels over a run of positions, so one sheet
// can show a thing and what it does (a machine and its flash, a gun on its
// crate). A pulse swells and settles the whole picture, ending where it
// began so a looping sheet has no seam; a stretched effect fills its box
// both ways (a glow laid flat on the ground); a standing one keeps to its
// box's bottom edge, so a spike grows out of the ground and sinks back.
// Where the placeholder's boxes follow the figure's shape frame by frame
// (flat on the ground, then rising), each picture may be cut to its own
// figure instead, so it fills its box. A unit's figure may wear a side's
// team colour.
// A word effect (the kill words) draws its word in the display face
// instead: it pops up, rises a little and fades.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include "Compose.h"

namespace art {

namespace {

// Pictures drawn with the effect's own, centred at (dx, dy) from its
// centre, over positions from..until (0: the last), fading from one alpha
// to another across them.
struct Layer {
    std::vector<std::string> pictures;
    int loops = 1;
    double dx = 0, dy = 0;
    double scale = 1, turn = 0;
    int from = 1, until = 0;
    double alphaFrom = 1, alphaTo = 1;
    bool under = false;
    bool tinted = false;
    RGBA tint;
    double tintAmount = 0;
};

struct Effect {
    std::vector<std::string> pictures;
    std::vector<Layer> layers;
    double pulse = 0;  // how far the picture swells at the height of each beat
    bool stretch = false;
    bool stand = false;  // on its box's bottom edge rather than its middle (a spike out of the ground)
    bool ownBounds = false;  // each picture cut to its own figure, for boxes that follow the figure's shape
    std::string team;        // a team-colour range the pictures wear (a unit's figure), none when empty
    int loops = 1;
    bool tinted = false;
    RGBA tint;
    double tintAmount = 0;
    bool fadeIn = false, fadeOut = false;
    double growFrom = 1, growTo = 1;
    double alpha = 1;
    double maxScale = 4.0;  // the package's halos are small: grown to fill the box the effect spans
    bool mirror = false;
    double turnFrom = 0, turnTo = 0;  // degrees, clockwise
    int turnUntil = 0;                // the last position turned; 0: the last of the sheet
    double spin = 0;                  // turns about the upright axis over the frames (a coin)
    std::string word;
    RGBA wordColour{255, 255, 255, 255};
};

// "name-[1~4].png" -> name-1.png .. name-4.png (also counting down).
std::vector<std::string> expandRange(const std::string& s, bool& ok) {
    ok = true;
    const size_t a = s.find('['), b = s.find(']');
    if (a == std::string::npos && b == std::string::npos) return {s};
    const size_t t = s.find('~', a);
    if (a == std::string::npos || b == std::string::npos || t == std::string::npos || t > b) {
        ok = false;
        return {};
    }
    int from = 0, to = 0;
    try {
        size_t u1 = 0, u2 = 0;
        const std::string x = s.substr(a + 1, t - a - 1), y = s.substr(t + 1, b - t - 1);
        from = std::stoi(x, &u1);
        to = std::stoi(y, &u2);
        if (u1 != x.size() || u2 != y.size() || from < 0 || to < 0 || std::abs(to - from) > 200) throw 0;
    } catch (...) {
        ok = false;
        return {};
    }
    std::vector<std::string> out;
    const int step = to >= from ? 1 : -1;
    for (int i = from;; i += step) {
        out.push_back(s.substr(0, a) + std::to_string(i) + s.substr(b + 1));
        if (i == to) break;
    }
    return out;
}


void readPictures(DataReader::Value pics, std::vector<std::string>& out) {
    for (size_t i = 0; i < pics.size(); ++i) {
        bool ok = true;
        const std::string range = pics.at(i).asText(true);
        for (const auto& p : expandRange(range, ok)) {
            if (!Context::safeRelative(p)) ok = false;
            else out.push_back(p);
        }
        if (!ok) pics.at(i).fail("expected a plain picture path, with at most one [from~to] range");
    }
}

void readTint(DataReader::Value& e, bool& tinted, RGBA& c, double& amount) {
    if (!e.has("tint")) return;
    tinted = parseTint(e.text("tint"), c, amount);
    if (!tinted) e.failAt(".tint", "expected \"#rrggbb:amount\" with an amount from 0 to 1");
}

Layer readLayer(DataReader::Value l) {
    Layer y;
    readPictures(l.list("pictures", 1, 200), y.pictures);
    y.loops = l.integerOr("loops", 1, 1, 100);
    if (l.has("at")) {
        DataReader::Value at = l.list("at", 2, 2);
        y.dx = at.at(0).asNum(-1000, 1000);
        y.dy = at.at(1).asNum(-1000, 1000);
    }
    y.scale = l.numOr("scale", 1.0, 0.05, 8.0);
    y.turn = l.numOr("turn", 0.0, -720, 720);
    y.from = l.integerOr("from", 1, 1, 1000);
    y.until = l.integerOr("until", 0, 0, 1000);
    if (y.until != 0 && y.until < y.from) l.failAt(".until", "the last position comes before the first");
    if (l.has("alpha")) {
        DataReader::Value a = l.list("alpha", 2, 2);
        y.alphaFrom = a.at(0).asNum(0, 1);
        y.alphaTo = a.at(1).asNum(0, 1);
    }
    y.under = l.flagOr("under", false);
    readTint(l, y.tinted, y.tint, y.tintAmount);
    return y;
}

bool readEffects(DataReader& r, std::map<std::string, Effect>& out) {
    DataReader::Value effects = r.root().object("effects");
    for (const auto& name : effects.keys()) {
        DataReader::Value e = effects.get(name).asObject();
        if (!Context::safeRelative(name)) {
            effects.failAt("." + name, "not a plain sheet name");
            continue;
        }
        Effect fx;
        fx.word = e.textOr("word", "");
        if (!fx.word.empty() && !parseColour(e.textOr("colour", "#ffffff"), fx.wordColour))
            e.failAt(".colour", "expected \"#rrggbb\"");
        if (fx.word.empty()) readPictures(e.list("pictures", 1, 200), fx.pictures);
        if (e.has("layers")) {
            DataReader::Value ls = e.list("layers", 1, 20);
            for (size_t i = 0; i < ls.size(); ++i) fx.layers.push_back(readLayer(ls.at(i).asObject()));
        }
        fx.pulse = e.numOr("pulse", 0.0, 0.0, 1.0);
        fx.stretch = e.flagOr("stretch", false);
        fx.stand = e.flagOr("stand", false);
        fx.ownBounds = e.flagOr("ownBounds", false);
        fx.team = e.textOr("team", "");
        fx.loops = e.integerOr("loops", 1, 1, 100);
        readTint(e, fx.tinted, fx.tint, fx.tintAmount);
        const std::string fade = e.textOr("fade", "");
        if (fade != "" && fade != "in" && fade != "out" && fade != "inout")
            e.failAt(".fade", "expected \"in\", \"out\" or \"inout\"");
        fx.fadeIn = fade == "in" || fade == "inout";
        fx.fadeOut = fade == "out" || fade == "inout";
        if (e.has("grow")) {
            DataReader::Value g = e.list("grow", 2, 2);
            fx.growFrom = g.at(0).asNum(0.05, 4);
            fx.growTo = g.at(1).asNum(0.05, 4);
        }
        fx.alpha = e.numOr("alpha", 1.0, 0.05, 1.0);
        fx.maxScale = e.numOr("maxScale", 4.0, 0.1, 8.0);
        fx.mirror = e.flagOr("mirror", false);
        if (e.has("turn")) {
            DataReader::Value g = e.list("turn", 2, 3);
            fx.turnFrom = g.at(0).asNum(-720, 720);
            fx.turnTo = g.at(1).asNum(-720, 720);
            if (g.size() > 2) fx.turnUntil = g.at(2).asInt(1, 1000);
        }
        fx.spin = e.numOr("spin", 0.0, 0.0, 20.0);
        out[name] = std::move(fx);
    }
    return r.ok();
}

// The word in the display face, light on a dark rim, as large as `box`
// holds it.
Image wordPicture(const Effect& fx, int w, int h) {
    Image img(w, h);
    auto canvas = toCanvas(img);
    const int size = std::max(8, h * 3 / 4), rim = std::max(1, size / 12);
    const RGBA dark{40, 20, 10, 235};
    for (int dy = -rim; dy <= rim; ++dy)
        for (int dx = -rim; dx <= rim; ++dx)
            if (dx * dx + dy * dy <= rim * rim + 1 && (dx || dy))
                canvas->text(fx.word, w / 2 + dx, h / 2 + dy, size, dark, "Baldur", w - 2 * rim - 2);
    canvas->text(fx.word, w / 2, h / 2, size, fx.wordColour, "Baldur", w - 2 * rim - 2);
    return fromCanvas(*canvas);
}

void composeWord(Context& ctx, Sheet& sheet, const std::string& name, const Effect& fx) {
    const int n = sheet.frameCount();
    std::set<std::tuple<int, int, int, int>> painted;
    std::map<std::pair<int, int>, Image> words;  // by box size
    for (int pos = 1; pos <= n; ++pos) {
        const auto& f = sheet.frame(pos);
        if (!painted.insert({f.x, f.y, f.width, f.height}).second || (f.width <= 1 && f.height <= 1)) continue;
        const Box vis = sheet.visible(pos);
        auto it = words.find({vis.w, vis.h});
        if (it == words.end()) it = words.emplace(std::make_pair(vis.w, vis.h), wordPicture(fx, vis.w, vis.h)).first;
        const double t = n > 1 ? (pos - 1.0) / (n - 1.0) : 0.0;
        // Pops up past its size, settles, and drifts up a few pixels.
        const double pop = t < 0.15 ? 0.55 + t / 0.15 * 0.6 : t < 0.25 ? 1.15 - (t - 0.15) / 0.1 * 0.15 : 1.0;
        Image sp = scaledBy(it->second, pop);
        double a = fx.alpha;
        if (fx.fadeOut && t > 0.6) a *= (1.0 - t) / 0.4;
        Image cell(sheet.cellW(pos), sheet.cellH(pos));
        const int rise = static_cast<int>(std::lround(t * vis.h * 0.15));
        draw(cell, sp, vis.x + (vis.w - sp.w) / 2, vis.y + (vis.h - sp.h) / 2 - rise, a);
        sheet.paintFrame(pos, cell);
    }
    std::string err;
    if (sheet.save(err)) ctx.composed();
    else ctx.fail(name + ": " + err);
}

// Positions `from`..`until` of a sheet of `n` that a layer spans; none
// when it starts past the sheet's end.
std::pair<int, int> layerSpan(const Layer& l, int n) {
    return {l.from, l.until > 0 ? std::min(l.until, n) : n};
}

// The effect's own picture with the layers showing at `pos` drawn over and
// under it, on a picture grown about the same centre to hold them.
Image composite(const Image& main, const Effect& fx, const std::vector<std::vector<Image>>& lp, int pos, int n) {
    struct Placed {
        const Image* pic;
        double alpha;
        double dx, dy;
        bool under;
    };
    std::vector<Placed> placed;
    double hw = main.w / 2.0, hh = main.h / 2.0;
    for (size_t i = 0; i < fx.layers.size(); ++i) {
        const Layer& l = fx.layers[i];
        const auto [from, until] = layerSpan(l, n);
        if (pos < from || pos > until || lp[i].empty()) continue;
        const int span = until - from + 1;
        const size_t k = static_cast<size_t>(std::floor((pos - from) * 1.0 * lp[i].size() * l.loops / span)) %
                         lp[i].size();
        const double u = span > 1 ? (pos - from) / (span - 1.0) : 0.0;
        const Image& pic = lp[i][k];
        placed.push_back({&pic, l.alphaFrom + (l.alphaTo - l.alphaFrom) * u, l.dx, l.dy, l.under});
        hw = std::max(hw, std::fabs(l.dx) + pic.w / 2.0);
        hh = std::max(hh, std::fabs(l.dy) + pic.h / 2.0);
    }
    if (placed.empty()) return main;
    Image out(static_cast<int>(std::ceil(2 * hw)), static_cast<int>(std::ceil(2 * hh)));
    const double cx = out.w / 2.0, cy = out.h / 2.0;
    auto put = [&](const Image& pic, double dx, double dy, double alpha) {
        draw(out, pic, static_cast<int>(std::lround(cx + dx - pic.w / 2.0)), static_cast<int>(std::lround(cy + dy - pic.h / 2.0)),
             alpha);
    };
    for (const auto& p : placed)
        if (p.under) put(*p.pic, p.dx, p.dy, p.alpha);
    put(main, 0, 0, 1.0);
    for (const auto& p : placed)
        if (!p.under) put(*p.pic, p.dx, p.dy, p.alpha);
    return out;
}

void composeEffect(Context& ctx, const std::string& name, const Effect& fx) {
    std::string err;
    auto sheet = Sheet::open(ctx, effectSheet(name), err);
    if (!sheet) {
        ctx.kept(name, err);
        return;
    }
    if (!fx.word.empty()) return composeWord(ctx, *sheet, name, fx);
    std::vector<Image> pics;
    for (const auto& p : fx.pictures) {
        auto pic = ctx.sourcePicture("data/core/images/" + p);
        if (!pic) {
            ctx.kept(name, "no source picture " + p);
            return;
        }
        pics.push_back(fx.mirror ? mirrored(*pic) : *pic);
        if (!fx.team.empty())
            if (const TeamColours* tc = ctx.teamColours())
                if (const auto it = tc->ranges.find(fx.team); it != tc->ranges.end()) recolour(pics.back(), it->second, tc->palette);
        if (fx.tinted) tint(pics.back(), fx.tint, fx.tintAmount);
    }
    // Each layer's pictures ready to draw: sized, turned and tinted.
    std::vector<std::vector<Image>> lp(fx.layers.size());
    for (size_t i = 0; i < fx.layers.size(); ++i) {
        const Layer& l = fx.layers[i];
        for (const auto& p : l.pictures) {
            auto pic = ctx.sourcePicture("data/core/images/" + p);
            if (!pic) {
                ctx.kept(name, "no source picture " + p);
                return;
            }
            Image img = l.scale != 1 ? scaledBy(*pic, l.scale) : *pic;
            if (l.turn != 0) img = rotated(img, l.turn);
            if (l.tinted) tint(img, l.tint, l.tintAmount);
            lp[i].push_back(std::move(img));
        }
    }

    // What each painted position shows: one of the pictures with the layers
    // of that position. Positions sharing a rectangle show one picture:
    // paint it once.
    const int n = sheet->frameCount();
    struct Painted {
        int pos;
        Image pic;
    };
    std::vector<Painted> todo;
    std::set<std::tuple<int, int, int, int>> painted;
    for (int pos = 1; pos <= n; ++pos) {
        const auto& f = sheet->frame(pos);
        if (!painted.insert({f.x, f.y, f.width, f.height}).second) continue;
        if (f.width <= 1 && f.height <= 1) continue;  // a blank position
        const size_t k = static_cast<size_t>(std::floor((pos - 1.0) * pics.size() * fx.loops / n)) % pics.size();
        todo.push_back({pos, composite(pics[k], fx, lp, pos, n)});
    }

    // Crop every picture to the union of what they cover, about their
    // centres, so frames of different sizes stay registered.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    auto cover = [&](const Image& p) {
        const Box b = opaqueBounds(p, 8);
        if (b.empty()) return;
        x0 = std::min(x0, b.x - p.w / 2.0);
        y0 = std::min(y0, b.y - p.h / 2.0);
        x1 = std::max(x1, b.x + b.w - p.w / 2.0);
        y1 = std::max(y1, b.y + b.h - p.h / 2.0);
    };
    for (const auto& p : pics) cover(p);
    for (const auto& t : todo) cover(t.pic);
    if (x1 <= x0 || y1 <= y0) {
        ctx.kept(name, "its source pictures are empty");
        return;
    }
    auto cropped = [&](const Image& p) {
        return crop(p, {static_cast<int>(std::floor(x0 + p.w / 2.0)), static_cast<int>(std::floor(y0 + p.h / 2.0)),
                        static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))});
    };

    for (const auto& [pos, full] : todo) {
        const Image pic = fx.ownBounds ? crop(full, opaqueBounds(full, 8)) : cropped(full);
        if (pic.empty()) continue;
        const double t = n > 1 ? (pos - 1.0) / (n - 1.0) : 0.0;
        Image cell(sheet->cellW(pos), sheet->cellH(pos));
        const Box vis = sheet->visible(pos);
        double grow = fx.growFrom + (fx.growTo - fx.growFrom) * t;
        // A beat per loop, measured on the loop's own length so its last
        // position leads back into its first.
        if (fx.pulse > 0) grow *= 1 + fx.pulse * 0.5 * (1 - std::cos(2 * std::numbers::pi * fx.loops * (pos - 1.0) / n));
        Image sp;
        if (fx.stretch) {
            sp = scaled(pic, std::max(1, static_cast<int>(std::lround(vis.w * grow))),
                        std::max(1, static_cast<int>(std::lround(vis.h * grow))));
        } else {
            const double s = std::min({static_cast<double>(vis.w) / pic.w, static_cast<double>(vis.h) / pic.h, fx.maxScale}) * grow;
            sp = scaledBy(pic, s);
        }
        if (fx.turnFrom != 0 || fx.turnTo != 0) {
            // Turned at the size it stands at, shrunk only if the turn
            // takes it past the box.
            // Positions after the turn's end show what it ended in, upright
            // (a statue's rubble).
            const int until = fx.turnUntil > 0 ? std::min(fx.turnUntil, n) : n;
            const double u = until > 1 ? (pos - 1.0) / (until - 1.0) : 1.0;
            if (pos <= until) sp = rotated(sp, fx.turnFrom + (fx.turnTo - fx.turnFrom) * u);
            const double over = std::max(static_cast<double>(sp.w) / vis.w, static_cast<double>(sp.h) / vis.h);
            if (over > 1.0) sp = scaledBy(sp, 1.0 / over);
        }
        if (fx.spin > 0) {
            // Seen edge-on the picture narrows, never quite to a line.
            const double across = std::max(0.3, std::fabs(std::cos(std::numbers::pi * fx.spin * t)));
            sp = scaled(sp, std::max(1, static_cast<int>(std::lround(sp.w * across))), sp.h);
        }
        double a = fx.alpha;
        if (fx.fadeIn && t < 0.25) a *= t / 0.25;
        if (fx.fadeOut && t > 0.6) a *= (1.0 - t) / 0.4;
        draw(cell, sp, vis.x + (vis.w - sp.w) / 2, fx.stand ? vis.y + vis.h - sp.h : vis.y + (vis.h - sp.h) / 2, a);
        sheet->paintFrame(pos, cell);
    }
    if (sheet->save(err)) ctx.composed();
    else ctx.fail(name + ": " + err);
}

}  // namespace

int composeEffects(Context& ctx) {
    auto r = ctx.table("effects.json");
    if (!r) return 0;
    std::map<std::string, Effect> effects;
    if (!readEffects(*r, effects)) {
        ctx.fail(r->error());
        return 1;
    }
    std::vector<std::function<void()>> jobs;
    for (const auto& [name, fx] : effects)
        jobs.push_back([&ctx, &name = name, &fx = fx] { composeEffect(ctx, name, fx); });
    ctx.run(jobs);
    return 0;
}

}  // namespace art
