// The cost of one game step with 100, 400 and 1000 live units walking the
// roads of a crowded level, with the full display tree.
#include <benchmark/benchmark.h>

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "platform/Runtime.h"

namespace {

void BM_GameStep(benchmark::State& state) {
    plat::RunConfig rc;
    rc.headless = true;
    std::string err;
    if (!plat::init(rc, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    plat::setAssetRoot(TV_ASSET_DIR);
    Config::setSeed(42);
    ManData& m = ManDataStore::mutableRecord(40);
    m.type = 40;
    m.maxHp = 100;
    m.speed = 0.5;
    GameData::get().CurrentLevel = 1;
    GameEngine::showMenu(plat::stage(), [](const std::string&, const std::string&) {});
    const LevelFile* level = LevelData::get(1);
    const auto n = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < n; ++i) {
        const UnitPath& road = level->roads[i % level->roads.size()];
        GameEngine::createMan(road, 40, 2 + static_cast<double>(i % 600), i % 4 ? TEAM_ENEMY : TEAM_PLAYER, true);
    }
    for (auto _ : state) {
        GameEngine::doGameStep();
        benchmark::DoNotOptimize(GameEngine::current().manArray.data());
    }
    state.counters["units"] = static_cast<double>(GameEngine::current().manArray.size());
    GameEngine::remove();
    GameTimersManager::reset();
    plat::shutdown();
}

}  // namespace

BENCHMARK(BM_GameStep)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
