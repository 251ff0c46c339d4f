// The panel over a paused battle: Continue, Restart, Guide (the help book,
// opened inside the panel) and Quit, with the music and sound switches. It
// records nothing and answers once: "resume" after fading out, "restart"
// and "quit" at once.
#pragma once

#include <functional>
#include <string>

#include "platform/Display.h"
#include "widgets/Button.h"
#include "widgets/SoundMenu.h"

namespace PauseMenu {

inline constexpr const char* RESTART = "restart";
inline constexpr const char* QUIT = "quit";
inline constexpr const char* RESUME = "resume";

void showMenu(const plat::GroupPtr& parent, std::function<void(const std::string&)> answer);
void remove();

// While shown (tests and scripts). Ids: "continue", "restart", "guide", "quit".
bool shown();
ButtonPtr button(const std::string& id);
SoundMenuPtr soundMenu();
bool helpOpen();
void press(const std::string& id);

}  // namespace PauseMenu
