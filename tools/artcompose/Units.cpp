// The unit sheets, composed from the package's unit pictures (tables:
// data/art/units.json).
//
// A source is one unit of the package: its base picture and, where it has
// them, its stand, walk, defend and death frames and a melee and a ranged
// attack, each frame a picture and a time in milliseconds; an attack's
// start is its first frame's time, the strike being time 0. Each unit type
// names a source and a side (whose team colour it wears), and may tint or
// resize it. A unit's sheet holds its animations one after another as its
// record's animation ranges give them: stand, walk, death, then attacks;
// an attack is timed so its strike lands on the record's hit frame.
//
// Every frame of a unit shares one placement: the base picture's feet on
// the cell's foot point (the bottom of the placeholder's visible box, just
// below the cell centre the game puts on the unit's position), and one
// scale: the package's own, grown with the cell, as far as the unit's
// tallest and widest pose fit that box. A unit the package gives no walk
// walks in its standing picture and the closest of its own other poses; one
// the package gives a single moving picture steps between it and its
// standing one.
//
// From the composed units come the sheets that picture unit types frame
// by frame (the help book's portraits, the tower menu's icons) and the
// help pages' and help book's pictures of each unit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>

#include "Compose.h"

namespace art {

namespace {

struct Frame {
    std::string path;  // under the package's data/core/images
    int ms = 100;
};

struct Anim {
    std::vector<Frame> frames;
    int start = 0;  // time of the first frame; the strike is at 0
    bool present() const { return !frames.empty(); }
    int total() const {
        int t = 0;
        for (const auto& f : frames) t += f.ms;
        return t;
    }
    // The frame showing at time t (clamped to the animation).
    const Frame& at(double t) const {
        double from = start;
        for (const auto& f : frames) {
            if (t < from + f.ms) return f;
            from += f.ms;
        }
        return frames.back();
    }
};

struct Source {
    std::string base;
    Anim stand, walk, defend, death, melee, ranged;
};

struct UnitArt {
    std::string source;
    std::string side;
    double size = 1.0;
    bool tinted = false;
    RGBA tint;
    double tintAmount = 0;
};

// A sheet of unit pictures, frame k showing unit type k as its composed
// sheet stands (the help book's portraits, the tower menu's icons).
struct Portraits {
    double crop = 1.0;   // how much of the figure is kept, from the head down
    bool plated = false;  // on a round plate with a rim, clipped to it
    RGBA plate, rim;
};

struct Table {
    std::string sideRange[2];  // player, enemy
    std::map<std::string, Source> sources;
    std::map<int, UnitArt> units;
    std::map<std::string, Portraits> portraits;  // by sheet name
};

bool parseFrame(const DataReader::Value& v, Frame& out) {
    const std::string s = v.asText(true);
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        if (!s.empty()) v.fail("expected \"picture.png:milliseconds\"");
        return false;
    }
    out.path = s.substr(0, colon);
    try {
        size_t used = 0;
        const std::string ms = s.substr(colon + 1);
        const long v2 = std::stol(ms, &used);
        if (used != ms.size() || v2 < 1 || v2 > 60000) throw std::out_of_range("ms");
        out.ms = static_cast<int>(v2);
    } catch (...) {
        v.fail("the time after ':' must be whole milliseconds from 1 to 60000");
        return false;
    }
    if (!Context::safeRelative(out.path)) {
        v.fail("not a plain relative picture path");
        return false;
    }
    return true;
}

Anim parseFrames(const DataReader::Value& list) {
    Anim a;
    for (size_t i = 0; i < list.size(); ++i) {
        Frame f;
        if (parseFrame(list.at(i), f)) a.frames.push_back(f);
    }
    return a;
}


bool readTable(DataReader& r, Table& t) {
    DataReader::Value root = r.root();
    DataReader::Value sides = root.object("sides");
    t.sideRange[0] = sides.text("player", true);
    t.sideRange[1] = sides.text("enemy", true);
    DataReader::Value sources = root.object("sources");
    for (const auto& id : sources.keys()) {
        DataReader::Value s = sources.get(id).asObject();
        Source src;
        src.base = s.text("base", true);
        if (!src.base.empty() && !Context::safeRelative(src.base)) s.failAt(".base", "not a plain relative picture path");
        struct Plain {
            const char* key;
            Anim* anim;
        } plain[] = {{"stand", &src.stand}, {"walk", &src.walk}, {"defend", &src.defend}, {"death", &src.death}};
        for (const auto& p : plain)
            if (s.has(p.key)) *p.anim = parseFrames(s.list(p.key, 1));
        struct Timed {
            const char* key;
            Anim* anim;
        } timed[] = {{"melee", &src.melee}, {"ranged", &src.ranged}};
        for (const auto& p : timed) {
            if (!s.has(p.key)) continue;
            DataReader::Value a = s.object(p.key);
            *p.anim = parseFrames(a.list("frames", 1));
            p.anim->start = a.integerOr("start", 0, -60000, 60000);
        }
        t.sources[id] = std::move(src);
    }
    DataReader::Value units = root.object("units");
    for (const auto& key : units.keys()) {
        DataReader::Value u = units.get(key).asObject();
        int type = 0;
        try {
            size_t used = 0;
            type = std::stoi(key, &used);
            if (used != key.size()) type = 0;
        } catch (...) {
            type = 0;
        }
        if (type < 1 || type > 1000) {
            units.failAt("." + key, "a unit type number from 1 to 1000 is expected");
            continue;
        }
        UnitArt a;
        a.source = u.text("source", true);
        if (!a.source.empty() && !t.sources.count(a.source)) u.failAt(".source", "no source \"" + a.source + "\"");
        a.side = u.text("side", true);
        if (!a.side.empty() && a.side != "player" && a.side != "enemy") u.failAt(".side", "expected \"player\" or \"enemy\"");
        a.size = u.numOr("size", 1.0, 0.2, 3.0);
        if (u.has("tint")) {
            a.tinted = parseTint(u.text("tint"), a.tint, a.tintAmount);
            if (!a.tinted) u.failAt(".tint", "expected \"#rrggbb:amount\" with an amount from 0 to 1");
        }
        t.units[type] = a;
    }
    if (root.has("portraits")) {
        DataReader::Value ps = root.object("portraits");
        for (const auto& name : ps.keys()) {
            DataReader::Value v = ps.get(name).asObject();
            if (!Context::safeRelative(name)) {
                ps.failAt("." + name, "not a plain sheet name");
                continue;
            }
            Portraits pt;
            pt.crop = v.numOr("crop", 1.0, 0.3, 1.0);
            if (v.has("plate")) {
                pt.plated = parseColour(v.text("plate"), pt.plate) && parseColour(v.textOr("rim", "#c8a060"), pt.rim);
                if (!pt.plated) v.failAt(".plate", "expected \"#rrggbb\" colours for the plate and its rim");
            }
            t.portraits[name] = pt;
        }
    }
    return r.ok();
}

// What a unit record says about its sheet.
struct Record {
    std::vector<SheetCatalogue::Range> anims;
    std::vector<int> hits;  // per animation: the hit frame, 0 when none
};

bool readRecord(Context& ctx, int type, Record& rec, std::string& err) {
    const auto p = ctx.data("units/Man" + std::to_string(type) + ".json");
    DataReader r = DataReader::fromFile("data/units/Man" + std::to_string(type) + ".json", p ? p->string() : "");
    DataReader::Value root = r.root();
    DataReader::Value anims = root.list("animArray", 1, 20);
    const int tta = root.integerOr("timeToAttack", 1, 0, 1000);
    std::vector<int> hitArray;
    if (root.has("timeToAttackArray")) {
        DataReader::Value h = root.list("timeToAttackArray");
        for (size_t i = 0; i < h.size(); ++i) hitArray.push_back(h.at(i).asInt(0, 1000));
    }
    for (size_t k = 0; k < anims.size(); ++k) {
        SheetCatalogue::Range range;
        range.start = anims.at(k).integer("start", 1, 1000);
        range.length = anims.at(k).integer("length", 1, 1000);
        rec.anims.push_back(range);
        // Animations 4 and up are attacks, 4 + i hitting on entry i.
        int hit = 0;
        if (k >= 3) hit = k - 3 < hitArray.size() ? hitArray[k - 3] : tta;
        rec.hits.push_back(hit);
    }
    if (!r.ok()) {
        err = r.error();
        return false;
    }
    return true;
}

// Frame times of one animation of `length` positions: for attacks the
// strike (time 0) on position `hit`, the source's lead-in spread over the
// positions before it and its follow-through over those after.
double attackTime(const Anim& a, int pos, int length, int hit) {
    const double s = std::min(0, a.start), e = std::max(0, a.start + a.total());
    hit = std::clamp(hit, 1, length);
    if (pos <= hit) return hit <= 1 ? 0.0 : s + (0.0 - s) * (pos - 1) / (hit - 1);
    return length <= hit ? 0.0 : e * (pos - hit) / (length - hit) - 0.5;
}

// A picture shown in a frame, and how.
struct Pose {
    const Frame* frame = nullptr;  // nullptr: the base picture
    int dx = 0, dy = 0;            // in cell pixels
    double alpha = 1.0;
};

enum AnimId { kStand = 1, kWalk = 2, kDeath = 3, kAttack1 = 4, kAttack2 = 5 };

// `stride` is the unit's own picture that its walk alternates with the
// standing one when the package gives it no walk (nullptr: none fits).
Pose poseFor(const Source& src, int anim, int pos, int length, int hit, bool heroLike, const Frame* stride) {
    Pose p;
    const double f = length > 1 ? (pos - 1.0) / (length - 1.0) : 0.0;  // 0..1 through the animation
    auto looped = [&](const Anim& a) {
        const double t = a.start + (pos - 0.5) / length * a.total();
        return &a.at(t);
    };
    switch (anim) {
        case kStand:
            if (src.stand.frames.size() > 1) p.frame = looped(src.stand);
            break;
        case kWalk:
            if (src.walk.frames.size() > 1) {
                p.frame = looped(src.walk);
            } else {
                // No walk frames, or the package's one moving picture: two
                // steps a cycle, the figure rising on each and putting on
                // its moving or stride picture for the second half of each
                // step, leaning into the walk.
                const Frame* step = src.walk.present() ? &src.walk.frames.front() : stride;
                const double steps = 2.0 * (pos - 1) / length;
                p.dy = -static_cast<int>(std::lround(2.0 * std::fabs(std::sin(std::numbers::pi * steps))));
                if (!src.walk.present() && src.stand.frames.size() > 1) {
                    p.frame = looped(src.stand);
                } else if (step && steps - std::floor(steps) >= 0.5) {
                    p.frame = step;
                    p.dx = 1;
                }
            }
            break;
        case kDeath:
            if (src.death.present()) {
                // The fall over the first two thirds, then it fades.
                const double t = src.death.start + std::min(1.0, f * 1.5) * (src.death.total() - 1);
                p.frame = &src.death.at(t);
                p.alpha = f < 0.6 ? 1.0 : 1.0 - (f - 0.6) / 0.4;
            } else {
                // No death frames: struck, it sinks and fades.
                if (src.defend.present()) p.frame = &src.defend.frames.front();
                p.dy = static_cast<int>(std::lround(4 * f));
                p.alpha = 1.0 - f;
            }
            break;
        default: {
            const Anim* a = nullptr;
            const bool firstMelee = anim == kAttack1 || (anim > kAttack2 && !heroLike && anim % 2 == 0);
            if (firstMelee) a = src.melee.present() ? &src.melee : src.ranged.present() ? &src.ranged : nullptr;
            else a = src.ranged.present() ? &src.ranged : src.melee.present() ? &src.melee : nullptr;
            if (a) {
                p.frame = &a->at(attackTime(*a, pos, length, hit));
            } else {
                // A still picture lunges forward on the strike.
                const int d = std::abs(pos - std::max(1, hit));
                p.dx = std::max(0, 4 - d);
                if (src.defend.present() && pos == hit) p.frame = &src.defend.frames.front();
            }
        }
    }
    return p;
}

// A source picture in the unit's colours: its side's team colour and its
// tint. False when the package lacks it.
bool unitPicture(Context& ctx, const Table& t, const UnitArt& ua, const std::string& path, Image& out) {
    auto pic = ctx.sourcePicture("data/core/images/" + path);
    if (!pic) return false;
    out = *pic;
    if (const TeamColours* tc = ctx.teamColours()) {
        const auto it = tc->ranges.find(t.sideRange[ua.side == "enemy" ? 1 : 0]);
        if (it != tc->ranges.end()) recolour(out, it->second, tc->palette);
    }
    if (ua.tinted) tint(out, ua.tint, ua.tintAmount);
    return true;
}

// How much of two pictures' figure differs: the share of the pixels
// either covers where only one does or their colours part. 1 when the
// pictures can't be laid over each other (other sizes).
double poseDifference(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h) return 1.0;
    long cover = 0, differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const RGBA p = a.at(x, y), q = b.at(x, y);
            const bool inP = p.a >= 64, inQ = q.a >= 64;
            if (!inP && !inQ) continue;
            ++cover;
            if (inP != inQ || std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90) ++differ;
        }
    return cover ? static_cast<double>(differ) / cover : 1.0;
}

