/*
 * Turns the JSON text of a level into a LevelFile and keeps loaded levels in one shared cache.
 * parse reads the roads before the waves, since wave lines are checked against the number of
 * roads, and each authored road is bounded in length before it is resampled to evenly spaced
 * points. get parses on first request and remembers failures as well as successes; put and reset
 * change the same cache directly. The GameInfo functions sit on top, where a wave table written
 * for an id wins over the one from the file.
 */
#include "battle/LevelData.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "combat/ManData.h"
#include "core/DataReader.h"
#include "core/GameData.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace LevelData {

namespace {

// A map number is in at most one of the two members. A pointer from get stays valid while other
// levels are added, until put replaces that map or reset drops the cache.
struct Cache {
    std::map<int, std::unique_ptr<LevelFile>> files;
    std::set<int> failed;
};
Cache& cache() {
    static Cache c;
    return c;
}

using Value = DataReader::Value;

// A design-grid point {x, y}: both members are required.
UnitPoint point(const Value& v) {
    if (!v.isObject() || !v.has("x") || !v.has("y")) {
        v.fail("needs x and y");
        return {};
    }
    // The ranges reach 400 units past the sides of the 800 by 600 map and 300 past its top and
    // bottom, so roads and scenery may lie off the map.
    return {v.num("x", -400, 1200), v.num("y", -300, 900)};
}

std::string sheetName(const Value& v) {
    if (!v.isText() || v.asText().empty()) {
        v.fail("expected a sheet name");
        return "";
    }
    return v.asText();
}

void parseTable(DataReader& r, const Value& doc, LevelFile& f) {
    const Value waves = doc.list("waves", 0, kMaxWaves);
    // The ok test keeps this message from following an earlier failure.
    if (r.ok() && waves.size() == 0) waves.fail("a level needs at least one wave");
    for (size_t w = 0; w < waves.size() && r.ok(); ++w) {
        const Value lines = waves.at(w).asList();
        // Fewer lines than roads are accepted. A failure here also ends the loops below, which
        // test r.ok() before each step.
        if (lines.size() > f.roads.size()) lines.fail("has more lines than the level has roads");
        Wave wave;
        for (size_t k = 0; k < lines.size() && r.ok(); ++k) {
            const Value entries = lines.at(k).asList(0, kMaxWaveEntries);
            WaveLine line;
            for (size_t e = 0; e < entries.size() && r.ok(); ++e) {
                const Value en = entries.at(e);
                if (!en.isList() || en.size() != 2) {
                    en.fail("expected [unit type, count]");
                    break;
                }
                line.push_back({en.at(0).asInt(0, ManDataStore::LAST_TYPE), en.at(1).asInt(0, kMaxWaveCount)});
            }
            // An empty line becomes a pause of 0 ticks, so a stored line has at least one entry.
            if (line.empty()) line.push_back({0, 0});
            wave.push_back(std::move(line));
        }
        f.waves.push_back(std::move(wave));
    }
}

// Resampling places a point at most every `spacing` along the polyline, so
// its length bounds the count: a road too long is refused before a point of
// it is made.
bool withinRoadPoints(const Value& pts, const UnitPath& ctl, double spacing) {
    double length = 0;
    for (size_t i = 1; i < ctl.size(); ++i)
        length += std::sqrt(Utils::dist2(ctl[i - 1].x, ctl[i - 1].y, ctl[i].x, ctl[i].y));
    // The 2 covers the first point and the end point that resample may append. At spacing 1 a
    // length of 4998 just passes (5000 points), while 4999 is refused.
    if (length / spacing + 2 <= kMaxRoadPoints) return true;
    pts.fail("too long: " + std::to_string(static_cast<long long>(length)) + " design units make more than " +
             std::to_string(kMaxRoadPoints) + " road points, the most a road may have");
    return false;
}

}  // namespace

