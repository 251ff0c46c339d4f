// The cost of one game step on a crowded level-1 battle with the full display
// tree: 100, 400 and 1000 live units of every family (melee, ranged, flying,
// healers, casters, summoners, on both sides), 50 projectiles in flight, and
// auras and burning, poison and slow acting. The crowd is topped up every 25
// steps outside the timed part, so the figure is the step of a steady crowd.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "battle/GameEngine.h"
#include "battle/HelpShowIcon.h"
#include "battle/LevelData.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace {

struct Kind {
    int type;
    int team;
    bool bot;
};
// Enemies walk the roads (bots); defenders stand beside them (free units).
constexpr std::array kKinds = {
    Kind{48, TEAM_ENEMY, true},   // melee
    Kind{1, TEAM_PLAYER, false},  // melee defender
    Kind{43, TEAM_ENEMY, true},   // ranged
    Kind{10, TEAM_PLAYER, false}, // archer
    Kind{29, TEAM_ENEMY, true},   // flying
    Kind{41, TEAM_ENEMY, true},   // flying bomber
    Kind{22, TEAM_PLAYER, false}, // healer
    Kind{23, TEAM_PLAYER, false}, // healer with the red aura
    Kind{24, TEAM_PLAYER, false}, // healer with the spike aura
    Kind{38, TEAM_ENEMY, true},   // enemy healer
    Kind{37, TEAM_ENEMY, true},   // drummer aura
    Kind{19, TEAM_PLAYER, false}, // caster, homing bolts
    Kind{25, TEAM_PLAYER, false}, // caster, chains
    Kind{45, TEAM_ENEMY, true},   // enemy caster
    Kind{16, TEAM_PLAYER, false}, // splash thrower
    Kind{27, TEAM_PLAYER, false}, // summoner
    Kind{33, TEAM_ENEMY, true},   // summoner
    Kind{31, TEAM_ENEMY, true},   // egg layer
    Kind{53, TEAM_ENEMY, true},   // melee
    Kind{47, TEAM_ENEMY, true},   // flying archer
};

class Crowd {
public:
    explicit Crowd(size_t target) : target_(target) {}

    void topUp() {
        auto& b = GameEngine::current();
        const LevelFile* level = LevelData::get(1);
        b.monstersLeft = 1000000;  // nobody's exit ends the bench
        size_t live = 0;
        for (const auto& u : b.manArray)
            if (u && !u->isDead) ++live;
        for (; live < target_; ++live) {
            const Kind& k = kKinds[next_++ % kKinds.size()];
            const UnitPath& road = level->roads[next_ % level->roads.size()];
            const double at = 5 + static_cast<double>((next_ * 37) % (road.size() > 10 ? road.size() - 10 : 1));
            GameEngine::createMan(road, k.type, at, k.team, k.bot);
        }
        const auto& men = b.manArray;
        for (size_t i = b.fireballsArray.size(); i < 50 && !men.empty(); ++i) {
            const auto& from = men[(next_ * 7 + i) % men.size()];
            const auto& to = men[(next_ * 13 + i * 3) % men.size()];
            if (!from || !to) continue;
            if (i % 2)
                GameEngine::fireBallFall(from->x, from->y, to->x, to->y, 30, 10, 1, 40, nullptr, 3, from->team);
            else
                GameEngine::createRocket(10, 20, from->x, from->y, 1, to, 0, 0, 0, 0, from->team);
        }
        // Burning, poison and slow on a few spots of the crowd.
        for (int i = 0; i < 3 && !men.empty(); ++i) {
            const auto& u = men[(next_ * 11 + static_cast<size_t>(i) * 17) % men.size()];
            if (!u) continue;
            GameEngine::setFire(u->x, u->y, 40, 1, true, TEAM_PLAYER);
            GameEngine::setPoison(u->x, u->y, 40, 1, true, TEAM_PLAYER);
            GameEngine::setSlow(u->x, u->y, 40, 2, 90, true, TEAM_ENEMY);
        }
        ++next_;
    }

private:
    size_t target_;
    size_t next_ = 0;
};

// What the crowd holds at one step, summed over the measured steps: the
// figures must show a crowd of the size asked for, all its families and
// its effects, or the timing measures a thinner battle than it says.
struct CrowdCensus {
    double live = 0, listed = 0, shots = 0, kinds = 0, burning = 0, poisoned = 0, slowed = 0, auras = 0;
    long samples = 0, paused = 0;
    void take() {
        const auto& b = GameEngine::current();
        paused += b.isPause;
        std::array<bool, 256> seen{};
        int nKinds = 0;
        for (const auto& u : b.manArray) {
            if (!u) continue;
            ++listed;
            if (u->isDead) continue;
            ++live;
            if (u->type >= 0 && u->type < 256 && !seen[static_cast<size_t>(u->type)]) {
                seen[static_cast<size_t>(u->type)] = true;
                ++nKinds;
            }
            burning += u->isFire;
            poisoned += u->isPoisoned;
            slowed += u->isSlowed;
            auras += u->isSpike || u->isAngry;
        }
        kinds += nKinds;
        shots += static_cast<double>(b.fireballsArray.size());
        ++samples;
    }
    void report(benchmark::State& state) const {
        if (paused > 0) state.SkipWithError("the battle was paused during the measurement");
        const double n = static_cast<double>(std::max(1L, samples));
        state.counters["live"] = live / n;
        state.counters["listed"] = listed / n;
        state.counters["kinds"] = kinds / n;
        state.counters["shots"] = shots / n;
        state.counters["burning"] = burning / n;
        state.counters["poisoned"] = poisoned / n;
        state.counters["slowed"] = slowed / n;
        state.counters["auras"] = auras / n;
    }
};

