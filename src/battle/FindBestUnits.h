// The survival wave generator: 200 waves for the current survival id, built
// from its map's survival record (unit pools by strength, a hit-point budget
// that grows with the wave, a boss every tenth wave). Random numbers come
// from the battle's logic generator.
#pragma once

#include "battle/LevelData.h"
#include "core/GameData.h"

namespace FindBestUnits {

WaveTable getLevelEnemys();
// The same for a given record and number of paths (tests).
WaveTable generate(const SurvivalSettings& record, int paths);

// The steps, for tests.
double getSurvivalWaveHps(const SurvivalSettings& r, int w);
std::vector<double> getHpsArray(int groups, double total);
int getUnitByHps(const SurvivalSettings& r, double hps, int w);

}  // namespace FindBestUnits
