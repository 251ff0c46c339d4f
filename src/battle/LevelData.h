// The level files: data/levels/Level<n>.json for map level n. One file holds
// a level's tower points, scenery, ambient animations, start money, lives,
// wave table and roads. Roads are authored as control polylines and
// resampled here to evenly spaced points, the road points every walker,
// mark and route counts in. All positions are in the design grid.
//
// GameInfo is the wave-table face the battle reads: the written tables of
// the files, plus the tables a survival battle writes for its id.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/UnitPoint.h"

// Most units one wave entry releases (or spawn ticks one pause lasts).
constexpr int kMaxWaveCount = 1000;

struct WaveEntry {
    int type = 0;   // 0: a pause of `count` spawn ticks
    int count = 0;
    bool operator==(const WaveEntry&) const = default;
};
using WaveLine = std::vector<WaveEntry>;
using Wave = std::vector<WaveLine>;
using WaveTable = std::vector<Wave>;  // wave 1 at [0]

struct LevelTree {
    double x = 0, y = 0;
    int frame = 1;
    double xScale = 1, yScale = 1;
};

struct LevelAnimation {
    double x = 0, y = 0;
    std::string name;
    double xScale = 1, yScale = 1;
};

struct LevelFile {
    int level = 0;
    int startMoney = 0;
    int monstersTotal = 20;
    double pointSpacing = 1;  // design units between two resampled road points
    std::vector<UnitPoint> MPoints;
    std::vector<LevelTree> TreeArray;
    std::string TreeSprite = "backs/LevelBackTree2";
    std::vector<LevelAnimation> AnimationsArray;
    std::vector<UnitPath> controlRoads;  // as authored
    std::vector<UnitPath> roads;         // resampled
    WaveTable waves;
    std::string source;  // the file it was read from; "" for a level made in memory
};

namespace LevelData {

// Fewest resampled points a road may have: the marks and routes read points
// up to 25 from the entry and 20 from the exit.
constexpr int kMinRoadPoints = 60;

// The most a level may hold, each a few times what our own levels use (16
// tower points, 14 scenery pieces, 2 animations, 8 roads of 8 control points
// and 1,216 road points, 20 waves, 7 entries in a wave line). Every pass over
// a level (the checks of posts against each other and against the roads, a
// walker's route) is then bounded, whatever a file holds.
constexpr size_t kMaxTowerPoints = 64;
constexpr size_t kMaxScenery = 100;
constexpr size_t kMaxAnimations = 20;
constexpr size_t kMaxRoads = 16;
constexpr size_t kMaxControlPoints = 100;
constexpr int kMaxRoadPoints = 5000;
constexpr size_t kMaxWaves = 200;
constexpr size_t kMaxWaveEntries = 50;

// Points spacing apart along the polyline, the first control point first and
// the last one last; an empty list for a spacing of 0 or less or fewer than
// two control points.
UnitPath resample(const UnitPath& polyline, double spacing);

// Reads one level file's text; errors name the label, the field and what is
// wrong.
bool parse(const std::string& text, const std::string& label, LevelFile& out, std::string& err);

// The map level's file (a survival id above 100 uses its map's), loaded on
// first use and kept; null (logged once) when it can't be read. The battle
// also asks LevelCheck before it plays a level from a file.
const LevelFile* get(int level);
std::string fileName(int mapLevel);
int mapLevel(int level);

// Every level file under data/levels/, checked; one line per problem.
std::vector<std::string> validateAll();
// Drops the cache (tests that write their own level files).
void reset();
// Puts a level in the cache without a file (tests).
void put(int mapLevel, LevelFile file);

}  // namespace LevelData

namespace GameInfo {

// The level's waves: the table a survival battle wrote for its id, else the
// file's; null when the level has neither.
const WaveTable* LevelEnemys(int level);
void setLevelEnemys(int level, WaveTable waves);
void clearWritten();
int startMoney(int level);
int monstersTotal(int level);

}  // namespace GameInfo
