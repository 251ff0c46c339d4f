/*
 * Builds a survival battle's table of 200 waves at random from the level's record. Each wave gets
 * a hit-point budget that is split over some of the roads and then over groups, and each group is
 * turned into a unit type and a count. Bosses, distance units or supports are then worked into the
 * finished lines, depending on the wave number. In a line, type 0 is a pause whose count is its
 * length. All draws come from the battle's one rng, so adding or reordering a draw changes
 * everything generated after it.
 */
#include "battle/FindBestUnits.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "battle/Way.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace FindBestUnits {

namespace {

// Lives only inside generate and refers to its record and rng. P is the number of roads; L is at
// least 1 because the methods divide by it.
struct Gen {
    const SurvivalSettings& r;
    int P;
    double L;
    GameEngine::Rng& rng;

    int rnd(int a, int b) { return rng.range(a, b); }

    // Budgets split over lines; a share below 0 is taken as 0.
    std::vector<double> getLineHpsArray(double total, int k) {
        std::vector<double> out;
        double sum = 0;
        for (int i = 1; i < k; ++i) {
            const double share = total / k * rnd(75, 125) / 100;
            out.push_back(share);
            sum += share;
        }
        // The last line takes what the draws left, so 300 over three lines with draws of 120 and
        // 90 leaves 90.
        out.push_back(total - sum);
        for (double& v : out) v = std::max(0.0, v);
        return out;
    }

    // Gives 13 to 18 before the first group, 6 to 11 before the second and 9 to 14 before the
    // third.
    WaveEntry pauseBefore(int j) { return {0, 3 * (j - 1) + rnd(1, 6) + 2 + (j == 1 ? 10 : 0)}; }

    static void finish(WaveLine& line) {
        // The {0, 0} placeholder keeps every line non-empty, and isEmpty recognises it by its zero
        // count.
        if (line.empty()) line.push_back({0, 0});
    }

    void addEmptyLines(Wave& lines, int k) {
        for (int j = 1; j <= P - k; ++j) {
            // The wave holds k + j - 1 lines here, so the position can be any gap, the end
            // included. After the loop there is one line per road.
            const int pos = rnd(1, k + j);
            lines.insert(lines.begin() + std::min<long>(pos - 1, static_cast<long>(lines.size())), WaveLine{{0, 0}});
        }
    }

    Wave getMelleUnits(int w) {
        const int wp = static_cast<int>(std::min<double>(w, L));
        const auto& m = r.melleEnemys;
        const double hMin = m.front().hps;
        const double hMax = m.size() >= 2 ? m[m.size() - 2].hps : m.front().hps;
        // The typical unit strength climbs from the first pool entry to the last but one, so the
        // pool's order matters. From 20 to 220 with L = 50, wave 25 gives 120.
        const double t = (hMax - hMin) / L * wp + hMin;
        const int k = rnd(1, P);
        Wave lines;
        for (double lineBudget : getLineHpsArray(getSurvivalWaveHps(r, wp), k)) {
            WaveLine line;
            const int g = rnd(2, 5);
            const auto groups = getHpsArray(g, lineBudget);
            for (int j = 1; j <= g; ++j) {
                const double G = groups[j - 1];
                if (G <= 0) continue;
                int count = 0, type = 0;
                // A group above the typical strength buys several such units: 500 at 120 each
                // gives 4. A smaller one draws its count first, up to 6, and shares its budget
                // among them.
                if (t < G) {
                    count = Utils::toInt(std::floor(G / t), 0, kMaxWaveCount);
                    type = getUnitByHps(r, t, wp);
                } else {
                    int mm = hMin > 0 ? Utils::toInt(std::floor(G / hMin)) : 1;
                    if (mm <= 0) mm = 1;
                    count = std::min(6, rnd(1, mm));
                    type = getUnitByHps(r, G / count, wp);
                }
                if (count <= 0 || type <= 0) continue;
                if (wp > 1) line.push_back(pauseBefore(j));
                line.push_back({type, count});
            }
            finish(line);
            lines.push_back(std::move(line));
        }
        addEmptyLines(lines, k);
        return lines;
    }

    Wave getFlyUnits(int w) {
        const int F = static_cast<int>(r.flyEnemys.size());
        const int k = rnd(1, P);
        Wave lines;
        for (double lineBudget : getLineHpsArray(getSurvivalWaveHps(r, w) / 3, k)) {
            WaveLine line;
            const int g = rnd(2, 4);
            const auto groups = getHpsArray(g, lineBudget);
            for (int j = 1; j <= g && F > 0; ++j) {
                // The pick moves up the list with the wave, give or take one. With F = 5, L = 50
                // and wave 29, ceil(2.9) = 3 gives entry 2 to 4.
                const int idx = std::clamp(static_cast<int>(std::ceil(F / L * w)) + rnd(-1, 1), 1, F);
                const auto& e = r.flyEnemys[idx - 1];
                const double c = e.hps > 0 ? std::ceil(groups[j - 1] / e.hps) : 0;
                if (!(c >= 1)) continue;
                line.push_back(pauseBefore(j));
                line.push_back({e.type, Utils::toInt(c, 1, kMaxWaveCount)});
            }
            finish(line);
            lines.push_back(std::move(line));
        }
        addEmptyLines(lines, k);
        return lines;
    }

    static bool isEmpty(const WaveLine& l) { return l.empty() || l.front().count == 0; }

