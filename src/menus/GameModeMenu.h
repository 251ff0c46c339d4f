// The row of mode toggles inside the level card: survival (only on a map
// whose survival mode is open), easy (not on Android), normal and hard. It
// preselects a mode, calls the owner's handler with it at once and again on
// every tap, the active toggle's included; it stores nothing.
#pragma once

#include <array>
#include <functional>

#include "platform/Display.h"
#include "widgets/Button.h"

namespace GameModeMenu {

inline constexpr int NORMAL = 1, HARD = 2, EASY = 3, SURVIVAL = 4;
inline constexpr double kToggleScale = 0.45;

void showMenu(const plat::GroupPtr& parent, std::function<void(int mode)> onMode, double x, double y);
void remove();

// While shown (tests): the toggle of a mode id, the mode chosen last.
ButtonPtr toggle(int mode);
int chosen();
// Chooses as a tap on the toggle would.
void choose(int mode);

}  // namespace GameModeMenu
