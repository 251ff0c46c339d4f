#include "battle/LevelCheck.h"

#include "battle/GameScenario.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "combat/ManData.h"
#include "combat/Tower.h"
#include "core/GameData.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace LevelCheck {

namespace {

// Posts whose tap circles (45 screen units) would overlap can't be told apart.
constexpr double kPostGap = 2 * 45 / 1.28;
// A post on the road would stand in the walkers' way.
constexpr double kPostToRoad = 30;
// A scripted unit or post fights what walks by only within this reach.
constexpr double kNearRoad = 150;
// The incoming-wave icon, 100 screen units square, is centred on a road's
// first point: that point keeps half of it (in the design grid) from every
// edge of the 800 by 600 map.
constexpr double kIconHalf = 50 / 1.28;
// Fixed places of the level scripts that must stand near a road and off the
// tower points (design grid).
struct Fixed {
    int level;
    double x, y;
    const char* what;
};
const Fixed kFixed[] = {
    {4, 174, 292, "statue"},
    {5, 538, 308, "scripted post"}, {5, 395, 324, "scripted post"}, {5, 467, 257, "scripted post"},
    {6, 294, 340, "scripted post"}, {6, 320, 168, "scripted unit 57"},
    {13, 386, 96, "scripted unit 14"}, {13, 358, 124, "scripted unit 10"}, {13, 436, 101, "scripted unit 10"},
    {13, 303, 92, "scripted unit 10"}, {13, 407, 343, "scripted post"},
    {14, 372, 269, "scripted unit 22"}, {14, 486, 286, "scripted unit 22"}, {14, 404, 374, "scripted unit 22"},
    {14, 446, 403, "scripted post"},
};
// Level 23's gate and the height its roads keep over their last points.
constexpr double kGate23X = 791, kGate23Y = 61, kGateReach = 60, kGateAboveY = 250;
constexpr int kGateLastPoints = 48;

std::string num(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

double nearestRoad(const LevelFile& f, double x, double y) {
    double best = 1e18;
    for (const UnitPath& r : f.roads)
        for (const UnitPoint& p : r) best = std::min(best, Utils::dist2(x, y, p.x, p.y));
    return std::sqrt(best);
}

}  // namespace

int roadsOf(int map) {
    if (map == 1 || map == 2) return 1;
    if (map == 3 || map == 5) return 2;
    if (map == 23) return 8;
    if (map == 24 || map == 26 || map == 29) return 5;
    if (map == 22 || map == 25 || map == 27 || map == 28) return 6;
    return map >= 4 && map <= 21 ? 4 : 0;
}

int releaseSteps(const Wave& wave) {
    int slots = 0;
    for (const WaveLine& line : wave) {
        int s = 0;
        for (const WaveEntry& e : line) s += e.count;
        slots = std::max(slots, s);
    }
    return slots * 25;
}

std::vector<std::string> check(const LevelFile& f, const std::string& label) {
    std::vector<std::string> out;
    auto problem = [&](const std::string& field, const std::string& what) { out.push_back(label + ": " + field + ": " + what); };
    const int n = f.level;
    const int want = roadsOf(n);
    if (static_cast<int>(f.roads.size()) != want)
        problem("roads", "has " + std::to_string(f.roads.size()) + " roads, the level needs " + std::to_string(want));

    for (size_t k = 0; k < f.roads.size(); ++k) {
        const UnitPath& r = f.roads[k];
        const std::string rp = "roads[" + std::to_string(k) + "]";
        const int pts = static_cast<int>(r.size());
        // Points read by number: 1, 2, 10, 15, 16, 25 and n-20, n-15, n-14,
        // n-2, each with the exit ones after the entry ones.
        const int least = (n == 1 && k == 0) ? 81 : 46;
        if (pts < least) problem(rp, std::to_string(pts) + " points, at least " + std::to_string(least) + " needed");
        if (pts > 0 && (r[0].x < kIconHalf || r[0].x > 800 - kIconHalf || r[0].y < kIconHalf || r[0].y > 600 - kIconHalf))
            problem(rp + ".points[0]", "(" + num(r[0].x) + ", " + num(r[0].y) +
                                           ") puts the road's wave icon partly off the screen");
        for (int i = 1; i + 1 < pts; ++i) {
            const double d = std::sqrt(Utils::dist2(r[i - 1].x, r[i - 1].y, r[i].x, r[i].y));
            if (std::abs(d - f.pointSpacing) > 1e-6 * std::max(1.0, f.pointSpacing)) {
                problem(rp + ".points", "uneven spacing at point " + std::to_string(i + 1) + " (" + num(d) + ")");
                break;
            }
        }
    }

    const int roads = static_cast<int>(f.roads.size());
    std::map<int, bool> known;  // a record is looked up once, however often a table names it
    auto hasRecord = [&known](int type) {
        auto it = known.find(type);
        if (it == known.end()) it = known.emplace(type, type <= ManDataStore::LAST_TYPE && ManDataStore::exists(type)).first;
        return it->second;
    };
    for (size_t w = 0; w < f.waves.size(); ++w) {
        if (static_cast<int>(f.waves[w].size()) > roads) problem("waves[" + std::to_string(w) + "]", "more lines than roads");
        bool anyUnit = false;
        for (size_t k = 0; k < f.waves[w].size(); ++k)
            for (size_t e = 0; e < f.waves[w][k].size(); ++e) {
                const WaveEntry& en = f.waves[w][k][e];
                if (en.type > 0 && en.count > 0) anyUnit = true;
                if (en.type > 0 && !hasRecord(en.type))
                    problem("waves[" + std::to_string(w) + "][" + std::to_string(k) + "][" + std::to_string(e) + "]",
                            "unit type " + std::to_string(en.type) + " has no record");
            }
        if (!anyUnit) problem("waves[" + std::to_string(w) + "]", "releases no unit");
    }

    const int waves = static_cast<int>(f.waves.size());
    if (n == 1 && waves < 3) problem("waves", "level 1 needs at least 3 waves (the hero comes with wave 3)");
    if (n == 2 && waves < 5) problem("waves", "level 2 needs at least 5 waves (a help page opens at wave 5)");
    const int lastOutlasts = n == 4 ? 315 : (n == 16 || n == 20) ? 450 : 0;
    if (lastOutlasts && waves > 0 && releaseSteps(f.waves.back()) < lastOutlasts)
        problem("waves", "the last wave releases for " + std::to_string(releaseSteps(f.waves.back())) +
                             " steps; the level's script needs " + std::to_string(lastOutlasts));
    if (n == 23) {
        int intoGate = 0;
        for (size_t k = 0; k < f.roads.size(); ++k) {
            const UnitPath& r = f.roads[k];
            const bool passes = std::any_of(r.begin(), r.end(), [](const UnitPoint& p) {
                return Utils::dist2(p.x, p.y, kGate23X, kGate23Y) <= kGateReach * kGateReach;
            });
            if (!passes) continue;
            ++intoGate;
            const size_t from = r.size() > kGateLastPoints ? r.size() - kGateLastPoints : 0;
            for (size_t i = from; i < r.size(); ++i)
                if (r[i].y >= kGateAboveY) {
                    problem("roads[" + std::to_string(k) + "]", "runs into the gate but its point " + std::to_string(i + 1) +
                                                                   " lies below y " + num(kGateAboveY));
                    break;
                }
        }
        if (intoGate == 0) problem("roads", "no road passes the top-right gate");
    }
    for (const Fixed& fx : kFixed) {
        if (fx.level != n) continue;
        const std::string at = std::string(fx.what) + " at (" + num(fx.x) + ", " + num(fx.y) + ")";
        const double road = nearestRoad(f, fx.x, fx.y);
        if (road > kNearRoad) problem("roads", at + " is farther than " + num(kNearRoad) + " from every road");
        // Posts and the statue stand beside the road, like the tower points.
        if (std::string(fx.what).rfind("scripted unit", 0) != 0 && road < kPostToRoad)
            problem("roads", at + " stands on a road");
        for (size_t i = 0; i < f.MPoints.size(); ++i)
            if (Utils::dist2(fx.x, fx.y, f.MPoints[i].x, f.MPoints[i].y) < kPostGap * kPostGap)
                problem("MPoints[" + std::to_string(i) + "]", "too close to the " + at);
    }
    // Level 1 shows its tap-here hint on the sixth post.
    if (n == 1 && f.MPoints.size() < 6) problem("MPoints", "level 1 needs six tower points");

    for (size_t i = 0; i < f.MPoints.size(); ++i) {
        const UnitPoint& p = f.MPoints[i];
        const std::string mp = "MPoints[" + std::to_string(i) + "]";
        for (size_t j = i + 1; j < f.MPoints.size(); ++j)
            if (Utils::dist2(p.x, p.y, f.MPoints[j].x, f.MPoints[j].y) < kPostGap * kPostGap)
                problem(mp, "too close to MPoints[" + std::to_string(j) + "]");
        if (nearestRoad(f, p.x, p.y) < kPostToRoad) problem(mp, "stands on a road");
    }
    // What the level's script needs of its map joins these lines.
    for (auto& p : GameScenario::validateLevel(f.level, f, label)) out.push_back(std::move(p));
    return out;
}

std::string refusal(const LevelFile& f) {
    if (f.source.empty()) return "";
    const auto problems = check(f, f.source);
    if (problems.empty()) return "";
    return problems.front() + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "");
}

