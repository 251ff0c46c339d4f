// tv_survival_run MAP SAVE_DIR [WAVES [SEED]]: a survival map played headless
// by the reference player, as `thornvale --simulate` plays it, until its
// WAVES-th wave (50 by default) has come out in full, on SEED (1 by default). The reference player is beaten
// long before that, so the run keeps its lives topped up through the battle
// itself: the figure is the rate of the deep waves, which no real player's
// battle would otherwise reach. Timed from outside; prints one JSON line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/BattleLaunch.h"
#include "battle/GameEngine.h"
#include "battle/ReferencePolicy.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace {

constexpr int kLives = 1000000;
// Far beyond 50 waves; a run that reaches it is reported as stuck.
constexpr long long kFrameLimit = 3000000;

int fail(const std::string& why) {
    std::cerr << "tv_survival_run: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) return fail("usage: tv_survival_run MAP SAVE_DIR [WAVES [SEED]]");
    const int map = std::atoi(argv[1]);
    const int waves = argc >= 4 ? std::atoi(argv[3]) : 50;
    const long long seed = argc == 5 ? std::atoll(argv[4]) : 1;
    if (map <= GameData::kSurvivalLevelBase || waves < 1) return fail("MAP must be a survival map, WAVES from 1");
    if (seed < 1) return fail("SEED must be a whole number from 1");
    plat::setAssetRoot(TV_ASSET_DIR);
    plat::storage::setDocumentsDir(argv[2]);
    Config::setSeed(static_cast<unsigned long long>(seed));
    plat::RunConfig rc;
    rc.headless = true;
    std::string err;
    if (!plat::init(rc, err)) return fail(err);

    bool left = false;
    const bool started = BattleLaunch::startUnwatched(map, 1, left);
    if (!started || !GameEngine::current().isSurvival) return fail("map " + std::to_string(map) + " did not start");

    ReferencePolicy::Policy policy;
    policy.start();
    size_t peakUnits = 0;
    long long frames = 0;
    while (!left && GameEngine::active() && GameEngine::current().currentWave <= waves && ++frames < kFrameLimit) {
        GameEngine::current().monstersLeft = kLives;
        policy.act();
        plat::runFrames(1);
        if (GameEngine::active()) peakUnits = std::max(peakUnits, GameEngine::current().manArray.size());
    }
    const bool active = GameEngine::active();
    const int wave = active ? std::min(GameEngine::current().currentWave - 1, waves) : 0;
    const long long steps = active ? GameEngine::current().stepCount : 0;
    const std::uint64_t hash = GameEngine::stateHash();
    std::cout << "{\"level\": " << map << ", \"wave\": " << wave << ", \"steps\": " << steps
              << ", \"peakUnits\": " << peakUnits << ", \"ended\": " << (left || !active ? "true" : "false") << ", \"stateHash\": \"" << std::hex << hash
              << std::dec << "\"}\n";
    if (active) GameEngine::remove();
    plat::shutdown();
    return wave == waves ? 0 : fail("the battle ended or stalled at wave " + std::to_string(wave));
}
