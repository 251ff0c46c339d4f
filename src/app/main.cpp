// Thornvale Defense: the desktop program and its command line.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "battle/HelpShowIcon.h"
#include "app/AppScreens.h"
#include "app/BattleLaunch.h"
#include "battle/GameEngine.h"
#include "battle/LevelCheck.h"
#include "battle/PlayerActions.h"
#include "battle/ReferencePolicy.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "core/DataCheck.h"
#include "menus/ProgressData.h"
#include "core/StartUp.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace {

constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: thornvale [--save-dir DIR] [--seed S]\n"
    "       thornvale --headless --frames N [--input FILE] [--screenshot FILE.png] [--seed S] [--save-dir DIR]\n"
    "                 [--battle LEVEL [--mode 1|2|3]]\n"
    "       thornvale --validate-data\n"
    "       thornvale --simulate LEVEL [--mode 1|2|3] [--strategy none|reference] [--seed S]";

struct Options {
    bool headless = false;
    bool validate = false;
    long long frames = -1;
    std::string input, screenshot, saveDir;
    bool haveSeed = false;
    unsigned long long seed = 0;
    int simulate = 0;  // level, 0 when not simulating
    int battle = 0;    // headless: the battle shown in place of the start screen
    int mode = 1;
    std::string strategy = "none";
};

int fail(const std::string& msg) {
    std::cerr << "thornvale: " << msg << "\n";
    return kUsageError;
}

