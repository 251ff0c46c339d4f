// tv_soak_run FRAMES LEVEL MODE SEED SAVE_DIR INPUT: one battle of the soak.
// The program as `thornvale --headless --frames FRAMES --battle LEVEL --mode
// MODE --seed SEED --save-dir SAVE_DIR --input INPUT` runs it, with a watch
// on the battle: one that is neither paused, nor ended, nor waiting for its
// first call, and whose state stands still for kStillFrames frames while
// the frames run, is a hang. It is reported on stderr as a line starting
// "hang:" and the run exits with status 3.
//
// Beside the input's taps, a random player acts through the player's
// actions every few frames, with arguments drawn from its own generator
// (seeded by SEED, never the battle's): posts, slots, unit types, points,
// heroes and magics, good and bad alike. Every action must keep its
// contract: its query changes nothing and agrees with its execute, a
// refused execute changes nothing, and a post's action that is done takes
// exactly its cost. A broken contract is reported as a line starting
// "action:" and the run exits with status 4.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "app/AppScreens.h"
#include "app/BattleLaunch.h"
#include "battle/GameEngine.h"
#include "battle/PlayerActions.h"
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

// The random player: one action every kActEvery frames of a battle.
constexpr long long kActEvery = 7;

struct RandomPlayer {
    std::mt19937_64 gen;
    long long frames = 0, done = 0, refused = 0;
    std::map<std::string, long long> reasons;  // refusals by their reason
    bool broken = false;

    explicit RandomPlayer(unsigned long long seed) : gen(seed ^ 0x5eed'ac71'0e5ull) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    double coord(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }

    // A post of the battle, now and then none.
    TowerPtr post(const GameEngine::Battle& b) {
        if (b.towerArray.empty() || pick(0, 19) == 0) return nullptr;
        return b.towerArray[static_cast<size_t>(pick(0, static_cast<int>(b.towerArray.size()) - 1))];
    }
    // A point on the field, or under a unit (where the aimed actions bite).
    UnitPoint point(const GameEngine::Battle& b) {
        if (!b.manArray.empty() && pick(0, 1) == 0) {
            const GameUnitPtr& u = b.manArray[static_cast<size_t>(pick(0, static_cast<int>(b.manArray.size()) - 1))];
            if (u) return u->heart();
        }
        return {coord(-50, 1074), coord(-50, 818)};
    }
    int unitType() {
        static const int kOffered[] = {1, 10, 19, 77, 29, 81, 84, 87};
        return pick(0, 2) == 0 ? pick(0, 140) : kOffered[pick(0, 7)];
    }

    void frame() {
        if (broken || !GameEngine::active() || ++frames % kActEvery != 0) return;
        const GameEngine::Battle& b = GameEngine::current();
        // A paused battle refuses everything but a resume; one try in ten
        // keeps that refusal under watch.
        if (b.isPause && pick(0, 9) != 0) return;
        const UnitPoint p = point(b);
        switch (pick(0, 19)) {
            case 0: case 1: case 2: case 3:
                check(PlayerActions::Hire{post(b), pick(0, 4), unitType()}, "hire", true);
                break;
            case 4: case 5: case 6:
                check(PlayerActions::Upgrade{post(b), pick(0, 4), pick(0, 3) == 0 ? pick(0, 90) : unitType() + 1},
                      "upgrade", true);
                break;
            case 7: check(PlayerActions::Sell{post(b)}, "sell", true); break;
            case 8: case 9: check(PlayerActions::Rally{post(b), p.x, p.y}, "rally", false); break;
            case 10: case 11: check(PlayerActions::OrderHero{pick(0, 3), p.x, p.y}, "hero order", false); break;
            case 12: case 13: case 14: check(PlayerActions::CastMagic{pick(0, 50), p.x, p.y}, "cast", false); break;
            case 15: case 16: check(PlayerActions::CallWave{}, "call wave", false); break;
            case 17: case 18: check(PlayerActions::SetSpeed{pick(0, 2) == 0 ? 2 : 1 + 2 * pick(0, 1)}, "speed", false); break;
            default:
                // A pause holds the battle under its panel until the taps resume it.
                if (pick(0, 4) == 0) check(PlayerActions::SetPause{true}, "pause", false);
                break;
        }
    }

    template <class Action>
    void check(const Action& a, const char* name, bool takesMoney) {
        const GameEngine::Battle& b = GameEngine::current();
        const std::uint64_t hash = GameEngine::stateHash();
        const int money = b.money;
        const PlayerActions::Result asked = a.query();
        if (GameEngine::stateHash() != hash || b.money != money) return breach(name, "its query changed the battle");
        const PlayerActions::Result r = a.execute();
        if (r.error != asked.error)
            return breach(name, "query said \"" + asked.error + "\", execute \"" + r.error + "\"");
        if (!r.ok()) {
            ++refused;
            ++reasons[r.error];
            if (GameEngine::active() && (GameEngine::stateHash() != hash || GameEngine::current().money != money))
                breach(name, "refused (" + r.error + ") yet changed the battle");
            return;
        }
        ++done;
        if (takesMoney && GameEngine::active() && GameEngine::current().money != money - r.cost)
            breach(name, "took " + std::to_string(money - GameEngine::current().money) + " for a cost of " +
                             std::to_string(r.cost));
    }

    void breach(const char* name, const std::string& what) {
        if (broken) return;
        broken = true;
        std::cerr << "action: " << name << " at frame " << frames << ": " << what << "\n";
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
    RandomPlayer player(seed);
    plat::addFrameListener([&watch, &player] {
        watch.frame();
        player.frame();
    });
    AppScreens::install();
    StartUp::start();
    BattleLaunch::openOnceStarted(level, mode);
    const int rcode = plat::run();
    std::cout << "actions: " << player.done << " done, " << player.refused << " refused";
    for (const auto& [why, n] : player.reasons) std::cout << "; " << why << " " << n;
    std::cout << "\n";
    if (watch.hung) return 3;
    return player.broken ? 4 : rcode;
}