// The picture a unit without walk frames strides in: of its own attack
// lead-ins and defend pictures, the one closest to its standing figure
// that still shows a change, standing on the same feet.
const Frame* strideOf(const Source& src, const std::map<std::string, Image>& pics) {
    if (src.walk.present()) return nullptr;
    const Image& base = pics.at(src.base);
    const Box bb = opaqueBounds(base, 16);
    if (bb.empty()) return nullptr;
    std::vector<const Frame*> options;
    for (const Anim* a : {&src.melee, &src.ranged}) {
        double t = a->start;
        for (const auto& f : a->frames) {
            if (t < 0) options.push_back(&f);  // before the strike, not the blow itself
            t += f.ms;
        }
    }
    for (const auto& f : src.defend.frames) options.push_back(&f);
    const Frame* best = nullptr;
    double bestDiff = 0.4;  // more than this is another pose, not a step
    for (const Frame* f : options) {
        const Image& img = pics.at(f->path);
        const Box b = opaqueBounds(img, 16);
        if (b.empty() || std::abs((b.y + b.h) - (bb.y + bb.h)) > 3) continue;
        const double d = poseDifference(base, img);
        if (d >= 0.06 && d < bestDiff) {
            bestDiff = d;
            best = f;
        }
    }
    return best;
}