// Every value of an unsigned 64-bit number, and nothing past it.
bool parseUnsigned(const std::string& s, unsigned long long& out) {
    if (s.empty() || s.size() > 20) return false;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (v > (ULLONG_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// An argument quoted back to the terminal: no control byte reaches it.
std::string quoteArg(const std::string& s) { return "'" + plat::printable(s) + "'"; }

// Answers an error text, empty on success.
std::string parseArgs(int argc, char** argv, Options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto value = [&](size_t& i, const std::string& flag, std::string& out) -> std::string {
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty())
            return flag + " needs a value";
        out = args[++i];
        return "";
    };
    auto levelValue = [&](size_t& i, const std::string& flag, int& out) -> std::string {
        std::string v;
        if (std::string err = value(i, flag, v); !err.empty()) return err;
        unsigned long long n = 0;
        if (!parseUnsigned(v, n) || n < 1 || (n > 29 && (n < 101 || n > 129)))
            return flag + " wants a level 1..29 or a survival id 101..129, got " + quoteArg(v);
        out = static_cast<int>(n);
        return "";
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v, err;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--validate-data") {
            o.validate = true;
        } else if (a == "--frames") {
            if (!(err = value(i, a, v)).empty()) return err;
            unsigned long long n = 0;
            if (!parseUnsigned(v, n) || n == 0 || n > 100000000ULL)
                return "--frames wants a whole number from 1, got " + quoteArg(v);
            o.frames = static_cast<long long>(n);
        } else if (a == "--input") {
            if (!(err = value(i, a, o.input)).empty()) return err;
        } else if (a == "--screenshot") {
            if (!(err = value(i, a, o.screenshot)).empty()) return err;
            if (o.screenshot.size() < 5 || o.screenshot.substr(o.screenshot.size() - 4) != ".png")
                return "--screenshot wants a file name ending in .png, got " + quoteArg(o.screenshot);
        } else if (a == "--seed") {
            if (!(err = value(i, a, v)).empty()) return err;
            if (!parseUnsigned(v, o.seed))
                return "--seed wants a whole number 0.." + std::to_string(ULLONG_MAX) + ", got " + quoteArg(v);
            o.haveSeed = true;
        } else if (a == "--save-dir") {
            if (!(err = value(i, a, o.saveDir)).empty()) return err;
        } else if (a == "--simulate") {
            if (!(err = levelValue(i, a, o.simulate)).empty()) return err;
        } else if (a == "--battle") {
            if (!(err = levelValue(i, a, o.battle)).empty()) return err;
        } else if (a == "--mode") {
            if (!(err = value(i, a, v)).empty()) return err;
            if (v != "1" && v != "2" && v != "3") return "--mode wants 1, 2 or 3, got " + quoteArg(v);
            o.mode = v[0] - '0';
        } else if (a == "--strategy") {
            if (!(err = value(i, a, o.strategy)).empty()) return err;
            if (o.strategy != "none" && o.strategy != "reference")
                return "--strategy wants none or reference, got " + quoteArg(o.strategy);
        } else if (a == "--help" || a == "-h") {
            return "help";
        } else {
            return "unknown argument " + quoteArg(a);
        }
    }
    if (o.validate && (o.headless || o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--validate-data takes no other flags";
    if (o.simulate && (o.headless || o.validate || o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--simulate takes only --mode, --strategy, --seed and --save-dir";
    if (o.battle && !o.headless) return "--battle needs --headless";
    if (!o.simulate && o.strategy != "none") return "--strategy needs --simulate";
    if (!o.simulate && !o.battle && o.mode != 1) return "--mode needs --simulate or --battle";
    if (o.simulate && o.haveSeed && o.seed == 0) return "--simulate wants a seed from 1 (0 would mean the clock)";
    if (o.headless && o.frames < 0) return "--headless needs --frames N";
    if (!o.headless && (o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--frames, --input and --screenshot need --headless";
    return "";
}

std::string exeDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().string();
}

// One battle without a window, as fast as it runs: no defence at all
// ("none", the waves come by their countdown) or the reference player. One
// JSON line of its result, whether the battle was won or lost.
int simulate(const Options& o) {
    plat::RunConfig rc;
    rc.headless = true;
    std::string err;
    if (!plat::init(rc, err)) return fail(err);
    bool left = false;
    const bool started = BattleLaunch::startUnwatched(o.simulate, o.mode, left);
    if (!started) {
        plat::shutdown();
        return fail("level " + std::to_string(o.simulate) + " can't be played (see the log)");
    }
    const bool reference = o.strategy == "reference";
    ReferencePolicy::Policy policy;
    if (reference) policy.start();
    // No player: the first wave comes at once, even under a help page that
    // the level opens with (a player's call would wait for it to close).
    else GameEngine::startNextWave();
    const int livesStart = GameEngine::current().monstersTotal;
    const int waves = GameEngine::current().waveCount;
    // Far beyond any level's length; a battle that runs into it counts as lost.
    constexpr long long kStepLimit = 3000000;
    size_t peakUnits = 0;
    std::uint64_t hash = 0;
    // Frames, not only steps, are capped: a battle held paused for good (a
    // page nobody can close) must end the run, not hang it.
    long long frames = 0;
    while (!left && GameEngine::current().stepCount < kStepLimit && ++frames < 2 * kStepLimit) {
        if (reference) policy.act();
        else if (GameEngine::current().isPause && !GameEngine::current().endHandled &&
                 !(ReferencePolicy::hooks().closeHelpPage && ReferencePolicy::hooks().closeHelpPage()))
            PlayerActions::SetPause{false}.execute();
        // A whole platform frame: the help pages grow and shrink on the
        // display clock, so the battle's own frame alone would never close one.
        plat::runFrames(1);
        if (!GameEngine::active()) break;
        peakUnits = std::max(peakUnits, GameEngine::current().manArray.size());
        // The hash of the last step before the battlefield is cleared.
        if (!GameEngine::current().manArray.empty() || !GameEngine::current().endHandled) hash = GameEngine::stateHash();
    }
    const GameEngine::Outcome r = GameEngine::outcome();
    std::cout << "{\"level\": " << o.simulate << ", \"mode\": " << o.mode << ", \"strategy\": \"" << o.strategy
              << "\", \"seed\": " << o.seed << ", \"won\": " << (left && r.won ? "true" : "false")
              << ", \"lives\": " << r.lives << ", \"livesStart\": " << livesStart << ", \"wave\": " << r.wave
              << ", \"waves\": " << waves << ", \"steps\": " << r.steps << ", \"money\": " << r.money
              << ", \"peakUnits\": " << peakUnits << ", \"stateHash\": \"" << std::hex << hash << std::dec
              << "\"}\n";
    GameEngine::remove();
    plat::shutdown();
    return 0;
}


// A folder for the save file: made when missing, and usable. Every file
// system call answers through ec, so a folder the system refuses (no
// access, a name too long, a loop of links) is one line, not an abort.
std::string useSaveDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::error_code made = ec;
    const bool isDir = std::filesystem::is_directory(dir, ec);
    if (!isDir) {
        const std::error_code& why = made ? made : ec;
        return "cannot use save folder " + quoteArg(dir) + (why ? ": " + why.message() : ": not a folder");
    }
    const std::string probe = dir + "/.";
    if (::access(probe.c_str(), R_OK | W_OK | X_OK) != 0)
        return "cannot use save folder " + quoteArg(dir) + ": " + std::strerror(errno);
    return "";
}

// Takes the save folder for this game; answers the line to stop on when
// another copy has it. A folder that cannot be locked at all (a file system
// without locks) is logged and played on: refusing to start would be worse.
std::string ownSaveDir() {
    std::string why;
    switch (plat::storage::lockDocumentsDir(why)) {
        case plat::storage::LockStatus::Held: return "";
        case plat::storage::LockStatus::Busy:
            return "the save folder " + quoteArg(plat::storage::documentsDir()) +
                   " is in use by another copy of the game; close it first";
        case plat::storage::LockStatus::Failed: break;
    }
    plat::log("storage: cannot lock the save folder (" + why + "); another copy could write over this one's saves");
    return "";
}

int run(int argc, char** argv) {
    Options o;
    std::string err = parseArgs(argc, argv, o);
    if (err == "help") {
        std::cout << kUsage << "\n";
        return 0;
    }
    if (!err.empty()) return fail(err + " (try --help)");

    const std::string assets = exeDir() + "/assets";
    std::error_code ec;
    if (!std::filesystem::is_directory(assets + "/data", ec))
        return fail("game data not found in " + assets + "; build the tv_assets target");
    plat::setAssetRoot(assets);

    if (o.validate) {
        std::vector<std::string> problems;
        DataCheck::validateAll(problems);
        for (auto& p : ManDataStore::validateAll()) problems.push_back(std::move(p));
        // Reads and checks every level file, the parse included.
        for (auto& p : LevelCheck::checkAll()) problems.push_back(std::move(p));
        for (auto& p : HelpShowIcon::validateTexts()) problems.push_back(std::move(p));
        if (std::string why; !ProgressData::validateData(why)) problems.push_back(why);
        for (const auto& p : problems) std::cerr << "thornvale: " << p << "\n";
        if (!problems.empty()) return 1;
        std::cout << "data ok\n";
        return 0;
    }

    // A simulation keeps everything in memory, so its save folder is named
    // but never made: making it would already be a write.
    if (!o.saveDir.empty()) {
        if (!o.simulate)
            if (std::string why = useSaveDir(o.saveDir); !why.empty()) return fail(why);
        plat::storage::setDocumentsDir(o.saveDir);
    }
    if (o.simulate) {
        // Same arguments, same line: a simulation never seeds from the clock.
        Options so = o;
        if (!so.haveSeed) so.seed = 1;
        Config::setSeed(so.seed);
        return simulate(so);
    }
    if (o.haveSeed) Config::setSeed(o.seed);

    plat::RunConfig rc;
    rc.headless = o.headless;
    rc.frames = o.frames;
    rc.screenshotPath = o.screenshot;
    if (!o.input.empty()) {
        // The storage reader never blocks on a FIFO or a device.
        auto file = plat::storage::readFile(o.input);
        if (file.status != plat::storage::ReadStatus::Ok)
            return fail("cannot read input file " + quoteArg(o.input) + ": " +
                        (file.status == plat::storage::ReadStatus::Missing ? "missing" : file.reason));
        std::string perr;
        auto script = plat::parseInputScript(file.data, perr);
        if (!script) return fail(plat::printable(o.input) + ": " + perr);
        rc.script = std::move(*script);
    }
    // Before the save folder is read or written, the log file included: a
    // second copy on the same folder would write over the first's progress.
    if (std::string why = ownSaveDir(); !why.empty()) return fail(why);
    if (!o.headless) plat::setLogFile(plat::storage::documentsDir() + "/thornvale.log");

    if (!plat::init(rc, err)) return fail(err);
    AppScreens::install();
    StartUp::start();
    if (o.battle) {
        BattleLaunch::openOnceStarted(o.battle, o.mode);
    }
    const int status = plat::run();
    // The audio device mixes on its own thread until it is closed; closing it
    // here, before the statics go, keeps that thread off freed memory.
    plat::shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing should throw this far; if something does, one line, not an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "thornvale: " << plat::printable(e.what(), 200) << "\n";
    } catch (...) {
        std::cerr << "thornvale: stopped by an unexpected error\n";
    }
    return 1;
}
