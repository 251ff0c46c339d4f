// tv_artcompose: paints the game's art from an installed art package over
// the placeholders the generators wrote, at build time.
//
//   tv_artcompose --source ROOT --tables DIR --data DIR --out ASSETS --domain NAME [--jobs N] [--quiet]
//       ROOT the package root, DIR the mapping tables (data/art), --data the
//       repository's data/, ASSETS the build's asset folder after the
//       placeholders are written. NAME is units, scene, interface or sounds.
//
// Descriptors are never touched: each composed atlas keeps the size and
// frame rectangles of the placeholder it replaces, and a sheet whose
// sources are missing keeps its placeholder. One summary line at the end.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Compose.h"

namespace {

int usage(const std::string& why) {
    std::cerr << "tv_artcompose: " << why << "\n"
              << "usage: tv_artcompose --source ROOT --tables DIR --data DIR --out ASSETS --domain "
                 "units|scene|interface|sounds [--jobs N] [--quiet]\n";
    return 2;
}

bool parseJobs(const std::string& s, int& v) {
    try {
        size_t used = 0;
        const long long x = std::stoll(s, &used);
        if (used != s.size() || x < 1 || x > 256) return false;
        v = static_cast<int>(x);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    art::Options opt;
    opt.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string domain;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return !v.empty();
        };
        std::string v;
        if (a == "--source" || a == "--tables" || a == "--data" || a == "--out") {
            if (!value(v)) return usage(a + " needs a folder");
            (a == "--source" ? opt.source : a == "--tables" ? opt.tables : a == "--data" ? opt.data : opt.out) = v;
        } else if (a == "--domain") {
            if (!value(domain)) return usage("--domain needs a name");
        } else if (a == "--jobs") {
            if (!value(v) || !parseJobs(v, opt.jobs)) return usage("--jobs needs a number from 1 to 256");
        } else if (a == "--quiet") {
            opt.quiet = true;
        } else {
            return usage("unknown argument " + a);
        }
    }
    if (opt.source.empty() || opt.tables.empty() || opt.data.empty() || opt.out.empty())
        return usage("--source, --tables, --data and --out are all required");

    int (*steps[2])(art::Context&) = {nullptr, nullptr};
    if (domain == "units") {
        steps[0] = art::composeUnits;
        steps[1] = art::composeEffects;
    } else if (domain == "scene") {
        steps[0] = art::composeScene;
    } else if (domain == "interface") {
        steps[0] = art::composeInterface;
    } else if (domain == "sounds") {
        steps[0] = art::composeSounds;
    } else {
        return usage(domain.empty() ? "--domain is required" : "unknown domain " + domain);
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(opt.source, ec)) {
        std::printf("tv_artcompose %s: no art package at %s; every placeholder kept\n", domain.c_str(),
                    opt.source.string().c_str());
        return 0;
    }
    if (!std::filesystem::is_directory(opt.out, ec)) {
        std::cerr << "tv_artcompose: " << opt.out.string() << ": no asset folder\n";
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    art::Context ctx(opt);
    int rc = 0;
    for (auto step : steps)
        if (step && step(ctx) != 0) rc = 1;
    if (ctx.failures() > 0) rc = 1;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("tv_artcompose %s: %d composed, %d kept, %d failed in %.1f s\n", domain.c_str(), ctx.composedCount(),
                ctx.keptCount(), ctx.failures(), secs);
    if (!opt.quiet)
        for (const auto& k : ctx.keptReasons()) std::printf("  kept %s\n", k.c_str());
    return rc;
}
