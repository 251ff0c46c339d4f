#include "battle/LevelData.h"

#include <cmath>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "core/DataReader.h"
#include "core/GameData.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace LevelData {

namespace {

using nlohmann::json;

struct Cache {
    std::map<int, std::unique_ptr<LevelFile>> files;
    std::set<int> failed;
};
Cache& cache() {
    static Cache c;
    return c;
}

// Field-path errors: "data/levels/Level3.json: roads[1].points[4].x: expected a number".
struct Reader {
    const std::string& label;
    std::string& err;
    bool fail(const std::string& path, const std::string& what) {
        if (err.empty()) err = label + ": " + path + ": " + what;
        return false;
    }
    bool num(const json& j, const std::string& path, double& out, double lo = -1e9, double hi = 1e9) {
        if (!j.is_number()) return fail(path, "expected a number");
        out = j.get<double>();
        if (!std::isfinite(out) || out < lo || out > hi) return fail(path, "out of range");
        return true;
    }
    bool integer(const json& j, const std::string& path, int& out, int lo, int hi) {
        if (!j.is_number_integer()) return fail(path, "expected a whole number");
        const long long v = j.get<long long>();
        if (v < lo || v > hi) return fail(path, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<int>(v);
        return true;
    }
    bool point(const json& j, const std::string& path, UnitPoint& p) {
        if (!j.is_object()) return fail(path, "expected {x, y}");
        if (!j.contains("x") || !j.contains("y")) return fail(path, "needs x and y");
        return num(j["x"], path + ".x", p.x, -400, 1200) && num(j["y"], path + ".y", p.y, -300, 900);
    }
    bool array(const json& j, const std::string& path) {
        if (!j.is_array()) return fail(path, "expected a list");
        return true;
    }
    double optNum(const json& j, const char* key, const std::string& path, double def, bool& ok) {
        double v = def;
        if (j.contains(key)) ok = ok && num(j[key], path + "." + key, v, -100, 100);
        return v;
    }
};

bool parseTable(Reader& r, const json& doc, LevelFile& f) {
    const json& waves = doc["waves"];
    if (!r.array(waves, "waves")) return false;
    if (waves.empty()) return r.fail("waves", "a level needs at least one wave");
    const size_t roads = f.roads.size();
    for (size_t w = 0; w < waves.size(); ++w) {
        const std::string wp = "waves[" + std::to_string(w) + "]";
        if (!r.array(waves[w], wp)) return false;
        if (waves[w].size() > roads) return r.fail(wp, "has more lines than the level has roads");
        Wave wave;
        for (size_t k = 0; k < waves[w].size(); ++k) {
            const std::string lp = wp + "[" + std::to_string(k) + "]";
            if (!r.array(waves[w][k], lp)) return false;
            WaveLine line;
            for (size_t e = 0; e < waves[w][k].size(); ++e) {
                const json& en = waves[w][k][e];
                const std::string ep = lp + "[" + std::to_string(e) + "]";
                if (!en.is_array() || en.size() != 2) return r.fail(ep, "expected [unit type, count]");
                WaveEntry we;
                if (!r.integer(en[0], ep + "[0]", we.type, 0, 1000) || !r.integer(en[1], ep + "[1]", we.count, 0, 1000))
                    return false;
                line.push_back(we);
            }
            if (line.empty()) line.push_back({0, 0});
            wave.push_back(std::move(line));
        }
        f.waves.push_back(std::move(wave));
    }
    return true;
}

}  // namespace

UnitPath resample(const UnitPath& poly, double spacing) {
    UnitPath out;
    if (!(spacing > 0) || poly.size() < 2) return out;
    // Each point lies exactly `spacing` from the one before it, measured in a
    // straight line (a walker moves between points in straight lines), so a
    // corner does not bunch the points up.
    UnitPoint c = poly.front();
    out.push_back(c);
    size_t seg = 1;
    double t0 = 0;  // how far along segment seg-1 -> seg the search resumes
    while (seg < poly.size()) {
        const UnitPoint a = poly[seg - 1], b = poly[seg];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double A = dx * dx + dy * dy;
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
        if (disc >= 0) t = (-B + std::sqrt(disc)) / (2 * A);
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
    if (Utils::dist2(out.back().x, out.back().y, last.x, last.y) > 1e-12) out.push_back(last);
    return out;
}

bool parse(const std::string& text, const std::string& label, LevelFile& out, std::string& err) {
    err.clear();
    std::string why;
    auto doc = DataReader::parse(text, why);
    Reader r{label, err};
    if (!doc) return r.fail("(file)", why);
    if (!doc->is_object()) return r.fail("(file)", "expected an object");
    const json& d = *doc;
    LevelFile f;
    for (const char* key : {"level", "startMoney", "monstersTotal", "MPoints", "TreeArray", "roads", "waves"})
        if (!d.contains(key)) return r.fail(key, "missing");
    if (!r.integer(d["level"], "level", f.level, 1, GameData::kLevels)) return false;
    if (!r.integer(d["startMoney"], "startMoney", f.startMoney, 0, 100000)) return false;
    if (!r.integer(d["monstersTotal"], "monstersTotal", f.monstersTotal, 1, 1000)) return false;
    if (d.contains("pointSpacing") && !r.num(d["pointSpacing"], "pointSpacing", f.pointSpacing, 0.25, 20)) return false;

    if (!r.array(d["MPoints"], "MPoints")) return false;
    for (size_t i = 0; i < d["MPoints"].size(); ++i) {
        UnitPoint p;
        if (!r.point(d["MPoints"][i], "MPoints[" + std::to_string(i) + "]", p)) return false;
        f.MPoints.push_back(p);
    }
    if (!r.array(d["TreeArray"], "TreeArray")) return false;
    for (size_t i = 0; i < d["TreeArray"].size(); ++i) {
        const json& t = d["TreeArray"][i];
        const std::string p = "TreeArray[" + std::to_string(i) + "]";
        LevelTree tree;
        UnitPoint at;
        if (!r.point(t, p, at)) return false;
        tree.x = at.x;
        tree.y = at.y;
        if (t.contains("frame") && !r.integer(t["frame"], p + ".frame", tree.frame, 1, 10000)) return false;
        bool ok = true;
        tree.xScale = r.optNum(t, "xScale", p, 1, ok);
        tree.yScale = r.optNum(t, "yScale", p, 1, ok);
        if (!ok) return false;
        f.TreeArray.push_back(tree);
    }
    if (d.contains("TreeSprite")) {
        if (!d["TreeSprite"].is_string() || d["TreeSprite"].get<std::string>().empty())
            return r.fail("TreeSprite", "expected a sheet name");
        f.TreeSprite = d["TreeSprite"].get<std::string>();
    }
    if (d.contains("AnimationsArray")) {
        if (!r.array(d["AnimationsArray"], "AnimationsArray")) return false;
        for (size_t i = 0; i < d["AnimationsArray"].size(); ++i) {
            const json& a = d["AnimationsArray"][i];
            const std::string p = "AnimationsArray[" + std::to_string(i) + "]";
            LevelAnimation an;
            UnitPoint at;
            if (!r.point(a, p, at)) return false;
            an.x = at.x;
            an.y = at.y;
            if (!a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty())
                return r.fail(p + ".name", "expected a sheet name");
            an.name = a["name"].get<std::string>();
            bool ok = true;
            an.xScale = r.optNum(a, "xScale", p, 1, ok);
            an.yScale = r.optNum(a, "yScale", p, 1, ok);
            if (!ok) return false;
            f.AnimationsArray.push_back(an);
        }
    }
    if (!r.array(d["roads"], "roads")) return false;
    if (d["roads"].empty()) return r.fail("roads", "a level needs at least one road");
    for (size_t k = 0; k < d["roads"].size(); ++k) {
        const std::string rp = "roads[" + std::to_string(k) + "]";
        const json& road = d["roads"][k];
        if (!road.is_object() || !road.contains("points")) return r.fail(rp, "expected {points}");
        if (!r.array(road["points"], rp + ".points")) return false;
        UnitPath ctl;
        for (size_t i = 0; i < road["points"].size(); ++i) {
            UnitPoint p;
            if (!r.point(road["points"][i], rp + ".points[" + std::to_string(i) + "]", p)) return false;
            ctl.push_back(p);
        }
        UnitPath pts = resample(ctl, f.pointSpacing);
        if (static_cast<int>(pts.size()) < kMinRoadPoints)
            return r.fail(rp + ".points", "too short: " + std::to_string(pts.size()) + " road points, at least " +
                                              std::to_string(kMinRoadPoints) + " needed");
        f.controlRoads.push_back(std::move(ctl));
        f.roads.push_back(std::move(pts));
    }
    if (!parseTable(r, d, f)) return false;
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
    if (map < 1 || map > GameData::kLevels) {
        err = "no level " + std::to_string(map);
    } else if (plat::readAssetText(fileName(map), text, err) && parse(text, fileName(map), *f, err) && f->level != map) {
        err = fileName(map) + ": level: names level " + std::to_string(f->level);
    }
    if (!err.empty()) {
        plat::log("LevelData: " + err);
        c.failed.insert(map);
        return nullptr;
    }
    return c.files.emplace(map, std::move(f)).first->second.get();
}

std::vector<std::string> validateAll() {
    std::vector<std::string> problems;
    for (int n = 1; n <= GameData::kLevels; ++n) {
        const auto path = plat::assetPath(fileName(n));
        if (!path || !std::filesystem::exists(*path)) continue;
        std::string text, err;
        LevelFile f;
        if (!plat::readAssetText(fileName(n), text, err) || !parse(text, fileName(n), f, err)) problems.push_back(err);
        else if (f.level != n) problems.push_back(fileName(n) + ": level: names level " + std::to_string(f.level));
    }
    return problems;
}

void reset() { cache() = Cache{}; }

void put(int map, LevelFile file) {
    cache().failed.erase(map);
    cache().files[map] = std::make_unique<LevelFile>(std::move(file));
}

}  // namespace LevelData

namespace GameInfo {

namespace {
std::map<int, WaveTable>& written() {
    static std::map<int, WaveTable> w;
    return w;
}
}  // namespace

const WaveTable* LevelEnemys(int level) {
    if (auto it = written().find(level); it != written().end()) return &it->second;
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

int monstersTotal(int level) {
    const LevelFile* f = LevelData::get(level);
    return f ? f->monstersTotal : 20;
}

}  // namespace GameInfo
