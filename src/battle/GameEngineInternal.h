// Shared between the battle's own source files only.
#pragma once

#include "battle/GameEngine.h"

namespace GameEngine::detail {

// The battle the face shows; showMenu fills it and remove empties it.
std::unique_ptr<Battle>& shownBattle();
// Takes every object off the field, each list whole first (the end of the
// battle and its teardown).
void unLoadLevel();

// The level's wave table for the running battle; null when it has none.
const WaveTable* waves();
// A line of a wave, or null when the wave has no such line.
const WaveLine* line(int level, int wave, int lineNo);
// Gold of a campaign level's carriers, shared by its waves.
double levelGold(int level);
void showWinMenu();
void showLoseMenu();
// Leaves the battle to the screen id through onExit, once.
void leaveTo(const std::string& screenId);
// Points the units', towers' and projectiles' service tables at this
// battle's roads, top bar, information panel and order marker.
void installCombatServices();
// Level 1, before its first wave: hints at the call button and the first
// wave icon, and the page that explains them.
void startWaveTutorial();
// createMan just put a unit at the end of manArray: the indexes that were
// current before take it in without a rebuild.
void unitAppended();
void unitGridAppended();

}  // namespace GameEngine::detail
