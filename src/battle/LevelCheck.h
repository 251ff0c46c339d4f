// What the battle, the level scripts and the hint bubbles ask of the level
// files beyond their form: the road table's counts, roads long enough for
// every point the game reads, evenly spaced points, wave lines that fit the
// roads and name existing unit types, the scripted levels' own needs, and
// tower points clear of each other and of the roads. One line per problem.
#pragma once

#include <string>
#include <vector>

#include "battle/LevelData.h"

namespace LevelCheck {

// Roads of a map level by the road table (1..29).
int roadsOf(int mapLevel);
// Game steps from a wave's start until its release is complete.
int releaseSteps(const Wave& wave);
// The checks of one parsed level file; label names it in every line.
std::vector<std::string> check(const LevelFile& f, const std::string& label);
// Why the battle must not play this level: the first problem of check (and
// how many more) for a level read from its file, "" when it is fit or was
// made in memory (tests).
std::string refusal(const LevelFile& f);
// Why the battle must not play these waves: the first unit type they release
// whose record can't be used (missing, or one the validator refuses), so a
// survival pool is held to the same rule as a level's wave table.
std::string unusableType(const WaveTable& waves);
// Every level 1..29 (a missing file is a problem) and the unit types that
// the tower menus show on a two-column stat card.
std::vector<std::string> checkAll();

}  // namespace LevelCheck