UnitPath resample(const UnitPath& poly, double spacing) {
    UnitPath out;
    // Written as a negation so that a NaN spacing is refused too.
    if (!(spacing > 0) || poly.size() < 2) return out;
    // Each point lies exactly `spacing` from the one before it, measured in a
    // straight line (a walker moves between points in straight lines), so a
    // corner does not bunch the points up.
    UnitPoint c = poly.front();
    out.push_back(c);
    size_t seg = 1;
    double t0 = 0;  // how far along segment seg-1 -> seg the search resumes
    // A hit keeps seg and raises t0, so one long segment yields many points. A miss moves to the
    // next segment while c stays where it was, perhaps several segments back.
    while (seg < poly.size()) {
        const UnitPoint a = poly[seg - 1], b = poly[seg];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double A = dx * dx + dy * dy;
        // Two equal control points give a segment without length, and A is a divisor below.
        if (A <= 0) {
            ++seg;
            t0 = 0;
            continue;
        }
        // |a + t (b - a) - c| = spacing, the larger root at or past t0.
        const double fx = a.x - c.x, fy = a.y - c.y;
        const double B = 2 * (fx * dx + fy * dy);
        const double C = fx * fx + fy * fy - spacing * spacing;
        const double disc = B * B - 4 * A * C;
        double t = -1;
        // The larger root is where the segment leaves the circle of radius spacing around c. With
        // spacing 1 and a road (0,0), (1.5,0), (1.5,10), the first hit is t = 0.667, point (1,0).
        // The next root, 1.333, lies past the end, so the second segment is tried and gives t =
        // 0.0866, point (1.5, 0.866).
        if (disc >= 0) t = (-B + std::sqrt(disc)) / (2 * A);
        // The small tolerance accepts a point that rounding puts just outside the segment, such as
        // one exactly on a corner.
        if (t >= t0 - 1e-12 && t <= 1 + 1e-12) {
            c = {a.x + dx * t, a.y + dy * t};
            out.push_back(c);
            t0 = t;
            continue;
        }
        ++seg;
        t0 = 0;
    }
    const UnitPoint last = poly.back();
    // The authored end is kept even when it is nearer than spacing to the point before it, so the
    // last gap may be short. LevelCheck leaves that gap out of its spacing test.
    if (Utils::dist2(out.back().x, out.back().y, last.x, last.y) > 1e-12) out.push_back(last);
    return out;
}

bool parse(const std::string& text, const std::string& label, LevelFile& out, std::string& err) {
    err.clear();
    // The first problem stops the reading: a level half read is no level.
    DataReader r = DataReader::fromText(label, text, DataReader::Mode::FailFast);
    const Value d = r.root().asObject();
    LevelFile f;
    f.level = d.integer("level", 1, GameData::kLevels);
    f.startMoney = d.integer("startMoney", 0, 100000);
    f.monstersTotal = d.integer("monstersTotal", 1, 1000);
    f.pointSpacing = d.numOr("pointSpacing", f.pointSpacing, 0.25, 20);

    const Value posts = d.list("MPoints", 0, kMaxTowerPoints);
    for (size_t i = 0; i < posts.size() && r.ok(); ++i) f.MPoints.push_back(point(posts.at(i)));
    const Value trees = d.list("TreeArray", 0, kMaxScenery);
    for (size_t i = 0; i < trees.size() && r.ok(); ++i) {
        const Value t = trees.at(i);
        LevelTree tree;
        const UnitPoint at = point(t);
        tree.x = at.x;
        tree.y = at.y;
        tree.frame = t.integerOr("frame", tree.frame, 1, 10000);
        tree.xScale = t.numOr("xScale", 1, -100, 100);
        tree.yScale = t.numOr("yScale", 1, -100, 100);
        f.TreeArray.push_back(tree);
    }
    if (d.has("TreeSprite")) f.TreeSprite = sheetName(d.get("TreeSprite"));
    if (d.has("AnimationsArray")) {
        const Value anims = d.list("AnimationsArray", 0, kMaxAnimations);
        for (size_t i = 0; i < anims.size() && r.ok(); ++i) {
            const Value a = anims.at(i);
            LevelAnimation an;
            const UnitPoint at = point(a);
            an.x = at.x;
            an.y = at.y;
            an.name = sheetName(a.get("name"));
            an.xScale = a.numOr("xScale", 1, -100, 100);
            an.yScale = a.numOr("yScale", 1, -100, 100);
            f.AnimationsArray.push_back(an);
        }
    }
    const Value roads = d.list("roads", 0, kMaxRoads);
    if (r.ok() && roads.size() == 0) roads.fail("a level needs at least one road");
    for (size_t k = 0; k < roads.size() && r.ok(); ++k) {
        const Value pts = roads.at(k).asObject().list("points", 0, kMaxControlPoints);
        UnitPath ctl;
        for (size_t i = 0; i < pts.size() && r.ok(); ++i) ctl.push_back(point(pts.at(i)));
        // This must come before resample, whose work and memory grow with length divided by
        // spacing.
        if (!r.ok() || !withinRoadPoints(pts, ctl, f.pointSpacing)) break;
        UnitPath sampled = resample(ctl, f.pointSpacing);
        // A straight road of 40 units at spacing 1 gives 41 points and is refused.
        if (r.ok() && static_cast<int>(sampled.size()) < kMinRoadPoints)
            pts.fail("too short: " + std::to_string(sampled.size()) + " road points, at least " +
                     std::to_string(kMinRoadPoints) + " needed");
        f.controlRoads.push_back(std::move(ctl));
        f.roads.push_back(std::move(sampled));
    }
    if (r.ok()) parseTable(r, d, f);
    if (!r.ok()) {
        err = r.error();
        return false;
    }
    // out is written only here, so a failed parse leaves the caller's level untouched.
    out = std::move(f);
    return true;
}

