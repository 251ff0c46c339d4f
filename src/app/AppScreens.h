// The game's screen table: every screen module of the subsystems above
// core, filed under its module name for the menu manager.
#pragma once

#include "core/MenuManager.h"

namespace AppScreens {

// A fresh table: new screen objects every call.
MenuManager::ScreenTable table();
// Installs table() as the menu manager's table maker.
void install();

}  // namespace AppScreens
