// The world map: the campaign's 29 flags on one map picture with the
// crystals won on each, the dotted route walked so far and the waving flag
// of the next level; a flag opens the level card. Menu buttons lead to the
// skill tree, the shop, the hero room, the awards, the help book and the
// title screen. Every showing saves the slot. Shown after a victory (the
// replay switch on) it replays what the battle changed: the flag's new mode,
// the crystals newly won, the route to the next flag and the next flag.
#pragma once

#include <string>
#include <vector>

#include "core/EffectsEngine.h"
#include "menus/Screen.h"
#include "widgets/Button.h"

namespace LevelsMenu {

inline constexpr double kWaitMs = 1000;  // 500 ms plus one default transition
inline constexpr double kCrystalEveryMs = 500;

// The flag skin and the flag animation of a recorded mode (0 none, 1 normal,
// 2 hard, 3 easy).
std::string flagSkin(int mode);
std::string flagAnimation(int mode);

// The win panel hands over the level's record from before the win; a 6
// (locked) is kept as 0.
void setPrevData(int prevCrystals, int prevMode);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
struct FlagView {
    int level = 0;
    ButtonPtr button;          // null while its animation plays
    EffectSpritePtr animation; // the flag animation that stands in for it
    EffectSpritePtr route;     // the line from the flag before (none for 1 and 27)
    plat::GroupPtr crystals;   // three slots; none on the next flag
    std::vector<EffectSpritePtr> slots;
};
bool shown();
const std::vector<FlagView>* flags();
const FlagView* flag(int level);
// Crystals lit on a flag (slots paused on their last frame).
int litCrystals(int level);
std::string crystalCounter();
bool crystalCounterVisible();
std::string heroPointsCounter();
// The counter and its glow, each as shown.
bool heroPointsVisible();
bool heroPointsGlowVisible();
bool replaying();
int survivalMarks();
EffectSpritePtr modeToggle();
ButtonPtr menuButton(const std::string& id);
// As a tap would do.
void tapFlag(int level);
void tapModeToggle();
void leave(const std::string& command);

}  // namespace LevelsMenu
