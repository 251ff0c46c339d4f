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

#include "app/AppScreens.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/DataCheck.h"
#include "core/StartUp.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace {

constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: thornvale [--save-dir DIR] [--seed S]\n"
    "       thornvale --headless --frames N [--input FILE] [--screenshot FILE.png] [--seed S] [--save-dir DIR]\n"
    "       thornvale --validate-data";

struct Options {
    bool headless = false;
    bool validate = false;
    long long frames = -1;
    std::string input, screenshot, saveDir;
    bool haveSeed = false;
    unsigned long long seed = 0;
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
        } else if (a == "--help" || a == "-h") {
            return "help";
        } else {
            return "unknown argument '" + a + "'";
        }
    }
    if (o.validate && (o.headless || o.frames >= 0 || !o.input.empty() || !o.screenshot.empty()))
        return "--validate-data takes no other flags";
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
