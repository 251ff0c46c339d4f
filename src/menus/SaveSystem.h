// The panel of three save slots that the start screen opens over itself
// once the player has agreed to the privacy notice. Starting a new game or
// continuing a slot loads the game state and tells the start screen to move
// on; deleting a slot empties it in the save file.
#pragma once

#include <functional>

#include "menus/SaveIcon.h"
#include "platform/Display.h"

namespace SaveSystem {

inline constexpr double kFadeMs = 300;
inline constexpr const char* kBackPath = "images/menu/saveSystem/SaveSystemBack.png";
inline constexpr const char* kBackButton = "buttons/helpButtons/helpBack";

// Opens the panel in parent; onDone runs once, with no arguments, after a
// new game was started or a slot continued.
void show(const plat::GroupPtr& parent, std::function<void()> onDone);
// Removes the panel at once; safe when it is not shown.
void remove();
bool isShown();

// The answer to a card's action (the cards call it; tests may too).
void onAction(const std::string& action, int slot);

// While shown (tests): the card of slot 1..3, the back button, the groups.
SaveIconPtr icon(int slot);
ButtonPtr backButton();
plat::GroupPtr group();

}  // namespace SaveSystem
