// The level card the world map opens over itself when a flag is tapped:
// the level's picture, name and story, the record of its best campaign run,
// the survival records on a map whose survival mode is open, the mode
// toggles, and the start and close buttons. It reports one result, once,
// after it has removed itself; starting writes the chosen mode into
// GameData::gameMode (1 for a survival run).
#pragma once

#include <functional>
#include <string>

#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "widgets/Button.h"

namespace LevelDataMenu {

inline constexpr int QUIT = 0, START = 1, START_SURVIVAL = 2;

void showMenu(const plat::GroupPtr& parent, std::function<void(int result)> onResult);
void remove();

// While shown (tests and scripts).
bool shown();
int pendingResult();
int chosenMode();
std::string modeTitle();
std::string storyText();
bool survivalShown();  // the records and the leaderboard button
EffectSpritePtr modeMark();
EffectSpritePtr crystalsMark();
ButtonPtr startButton();
ButtonPtr closeButton();
ButtonPtr rankingButton();
void start();
void close();

}  // namespace LevelDataMenu