int mapLevel(int level) { return level > GameData::kSurvivalLevelBase ? level - GameData::kSurvivalLevelBase : level; }

std::string fileName(int map) { return "data/levels/Level" + std::to_string(map) + ".json"; }

const LevelFile* get(int level) {
    const int map = mapLevel(level);
    Cache& c = cache();
    if (auto it = c.files.find(map); it != c.files.end()) return it->second.get();
    if (c.failed.count(map)) return nullptr;
    std::string text, err;
    auto f = std::make_unique<LevelFile>();
    // A number out of range is logged and remembered like a bad file, so it is reported once.
    if (map < 1 || map > GameData::kLevels) {
        err = "no level " + std::to_string(map);
    } else if (plat::readAssetText(fileName(map), text, err) && parse(text, fileName(map), *f, err) && f->level != map) {
        err = fileName(map) + ": level: names level " + std::to_string(f->level);
    }
    // err alone decides the outcome: a step that fails must leave text in it, because an empty err
    // means the level is kept.
    if (!err.empty()) {
        plat::log("LevelData: " + err);
        c.failed.insert(map);
        return nullptr;
    }
    // A set source is what makes LevelCheck::refusal check the level; with an empty one it returns
    // at once.
    f->source = fileName(map);
    return c.files.emplace(map, std::move(f)).first->second.get();
}

std::vector<std::string> validateAll() {
    std::vector<std::string> problems;
    for (int n = 1; n <= GameData::kLevels; ++n) {
        const auto path = plat::assetPath(fileName(n));
        // A missing file is passed over here, whereas LevelCheck::checkAll reports it. Neither
        // goes through the cache.
        if (!path || !std::filesystem::exists(*path)) continue;
        std::string text, err;
        LevelFile f;
        if (!plat::readAssetText(fileName(n), text, err) || !parse(text, fileName(n), f, err)) problems.push_back(err);
        else if (f.level != n) problems.push_back(fileName(n) + ": level: names level " + std::to_string(f.level));
    }
    return problems;
}

void reset() { cache() = Cache{}; }

// Clearing the failed mark keeps the two cache members disjoint. Replacing a level destroys the
// old one, so pointers get returned for it must no longer be used.
void put(int map, LevelFile file) {
    cache().failed.erase(map);
    cache().files[map] = std::make_unique<LevelFile>(std::move(file));
}

}  // namespace LevelData

namespace GameInfo {

namespace {
// Keyed by the full level id, not the map number, so a survival table does not replace the waves
// of the map it is played on.
std::map<int, WaveTable>& written() {
    static std::map<int, WaveTable> w;
    return w;
}
}  // namespace

const WaveTable* LevelEnemys(int level) {
    if (auto it = written().find(level); it != written().end()) return &it->second;
    // A survival id without a written table has no waves, although startMoney and monstersTotal
    // still fall back to its map's file.
    if (level > GameData::kSurvivalLevelBase) return nullptr;
    const LevelFile* f = LevelData::get(level);
    return f ? &f->waves : nullptr;
}

void setLevelEnemys(int level, WaveTable waves) { written()[level] = std::move(waves); }
void clearWritten() { written().clear(); }

int startMoney(int level) {
    const LevelFile* f = LevelData::get(level);
    return f ? f->startMoney : 0;
}

// The fallback of 20 equals the default in LevelFile.
int monstersTotal(int level) {
    const LevelFile* f = LevelData::get(level);
    return f ? f->monstersTotal : 20;
}

}  // namespace GameInfo
