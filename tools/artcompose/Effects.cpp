// Projectiles, explosions, status and cast effects, composed from the
// package's projectiles and halos (tables: data/art/effects.json).
//
// An effect names the pictures of its animation; they are spread over the
// sheet's frames in order (cycling `loops` times), every picture cropped
// to what all of them cover so the animation keeps its registration, and
// fitted into each frame's visible box, which is where the placeholder put
// its drawing: a growing explosion grows, a falling arrow keeps its place.
// A tint, a fade, a grow factor and a turn over the frames finish the look.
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

struct Effect {
    std::vector<std::string> pictures;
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
        if (fx.word.empty()) {
            DataReader::Value pics = e.list("pictures", 1, 200);
            for (size_t i = 0; i < pics.size(); ++i) {
                bool ok = true;
                const std::string range = pics.at(i).asText(true);
                for (const auto& p : expandRange(range, ok)) {
                    if (!Context::safeRelative(p)) ok = false;
                    else fx.pictures.push_back(p);
                }
                if (!ok) pics.at(i).fail("expected a plain picture path, with at most one [from~to] range");
            }
        }
        fx.loops = e.integerOr("loops", 1, 1, 100);
        if (e.has("tint")) {
            fx.tinted = parseTint(e.text("tint"), fx.tint, fx.tintAmount);
            if (!fx.tinted) e.failAt(".tint", "expected \"#rrggbb:amount\" with an amount from 0 to 1");
        }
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
    }
    // Crop every picture to the union of what they cover, about their
    // centres, so frames of different sizes stay registered.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : pics) {
        const Box b = opaqueBounds(p, 8);
        if (b.empty()) continue;
        x0 = std::min(x0, b.x - p.w / 2.0);
        y0 = std::min(y0, b.y - p.h / 2.0);
        x1 = std::max(x1, b.x + b.w - p.w / 2.0);
        y1 = std::max(y1, b.y + b.h - p.h / 2.0);
    }
    if (x1 <= x0 || y1 <= y0) {
        ctx.kept(name, "its source pictures are empty");
        return;
    }
    for (auto& p : pics) {
        p = crop(p, {static_cast<int>(std::floor(x0 + p.w / 2.0)), static_cast<int>(std::floor(y0 + p.h / 2.0)),
                     static_cast<int>(std::ceil(x1 - x0)), static_cast<int>(std::ceil(y1 - y0))});
        if (fx.tinted) tint(p, fx.tint, fx.tintAmount);
    }

    const int n = sheet->frameCount();
    // Positions sharing a rectangle show one picture: paint it once.
    std::set<std::tuple<int, int, int, int>> painted;
    for (int pos = 1; pos <= n; ++pos) {
        const auto& f = sheet->frame(pos);
        if (!painted.insert({f.x, f.y, f.width, f.height}).second) continue;
        if (f.width <= 1 && f.height <= 1) continue;  // a blank position
        const double t = n > 1 ? (pos - 1.0) / (n - 1.0) : 0.0;
        const size_t k = static_cast<size_t>(std::floor((pos - 1.0) * pics.size() * fx.loops / n)) % pics.size();
        Image cell(sheet->cellW(pos), sheet->cellH(pos));
        const Box vis = sheet->visible(pos);
        const double grow = fx.growFrom + (fx.growTo - fx.growFrom) * t;
        const Image& pic = pics[k];
        const double s = std::min({static_cast<double>(vis.w) / pic.w, static_cast<double>(vis.h) / pic.h, fx.maxScale}) * grow;
        Image sp = scaledBy(pic, s);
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
        draw(cell, sp, vis.x + (vis.w - sp.w) / 2, vis.y + (vis.h - sp.h) / 2, a);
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