class UnitComposer {
public:
    UnitComposer(Context& ctx, const Table& t) : ctx_(ctx), t_(t) {}

    void composeType(int type, const UnitArt& ua) {
        const std::string name = "unit" + std::to_string(type);
        Record rec;
        std::string err;
        if (!readRecord(ctx_, type, rec, err)) {
            ctx_.fail(err);
            return;
        }
        const Source& src = t_.sources.at(ua.source);
        Pictures pics;
        if (!loadAll(src, ua, pics, name)) return;
        const bool heroLike = rec.anims.size() > 6;
        const Frame* stride = strideOf(src, pics);

        // The unit sheet, cut by the record's ranges.
        if (auto sheet = Sheet::open(ctx_, unitSheet(std::to_string(type)), err)) {
            bool fits = true;
            for (const auto& r : rec.anims) fits = fits && r.last() <= sheet->frameCount();
            if (!fits) {
                ctx_.kept(name, "the record's animations reach past the sheet's frames");
            } else {
                const Placement pl = place(src, pics, sheet->cellW(1), sheet->cellH(1), sheet->visible(1), ua.size);
                for (size_t k = 0; k < rec.anims.size(); ++k)
                    for (int i = 1; i <= rec.anims[k].length; ++i) {
                        const Pose pose = poseFor(src, static_cast<int>(k) + 1, i, rec.anims[k].length, rec.hits[k], heroLike, stride);
                        sheet->paintFrame(rec.anims[k].start + i - 1, draw(pics, pl, src, pose, sheet->cellW(1), sheet->cellH(1)));
                    }
                save(*sheet, name);
            }
        } else {
            ctx_.kept(name, err);
        }

        // Types drawn from one effect sheet per animation.
        for (size_t k = 0; k < rec.anims.size(); ++k) {
            const std::string eff = effectSheet("units/" + name + "Move" + std::to_string(k + 1));
            const auto json = ctx_.asset(eff + ".json");
            std::error_code ec;
            if (!json || !fs::exists(*json, ec)) continue;
            auto sheet = Sheet::open(ctx_, eff, err);
            if (!sheet) {
                ctx_.kept(eff, err);
                continue;
            }
            const Placement pl = place(src, pics, sheet->cellW(1), sheet->cellH(1), sheet->visible(1), ua.size);
            const int n = sheet->frameCount();
            const int hit = rec.hits[k] > 0 ? std::min(rec.hits[k], n) : 0;
            for (int i = 1; i <= n; ++i)
                sheet->paintFrame(i, draw(pics, pl, src, poseFor(src, static_cast<int>(k) + 1, i, n, hit, heroLike, stride),
                                          sheet->cellW(1), sheet->cellH(1)));
            save(*sheet, eff);
        }
    }

private:
    using Pictures = std::map<std::string, Image>;

