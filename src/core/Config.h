// The engine configuration, evaluated once before any other module: the
// content area, the image-suffix table and the process-wide platform flags.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Config {

struct DeviceInfo {
    std::string platformName;  // "Win", "Android", "iPhone OS", ...
    std::string model;         // "iPad", "iPhone", ...
    double pixelWidth = 0;     // portrait terms: the short side
    double pixelHeight = 0;
    bool simulator = false;
};

using SuffixTable = std::vector<std::pair<std::string, double>>;

struct EngineConfig {
    bool isSimulator = false;
    bool isWin = false;
    bool isAndroid = false;
    double dXHeWe = 0;        // never negative
    int bucket = 4;
    int contentWidth = 768;   // portrait terms
    int contentHeight = 1024;
    int fps = 30;
    std::string scale = "letterbox";
    SuffixTable imageSuffix;
};

EngineConfig evaluate(const DeviceInfo& d);

// The values of the running build, set once by start-up.
const EngineConfig& current();
void setCurrent(const EngineConfig& c);
DeviceInfo desktopDevice();

// Settings that a store build fills in.
extern const char* const kAppName;
extern const char* const kPackageId;
extern const char* const kDesktopStoreAppId;
extern const char* const kVersion;
extern const char* const kMode;

// Seed of the battle and looks generators (--seed); 0 = from the clock.
unsigned long long seed();
void setSeed(unsigned long long s);

}  // namespace Config

// Process-wide flags the game reads by these names.
inline bool isWin() { return Config::current().isWin; }
inline bool isAndroid() { return Config::current().isAndroid; }
inline bool isSimulator() { return Config::current().isSimulator; }
inline double dXHeWe() { return Config::current().dXHeWe; }