std::string unusableType(const WaveTable& waves) {
    std::set<int> seen;
    for (const Wave& wave : waves)
        for (const auto& line : wave)
            for (const WaveEntry& e : line)
                if (e.type > 0 && seen.insert(e.type).second && !ManDataStore::readable(e.type))
                    return "unit type " + std::to_string(e.type) + " has no record the battle can use (" +
                           ManDataStore::recordPath(e.type) + ")";
    return "";
}

std::vector<std::string> checkAll() {
    std::vector<std::string> out;
    for (int n = 1; n <= GameData::kLevels; ++n) {
        const std::string label = LevelData::fileName(n);
        std::string text, err;
        LevelFile f;
        if (!plat::readAssetText(label, text, err) || !LevelData::parse(text, label, f, err)) {
            out.push_back(err);
            continue;
        }
        for (auto& p : check(f, label)) out.push_back(std::move(p));
    }
    // The tower menu's stat card shows a range word for every type it puts in
    // two columns (all but the melee defenders), and the healers' reads "none".
    std::set<int> shown;
    for (size_t k = 0; k < Tower::startMansArray.size(); ++k) {
        const int type = static_cast<int>(k) + 1;
        std::vector<int> todo(Tower::startMansArray[k].begin(), Tower::startMansArray[k].end());
        while (!todo.empty()) {
            const int t = todo.back();
            todo.pop_back();
            if (t <= 0 || !shown.insert(t).second) continue;
            for (int g : Tower::gradesOf(type, type == 3 && t > 80 ? t - 80 : t)) todo.push_back(g);
        }
    }
    const std::set<int> melee = {1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 84, 85, 86, 87, 88, 89};
    for (int t : shown) {
        // A broken record is reported on its own line; its stand-in has no reach to judge.
        if (melee.count(t) || (t >= 22 && t <= 24) || !ManDataStore::exists(t) || !ManDataStore::readable(t)) continue;
        const auto& d = ManDataStore::get(t).attackDistanceArray;
        if (d.size() < 2 || d[1] < 100)
            out.push_back(ManDataStore::recordPath(t) + ": attackDistanceArray[2]: a two-column stat card needs a reach of 100 or more");
    }
    return out;
}

}  // namespace LevelCheck