    struct Placement {
        double scale = 1;
        int footX = 0, footY = 0;  // in the cell
        double anchorY = 0;        // the feet, from the source picture's centre
    };

    bool loadAll(const Source& src, const UnitArt& ua, Pictures& pics, const std::string& name) {
        std::set<std::string> paths = {src.base};
        for (const Anim* a : {&src.stand, &src.walk, &src.defend, &src.death, &src.melee, &src.ranged})
            for (const auto& f : a->frames) paths.insert(f.path);
        for (const auto& p : paths) {
            Image img;
            if (!unitPicture(ctx_, t_, ua, p, img)) {
                ctx_.kept(name, "no source picture " + p);
                return false;
            }
            pics[p] = std::move(img);
        }
        return true;
    }

    // One scale and foot point for every frame of the unit.
    static Placement place(const Source& src, const Pictures& pics, int cellW, int cellH, const Box& vis, double size) {
        const Image& base = pics.at(src.base);
        const Box bb = opaqueBounds(base, 16);
        Placement pl;
        pl.anchorY = bb.empty() ? 0 : bb.y + bb.h - base.h / 2.0;
        // The union of the poses that stand upright, about the centre.
        double top = 0, half = 1;
        auto add = [&](const Image& img) {
            const Box b = opaqueBounds(img, 16);
            if (b.empty()) return;
            top = std::min(top, b.y - img.h / 2.0 - pl.anchorY);
            half = std::max({half, std::fabs(b.x - img.w / 2.0), std::fabs(b.x + b.w - img.w / 2.0)});
        };
        add(base);
        for (const Anim* a : {&src.stand, &src.walk, &src.melee, &src.ranged})
            for (const auto& f : a->frames) add(pics.at(f.path));
        const double up = std::max(1.0, -top);
        // The package draws its figures for a 72-pixel tile, at their sizes
        // to one another: about one to one in a 100-pixel cell, so a rat
        // stays smaller than a troll, grown with the cell for heroes and
        // bosses. The tallest pose still fits the box; the widest may reach
        // a little past it: only a weapon's tip is cut, and the unit reads
        // bigger.
        const double natural = 1.1 * cellH / 100.0;
        pl.scale = std::min({vis.h / up, (vis.w / 2.0) / half * 1.25, natural}) * size;
        pl.footX = cellW / 2;
        pl.footY = std::min(cellH, vis.y + vis.h);
        return pl;
    }

