// Ways into a battle that skip the world map: the command line's --battle
// and --simulate, and the bench and soak programs built on them.
#pragma once

namespace BattleLaunch {

// Opens the battle of `level` in `mode` as soon as the start screen stands,
// as the level card's start button would; scripted input then plays it.
void openOnceStarted(int level, int mode);

// Starts the battle of `level` in `mode` for a headless run nobody watches:
// no sound, a result panel quits at once (setting `left`, which must
// outlive the battle), a pause resumes, the heroes and the reference
// player's hero orders installed, medals and scores kept in memory only, so
// the player's files are never touched. A survival map is played by the player
// who has just opened it. False when the battle did not start.
bool startUnwatched(int level, int mode, bool& left);

}  // namespace BattleLaunch
