// tv_soak_run FRAMES LEVEL MODE SEED SAVE_DIR INPUT: one battle of the soak.
// The program as `thornvale --headless --frames FRAMES --battle LEVEL --mode
// MODE --seed SEED --save-dir SAVE_DIR --input INPUT` runs it, with a watch
// on the battle: one that is neither paused, nor ended, nor waiting for its
// first call, and whose state stands still for kStillFrames frames while
// the frames run, is a hang. It is reported on stderr as a line starting
// "hang:" and the run exits with status 3.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>

#include "app/AppScreens.h"
#include "app/BattleLaunch.h"
#include "battle/GameEngine.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "core/StartUp.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"
#include "platform/System.h"

namespace {

// 40 seconds of a normal-speed battle. A live battle changes its state every
// step: its units move or fight, a wave comes out, or the countdown to the
// next one runs.
constexpr long long kStillFrames = 1200;

struct Watch {
    const GameEngine::Battle* battle = nullptr;
    long long lastStep = 0;
    std::tuple<std::uint64_t, int, int, int, bool> last{};
    long long still = 0;
    bool hung = false;

    void frame() {
        if (!GameEngine::active()) {
            battle = nullptr;
            return;
        }
        const GameEngine::Battle& b = GameEngine::current();
        const bool waitingForFirstCall = !b.isWaveGoTime && b.currentWave == GameData::StartWave;
        const bool another = &b != battle || b.stepCount < lastStep;
        lastStep = b.stepCount;
        if (another || b.isPause || b.endHandled || b.isGameOwer || waitingForFirstCall) {
            battle = &b;
            still = 0;
            return;
        }
        const auto now = std::make_tuple(GameEngine::stateHash(), b.waveStartTimer, b.generateTimer, b.currentWave,
                                         b.isWaveGoTime);
        if (now != last) {
            last = now;
            still = 0;
            return;
        }
        if (++still < kStillFrames || hung) return;
        hung = true;
        std::cerr << "hang: the battle of level " << b.level << " stood still for " << still
                  << " frames, unpaused and not ended (wave " << b.currentWave << ", step " << b.stepCount
                  << ", " << b.manArray.size() << " units)\n";
        plat::sys::requestExit();
    }
};

int fail(const std::string& why) {
    std::cerr << "tv_soak_run: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) return fail("usage: tv_soak_run FRAMES LEVEL MODE SEED SAVE_DIR INPUT");
    const long long frames = std::atoll(argv[1]);
    const int level = std::atoi(argv[2]), mode = std::atoi(argv[3]);
    const unsigned long long seed = std::strtoull(argv[4], nullptr, 10);
    if (frames < 1 || level < 1 || mode < 1 || mode > 3 || seed == 0) return fail("bad FRAMES, LEVEL, MODE or SEED");
    plat::setAssetRoot(TV_ASSET_DIR);
    plat::storage::setDocumentsDir(argv[5]);
    Config::setSeed(seed);

    plat::RunConfig rc;
    rc.headless = true;
    rc.frames = frames;
    auto file = plat::storage::readFile(argv[6]);
    if (file.status != plat::storage::ReadStatus::Ok) return fail(std::string("cannot read ") + argv[6]);
    std::string err;
    auto script = plat::parseInputScript(file.data, err);
    if (!script) return fail(err);
    rc.script = std::move(*script);
    if (!plat::init(rc, err)) return fail(err);

    Watch watch;
    plat::addFrameListener([&watch] { watch.frame(); });
    AppScreens::install();
    StartUp::start();
    BattleLaunch::openOnceStarted(level, mode);
    const int rcode = plat::run();
    return watch.hung ? 3 : rcode;
}