    Image draw(Pictures& pics, const Placement& pl, const Source& src, const Pose& pose, int cellW, int cellH) {
        const std::string& path = pose.frame ? pose.frame->path : src.base;
        const Image& scaledPic = scaledOf(pics, path, pl.scale);
        const Image& orig = pics.at(path);
        Image cell(cellW, cellH);
        const int x = pl.footX - static_cast<int>(std::lround(orig.w / 2.0 * pl.scale)) + pose.dx;
        const int y = pl.footY - static_cast<int>(std::lround((orig.h / 2.0 + pl.anchorY) * pl.scale)) + pose.dy;
        art::draw(cell, scaledPic, x, y, pose.alpha);
        return cell;
    }

    const Image& scaledOf(Pictures& pics, const std::string& path, double scale) {
        const std::string key = path + "@" + std::to_string(scale);
        auto it = scaled_.find(key);
        if (it == scaled_.end()) it = scaled_.emplace(key, scaledBy(pics.at(path), scale)).first;
        return it->second;
    }

    void save(const Sheet& sheet, const std::string& name) {
        std::string err;
        if (sheet.save(err)) ctx_.composed();
        else ctx_.fail(name + ": " + err);
    }

    Context& ctx_;
    const Table& t_;
    std::map<std::string, Image> scaled_;  // by picture and scale
};

// The picture of unit type `type` standing, as its composed sheet shows
// it; empty when the type has no composed art.
Image standingPicture(Context& ctx, const Table& t, int type) {
    if (!t.units.count(type)) return Image();
    Record rec;
    std::string err;
    if (!readRecord(ctx, type, rec, err) || rec.anims.empty()) return Image();
    const std::string own = unitSheet(std::to_string(type));
    const std::string fromEffect = effectSheet("units/unit" + std::to_string(type) + "Move1");
    const auto json = ctx.asset(own + ".json");
    std::error_code ec;
    const bool hasOwn = json && fs::exists(*json, ec);
    auto sheet = Sheet::open(ctx, hasOwn ? own : fromEffect, err);
    if (!sheet) return Image();
    const int pos = hasOwn ? rec.anims[0].start : 1;
    return pos <= sheet->frameCount() ? sheet->current(pos) : Image();
}

