// A level's background and touch image drawn from its level file: the
// ground, the roads along their points, the scenery and the tower plots;
// and the touch image, white (catching taps) off the playable ground and
// black along the roads and the ground beside them.
#pragma once

#include <map>
#include <string>

#include "battle/LevelData.h"
#include "core/SheetCatalogue.h"
#include "platform/Canvas.h"

namespace sheetgen {

// Half-width, in screen units, of the ground around a road's centre that
// lets orders through.
constexpr int kPlayableHalf = 70;

// Every data/levels/Level<n>.json in dir, by map level.
bool loadLevels(const std::string& dir, std::map<int, LevelFile>& out, std::string& err);

void paintLevelBack(plat::Canvas& c, const SheetCatalogue::Image& img, const LevelFile& level);
void paintLevelTouch(plat::Canvas& c, const LevelFile& level);

}  // namespace sheetgen
