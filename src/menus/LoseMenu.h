// The panel of a lost campaign battle: the gold the battle brought and the
// gold kept, and Restart, Quit and Get items. It records nothing (the gold
// was kept as it was earned) and answers once, after removing itself.
#pragma once

#include <functional>
#include <string>

#include "platform/Display.h"
#include "widgets/Button.h"

namespace LoseMenu {

inline constexpr const char* RESTART = "restart";
inline constexpr const char* QUIT = "quit";
inline constexpr const char* SHOP = "shop";
inline constexpr double kButtonsAtMs = 800;

void showMenu(const plat::GroupPtr& parent, std::function<void(const std::string&)> answer);
void remove();

// While shown (tests and scripts).
bool shown();
ButtonPtr button(const std::string& word);
std::string keptGoldText();
std::string levelGoldText();
void press(const std::string& word);

}  // namespace LoseMenu