void endBattle() {
    GameEngine::remove();
    GameTimersManager::reset();
    EffectsEngine::reset();
    plat::shutdown();
}

// Level 1 started headless with the crowd's size topped up and 50 steps of
// fighting behind it; false (and the bench skipped) when it can't start.
bool startCrowdedBattle(benchmark::State& state, Crowd& crowd) {
    plat::RunConfig rc;
    rc.headless = true;
    std::string err;
    if (!plat::init(rc, err)) {
        state.SkipWithError(err.c_str());
        return false;
    }
    plat::setAssetRoot(TV_ASSET_DIR);
    Config::setSeed(42);
    GameData::get().reset();
    GameData::get().CurrentLevel = 1;
    // Every help page counts as seen: a page pauses the battle, and a paused
    // battle's units skip their steps, which would time an idle crowd.
    GameData::get().HelpShowerArray = HelpShowIcon::idsAskedFor();
    GameEngine::showMenu(plat::stage(), [](const std::string&, const std::string&) {});
    if (!GameEngine::active() || !LevelData::get(1)) {
        state.SkipWithError("level 1 did not start");
        plat::shutdown();
        return false;
    }
    GameEngine::current().generationPause = true;  // the crowd is ours alone
    if (GameEngine::current().isPause) {
        state.SkipWithError("the battle started paused");
        endBattle();
        return false;
    }
    crowd.topUp();
    for (int i = 0; i < 50; ++i) GameEngine::doGameStep();  // into the fight
    return true;
}

void BM_GameStep(benchmark::State& state) {
    Crowd crowd(static_cast<size_t>(state.range(0)));
    if (!startCrowdedBattle(state, crowd)) return;
    long steps = 0;
    double logicSecs = 0;
    CrowdCensus census;
    for (auto _ : state) {
        if (steps % 25 == 0) {
            state.PauseTiming();
            crowd.topUp();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        GameEngine::doGameStep();
        logicSecs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++steps;
        state.PauseTiming();
        census.take();
        state.ResumeTiming();
    }
    census.report(state);
    // The same columns as the frame's (a table needs them in every row).
    state.counters["drawMs"] = 0;
    state.counters["stepsMs"] = logicSecs * 1e3 / static_cast<double>(std::max(1L, steps));
    endBattle();
}

// One display frame at fast-forward: the runtime's frame (timers, the
// battle's three steps, transitions, display-clock sprites) and the software
// draw of the whole battle into the 1024 by 768 surface a screenshot uses.
void BM_FastForwardFrame(benchmark::State& state) {
    Crowd crowd(static_cast<size_t>(state.range(0)));
    if (!startCrowdedBattle(state, crowd)) return;
    GameEngine::setSpeed(3);
    if (!plat::drawOffscreen()) {
        state.SkipWithError("no software renderer");
        endBattle();
        return;
    }
    // Three seconds of frames first: a picture is read from its file the
    // first time it is drawn, and the figure is the frame of a running
    // battle, not the one-off reading of an effect's first sight.
    for (int i = 0; i < 90; ++i) {
        if (i % 8 == 0) crowd.topUp();
        plat::runFrames(1);
        plat::drawOffscreen();
    }
    long frames = 0;
    double drawSecs = 0, logicSecs = 0;  // the two halves of the frame
    CrowdCensus census;
    for (auto _ : state) {
        if (frames % 8 == 0) {
            state.PauseTiming();
            crowd.topUp();
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        plat::runFrames(1);
        const auto t1 = std::chrono::steady_clock::now();
        plat::drawOffscreen();
        drawSecs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        logicSecs += std::chrono::duration<double>(t1 - t0).count();
        ++frames;
        state.PauseTiming();
        census.take();
        state.ResumeTiming();
    }
    census.report(state);
    state.counters["drawMs"] = drawSecs * 1e3 / static_cast<double>(std::max(1L, frames));
    state.counters["stepsMs"] = logicSecs * 1e3 / static_cast<double>(std::max(1L, frames));
    endBattle();
}

}  // namespace

BENCHMARK(BM_GameStep)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastForwardFrame)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
