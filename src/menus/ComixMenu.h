// The story comics: one picture before the battle of some levels and one
// after the victory on some levels, each dismissed by a touch. The menu
// manager puts them on the road by rewriting the command a screen asks for.
#pragma once

#include <array>
#include <string>

#include "core/MenuManager.h"
#include "platform/Display.h"

namespace ComixMenu {

// Levels with a picture before the battle, and after a victory.
inline constexpr std::array<int, 5> startComixArray = {1, 5, 12, 24, 27};
inline constexpr std::array<int, 4> endComixArray = {8, 10, 24, 29};

bool hasStartComix(int level);
bool hasEndComix(int level);

// The picture of a level: its start picture when next is GAME_START, its
// end picture for any other next command.
std::string picturePath(int level, const std::string& next);
inline constexpr const char* kFillerPath = "images/comix/Comix1.jpg";

// next: the command given back after the picture (GAME_START or
// LEVELS_MENU_TRUE_COMIX). The picture shown is that of CurrentLevel.
void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back, const std::string& next);
void remove();

// The module as the menu manager drives it (extra: the next command).
MenuManager::ScreenModule module();

// While shown (tests).
std::shared_ptr<plat::Image> picture();
std::shared_ptr<plat::Image> filler();

}  // namespace ComixMenu