    void addBoss(Wave& lines, int w) {
        const size_t n = static_cast<size_t>(w / 10);
        if (n < 1 || n > r.bosesArray.size() || lines.empty()) return;
        WaveLine& l = lines[rnd(1, static_cast<int>(lines.size())) - 1];
        // A boss may land on an empty road, whose placeholder must go so that it does not trail
        // behind the boss.
        if (l.size() == 1 && l.front() == WaveEntry{0, 0}) l.clear();
        l.insert(l.begin(), {{0, 8 + rnd(1, 8)}, {r.bosesArray[n - 1], 1}});
    }

    void addDistUnits(Wave& lines, int w) {
        const int D = static_cast<int>(r.distEnemys.size());
        if (D == 0) return;
        for (WaveLine& l : lines) {
            if (isEmpty(l)) continue;
            const int idx = std::clamp(static_cast<int>(std::ceil(D / L * w)) + rnd(-1, 1), 1, D);
            const int count = static_cast<int>(std::ceil(w / L * 10));
            const WaveEntry add[] = {{r.distEnemys[idx - 1], std::max(1, count)}, {0, rnd(1, 4) + 6}};
            // Goes in after the first pause and group, so the line's opening stays as it was.
            l.insert(l.begin() + std::min<long>(2, static_cast<long>(l.size())), std::begin(add), std::end(add));
        }
    }

    void addSupports(Wave& lines, int w) {
        const int Sn = static_cast<int>(r.supports.size());
        if (Sn == 0) return;
        for (WaveLine& l : lines) {
            if (isEmpty(l)) continue;
            const int idx = std::clamp(static_cast<int>(std::ceil(Sn / L * w)) + rnd(-2, 2), 1, Sn);
            const int count = static_cast<int>(std::ceil(w / L * 6));
            const WaveEntry add[] = {{0, rnd(1, 5) + 6}, {r.supports[idx - 1], std::max(1, count)}};
            // Goes in before the last pause and group, with its own pause first, so these units
            // come ahead of the line's final group.
            l.insert(l.end() - std::min<long>(2, static_cast<long>(l.size())), std::begin(add), std::end(add));
        }
    }

    // Waves 9, 19, 29 and so on fly, and the tens bring a boss. From wave 6 the other even waves
    // add distance units and the odd ones supports; earlier waves are melee only.
    Wave getUnitsForWave(int w) {
        Wave wave;
        if ((w - 9) % 10 == 0) {
            wave = getFlyUnits(w);
        } else {
            wave = getMelleUnits(w);
            if (w > 5) {
                if (w % 10 == 0) addBoss(wave, w);
                else if (w % 2 == 0) addDistUnits(wave, w);
                else addSupports(wave, w);
            }
        }
        return wave;
    }
};

}  // namespace

double getSurvivalWaveHps(const SurvivalSettings& r, int w) {
    const double b = r.SurvivalStartHps * r.SurvivalNextHpsCoeficient * w;
    return std::max(0.0, w % 10 == 0 ? b * 0.7 : b);
}

// Later groups are stronger: 600 over three gives b = 100 and the parts 100, 200 and 400. The
// divisor falls to 1 at the last group and never reaches 0.
std::vector<double> getHpsArray(int g, double total) {
    total = std::max(0.0, total);
    if (g <= 1) return {total};
    const double b = total / (2.0 * g);
    std::vector<double> out{b};
    for (int j = 2; j <= g; ++j) out.push_back(b + b * j / (g - j + 1));
    return out;
}

int getUnitByHps(const SurvivalSettings& r, double h, int w) {
    const double L = std::max(1.0, r.SurvivalLastLevelPick);
    const double wc = std::min<double>(w, L);
    if (h < 12) return 53;
    if (h > 420) return 35;
    std::vector<SurvivalMelleEnemy> c;
    for (const auto& e : r.melleEnemys)
        if (e.hps > 0.6 * h && e.hps < 1.6 * h) c.push_back(e);
    if (c.empty()) {
        // A band without a candidate: the entry of the nearest strength.
        const SurvivalMelleEnemy* best = nullptr;
        for (const auto& e : r.melleEnemys)
            if (!best || std::abs(e.hps - h) < std::abs(best->hps - h)) best = &e;
        return best ? best->type : UnitType::SHIELDLING;
    }
    // Sorted by dps so that later waves lean to the harder hitters. The stable sort keeps the
    // record's order among equals, so equal draws give equal picks.
    std::stable_sort(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.dps < b.dps; });
    const int n = static_cast<int>(c.size());
    auto& rng = GameEngine::current().rng;
    // With six candidates halfway to L this is 3 plus -3 to 1, so 0 to 4, clamped to 1 to 4.
    int idx = static_cast<int>(std::ceil(wc / L * n)) + rng.range(-3, 1);
    idx = std::clamp(idx, 1, n);
    return c[idx - 1].type;
}

WaveTable generate(const SurvivalSettings& r, int paths) {
    WaveTable out;
    // The melee code reads the pool's front and draws from 1 to the road count, so neither may be
    // empty. The caller gets an empty table.
    if (r.melleEnemys.empty() || paths < 1) {
        plat::log("FindBestUnits: the survival record has no melee pool or the map no road");
        return out;
    }
    Gen g{r, paths, std::max(1.0, r.SurvivalLastLevelPick), GameEngine::current().rng};
    for (int w = 1; w <= 200; ++w) out.push_back(g.getUnitsForWave(w));
    return out;
}

WaveTable getLevelEnemys() {
    const GameData& gd = GameData::get();
    return generate(gd.getSurvivalData(gd.CurrentLevel), Way::getLinesCount(gd.CurrentLevel));
}

}  // namespace FindBestUnits