void composePortraits(Context& ctx, const Table& t, const std::string& name, const Portraits& pt) {
    std::string err;
    auto sheet = Sheet::open(ctx, effectSheet(name), err);
    if (!sheet) {
        ctx.kept(name, err);
        return;
    }
    int made = 0;
    for (int pos = 1; pos <= sheet->frameCount(); ++pos) {
        Image fig = standingPicture(ctx, t, pos);
        const Box b = fig.empty() ? Box{} : opaqueBounds(fig, 16);
        if (b.empty()) {
            sheet->paintFrame(pos, sheet->current(pos));  // no art for this type: its placeholder stays
            continue;
        }
        // Head and shoulders: the top of the figure, as wide as it is tall.
        const int keepH = std::max(1, std::min(b.h, static_cast<int>(std::lround(std::max(b.h * pt.crop, std::min<double>(b.w, b.h))))));
        fig = crop(fig, {b.x, b.y, b.w, keepH});
        const Box vis = sheet->visible(pos);
        Image cell(sheet->cellW(pos), sheet->cellH(pos));
        if (!pt.plated) {
            fit(cell, fig, vis, false);
        } else {
            const double r = std::min(vis.w, vis.h) / 2.0, cx = vis.x + vis.w / 2.0, cy = vis.y + vis.h / 2.0;
            Image fg(cell.w, cell.h);
            const int in = std::max(1, static_cast<int>(r * 0.12));
            const bool bust = pt.crop < 1.0;
            fit(fg, fig, {vis.x + in, vis.y + in, vis.w - 2 * in, vis.h - (bust ? in : 2 * in)}, bust);
            for (int y = 0; y < cell.h; ++y)
                for (int x = 0; x < cell.w; ++x) {
                    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                    if (d > r) continue;
                    const double edge = std::clamp(r - d, 0.0, 1.0);  // a soft outer pixel
                    // The plate darkens towards its rim; the rim is lit from above.
                    const double shade = 1.0 - 0.35 * (d / r) * (d / r);
                    RGBA c = {static_cast<uint8_t>(pt.plate.r * shade), static_cast<uint8_t>(pt.plate.g * shade),
                              static_cast<uint8_t>(pt.plate.b * shade), 255};
                    if (d > r - std::max(1.5, r * 0.1)) {
                        const double lit = 0.75 + 0.25 * (cy - y) / r;
                        c = {static_cast<uint8_t>(std::min(255.0, pt.rim.r * lit)), static_cast<uint8_t>(std::min(255.0, pt.rim.g * lit)),
                             static_cast<uint8_t>(std::min(255.0, pt.rim.b * lit)), 255};
                    } else {
                        // The figure, inside the rim only.
                        const RGBA f = fg.at(x, y);
                        const double a = f.a / 255.0;
                        c = {static_cast<uint8_t>(c.r * (1 - a) + f.r * a), static_cast<uint8_t>(c.g * (1 - a) + f.g * a),
                             static_cast<uint8_t>(c.b * (1 - a) + f.b * a), 255};
                    }
                    c.a = static_cast<uint8_t>(std::lround(255 * edge));
                    cell.at(x, y) = c;
                }
        }
        sheet->paintFrame(pos, cell);
        ++made;
    }
    if (made == 0) {
        ctx.kept(name, "no unit of its frames has composed art");
        return;
    }
    if (sheet->save(err)) ctx.composed();
    else ctx.fail(name + ": " + err);
}

}  // namespace

int composeUnits(Context& ctx) {
    auto r = ctx.table("units.json");
    if (!r) return 0;
    Table t;
    if (!readTable(*r, t)) {
        ctx.fail(r->error());
        return 1;
    }
    std::vector<std::function<void()>> jobs;
    for (const auto& [type, ua] : t.units)
        jobs.push_back([&ctx, &t, type = type, &ua = ua] { UnitComposer(ctx, t).composeType(type, ua); });
    ctx.run(jobs);
    // The portraits show the sheets just composed.
    jobs.clear();
    for (const auto& [name, pt] : t.portraits)
        jobs.push_back([&ctx, &t, &name = name, &pt = pt] { composePortraits(ctx, t, name, pt); });
    ctx.run(jobs);
    return 0;
}

}  // namespace art
