// What each campaign level has that its data file cannot say: the player's
// hero and allied heroes, placed allies and guards, extra tower posts,
// healing grounds, the gate, the statue, the grave, the worm, the two level
// devices, the level's first help pages, and the events at the start of
// chosen waves. The gate is held by a weak handle and a "fallen" flag, so a
// gate that left the battle is never read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/LevelData.h"
#include "combat/GameUnit.h"

class LevelGrave;

namespace GameScenario {

inline constexpr int GRAVE_LEVEL = 9;

void loadLevelItems();
void addScenarioMonsters();
void eventManDie(int type, int team);
void eventLevelEnds();

// The gate of the running level, or null once it has fallen or left.
GameUnitPtr gateForLevel();
// The statue of level 4 stands; the grave of level 9 (tests).
bool statueStands();
LevelGrave* grave();
// The gun picture of level 16, null elsewhere (tests).
std::shared_ptr<plat::Sprite> gunPicture();

// Timer callbacks (public for tests).
void tEventLightDownSevenTimes(int t);
void eventStatueDemolitionEnds();
void tShowMashineGun();
void tKillAllUnits();
void tWinLevel();
void tAddArtefact();

// The constraints the scripts put on a level file; one line per problem.
std::vector<std::string> validateLevel(int level, const LevelFile& file);
// validateLevel over every level file that exists.
std::vector<std::string> validateAllLevels();

}  // namespace GameScenario
