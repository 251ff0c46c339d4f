#include "core/Config.h"

#include <algorithm>
#include <cmath>

namespace Config {

const char* const kAppName = "Thornvale Defense";
const char* const kPackageId = "com.thornvale.defense";
const char* const kDesktopStoreAppId = "0";
const char* const kVersion = "1.0.58";
const char* const kMode = "release";

namespace {
unsigned long long g_seed = 0;

// Constant data, there before any code runs, so evaluate() may be called
// at any time, from another module's static initialisation too.
struct Bucket {
    double below;  // condition r < below; the last bucket takes the rest
    double base;
    const char* suffix;  // nullptr: no suffix
    double suffixScale;
};

constexpr Bucket kBuckets[] = {
    {0.59, 0.5625, "@640r", 0.1},
    {0.66, 0.625, "@625", 0.1},
    {0.75, 0.66, "@640", 0.1},
    {INFINITY, 0.75, nullptr, 0},
};

// Evaluated on first use, so no other module's static initialisation can
// read it before it is set.
EngineConfig& currentSlot() {
    static EngineConfig c = evaluate(desktopDevice());
    return c;
}
}  // namespace

EngineConfig evaluate(const DeviceInfo& d) {
    EngineConfig c;
    c.isSimulator = d.simulator;
    c.isWin = d.platformName == "Win" && !d.simulator;
    c.isAndroid = d.platformName == "Android";

    // A device that reports no size gets the 4:3 values rather than a
    // division by zero.
    const bool sized = d.pixelWidth > 0 && d.pixelHeight > 0;
    const double r = sized ? d.pixelWidth / d.pixelHeight : 0.75;

    int idx = 0;
    while (idx < 3 && !(r < kBuckets[idx].below)) ++idx;
    c.bucket = idx + 1;
    if (kBuckets[idx].suffix) c.imageSuffix = {{kBuckets[idx].suffix, kBuckets[idx].suffixScale}};

    const double k = sized ? (d.pixelHeight / 1024.0) / (d.pixelWidth / 768.0) : 1.0;
    // Below the bucket's base the formula would go negative and push
    // left-edge elements off the screen.
    c.dXHeWe = std::max(0.0, 256.0 * (k + 1.0) * (r - kBuckets[idx].base));

    const bool large = d.pixelWidth > 1024 || d.pixelHeight > 1024;
    const bool iPad = d.model == "iPad";
    const bool apple = d.model == "iPhone" || iPad;
    if (iPad && large) {
        c.contentWidth = 768;
        c.imageSuffix = {};
        c.dXHeWe = 0;
    } else if (apple && large) {
        c.contentWidth = 768;
        c.imageSuffix = {{"@640r", 0.83}};
        c.dXHeWe = 0;
    } else if (apple) {
        c.contentWidth = 768;
        c.imageSuffix = {{"@640", 0.21}};
        c.dXHeWe = 0;
    } else {
        c.contentWidth = 766;
    }
    c.contentHeight = 1024;

    if (c.isWin) {
        c.contentWidth = 768;
        c.contentHeight = 1024;
        c.imageSuffix = {};
        c.dXHeWe = 0;
    }
    return c;
}

DeviceInfo desktopDevice() {
    DeviceInfo d;
    d.platformName = "Win";
    d.model = "Desktop";
    d.pixelWidth = 768;
    d.pixelHeight = 1024;
    return d;
}

const EngineConfig& current() { return currentSlot(); }
void setCurrent(const EngineConfig& c) { currentSlot() = c; }
unsigned long long seed() { return g_seed; }
void setSeed(unsigned long long s) { g_seed = s; }

}  // namespace Config
