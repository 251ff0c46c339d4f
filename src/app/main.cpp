// Thornvale Defense: the desktop program and its command line.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "app/AppScreens.h"
#include "battle/GameEngine.h"
#include "battle/PanelHooks.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "core/DataCheck.h"
#include "core/StartUp.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace {

constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: thornvale [--save-dir DIR] [--seed S]\n"
    "       thornvale --headless --frames N [--input FILE] [--screenshot FILE.png] [--seed S] [--save-dir DIR]\n"
    "       thornvale --validate-data\n"
    "       thornvale --simulate LEVEL [--mode 1|2|3] [--strategy none] [--seed S]";

struct Options {
    bool headless = false;
    bool validate = false;
    long long frames = -1;
    std::string input, screenshot, saveDir;
    bool haveSeed = false;
    unsigned long long seed = 0;
    int simulate = 0;  // level, 0 when not simulating
    int mode = 1;
    std::string strategy = "none";
};

int fail(const std::string& msg) {
    std::cerr << "thornvale: " << msg << "\n";
    return kUsageError;
}

bool parseUnsigned(const std::string& s, unsigned long long& out) {
    if (s.empty() || s.size() > 19) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoull(s);
    return true;
}

// Answers an error text, empty on success.
std::string parseArgs(int argc, char** argv, Options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto value = [&](size_t& i, const std::string& flag, std::string& out) -> std::string {
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty())
            return flag + " needs a value";
        out = args[++i];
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
            if (!parseUnsigned(v, n) || n == 0 || n > 100000000ULL) return "--frames wants a whole number from 1, got '" + v + "'";
            o.frames = static_cast<long long>(n);
        } else if (a == "--input") {
            if (!(err = value(i, a, o.input)).empty()) return err;
        } else if (a == "--screenshot") {
            if (!(err = value(i, a, o.screenshot)).empty()) return err;
            if (o.screenshot.size() < 5 || o.screenshot.substr(o.screenshot.size() - 4) != ".png")
                return "--screenshot wants a file name ending in .png, got '" + o.screenshot + "'";
        } else if (a == "--seed") {
            if (!(err = value(i, a, v)).empty()) return err;
            if (!parseUnsigned(v, o.seed)) return "--seed wants a whole number, got '" + v + "'";
            o.haveSeed = true;
        } else if (a == "--save-dir") {
            if (!(err = value(i, a, o.saveDir)).empty()) return err;
        } else if (a == "--simulate") {
            if (!(err = value(i, a, v)).empty()) return err;
            unsigned long long n = 0;
            if (!parseUnsigned(v, n) || n < 1 || (n > 29 && (n < 101 || n > 129)))
                return "--simulate wants a level 1..29 or a survival id 101..129, got '" + v + "'";
            o.simulate = static_cast<int>(n);
        } else if (a == "--mode") {
            if (!(err = value(i, a, v)).empty()) return err;
            if (v != "1" && v != "2" && v != "3") return "--mode wants 1, 2 or 3, got '" + v + "'";
            o.mode = v[0] - '0';
        } else if (a == "--strategy") {
            if (!(err = value(i, a, o.strategy)).empty()) return err;
            if (o.strategy != "none" && o.strategy != "reference")
                return "--strategy wants none or reference, got '" + o.strategy + "'";
            if (o.strategy == "reference") return "--strategy reference is not available yet";
        } else if (a == "--help" || a == "-h") {
            return "help";
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    if (o.validate && (o.headless || o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--validate-data takes no other flags";
    if (o.simulate && (o.headless || o.validate || o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--simulate takes only --mode, --strategy, --seed and --save-dir";
    if (!o.simulate && (o.mode != 1 || o.strategy != "none")) return "--mode and --strategy need --simulate";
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

// One battle without a window, as fast as it runs; no defence is built, the
// waves come by their countdown. One JSON line of its result.
int simulate(const Options& o) {
    plat::RunConfig rc;
    rc.headless = true;
    std::string err;
    if (!plat::init(rc, err)) return fail(err);
    GameData& gd = GameData::get();
    gd.CurrentLevel = o.simulate;
    gd.gameMode = o.mode;
    bool left = false;
    PanelHooks::Panels p;
    auto leave = [&](const PanelHooks::Answer& a) {
        left = true;
        a("quit");
    };
    p.win = [&](const plat::GroupPtr&, int, int, const PanelHooks::Answer& a) { leave(a); };
    p.lose = p.survival = p.pause = [&](const plat::GroupPtr&, const PanelHooks::Answer& a) { leave(a); };
    PanelHooks::install(p);
    GameEngine::showMenu(plat::stage(), [](const std::string&, const std::string&) {});
    if (!GameEngine::active() || GameEngine::current().isPause) {
        plat::shutdown();
        return fail("level " + std::to_string(o.simulate) + " can't be played (see the log)");
    }
    GameEngine::startNextWave();
    constexpr long long kStepLimit = 2000000;
    while (!left && GameEngine::current().stepCount < kStepLimit) GameEngine::eventEnterFrame();
    const GameEngine::Outcome r = GameEngine::outcome();
    std::cout << "{\"level\": " << o.simulate << ", \"mode\": " << o.mode << ", \"finished\": "
              << (left ? "true" : "false") << ", \"won\": " << (r.won ? "true" : "false") << ", \"lives\": " << r.lives
              << ", \"money\": " << r.money << ", \"waves\": " << r.wave << ", \"steps\": " << r.steps << "}\n";
    GameEngine::remove();
    plat::shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string err = parseArgs(argc, argv, o);
    if (err == "help") {
        std::cout << kUsage << "\n";
        return 0;
    }
    if (!err.empty()) return fail(err + " (try --help)");

    const std::string assets = exeDir() + "/assets";
    if (!std::filesystem::is_directory(assets + "/data"))
        return fail("game data not found in " + assets + "; build the tv_assets target");
    plat::setAssetRoot(assets);

    if (o.validate) {
        std::vector<std::string> problems;
        DataCheck::validateAll(problems);
        for (auto& p : ManDataStore::validateAll()) problems.push_back(std::move(p));
        for (auto& p : HelpShowIcon::validateTexts()) problems.push_back(std::move(p));
        for (auto& p : GameScenario::validateAllLevels()) problems.push_back(std::move(p));
        for (const auto& p : problems) std::cerr << "thornvale: " << p << "\n";
        if (!problems.empty()) return 1;
        std::cout << "data ok\n";
        return 0;
    }

    if (!o.saveDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.saveDir, ec);
        if (!std::filesystem::is_directory(o.saveDir)) return fail("cannot use save folder '" + o.saveDir + "'");
        plat::storage::setDocumentsDir(o.saveDir);
    }
    if (o.haveSeed) Config::setSeed(o.seed);
    if (o.simulate) return simulate(o);

    plat::RunConfig rc;
    rc.headless = o.headless;
    rc.frames = o.frames;
    rc.screenshotPath = o.screenshot;
    if (!o.input.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(o.input, ec)) return fail("input file '" + o.input + "' is not a file");
        std::ifstream in(o.input);
        if (!in) return fail("cannot read input file '" + o.input + "'");
        std::stringstream ss;
        ss << in.rdbuf();
        if (in.bad()) return fail("cannot read input file '" + o.input + "'");
        std::string perr;
        auto script = plat::parseInputScript(ss.str(), perr);
        if (!script) return fail(o.input + ": " + perr);
        rc.script = std::move(*script);
    }
    if (!o.headless) plat::setLogFile(plat::storage::documentsDir() + "/thornvale.log");

    if (!plat::init(rc, err)) return fail(err);
    AppScreens::install();
    StartUp::start();
    return plat::run();
}
