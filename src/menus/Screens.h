// The menus' screen modules by module name (core/ScreenNames.h), which the
// app installs into the menu manager; a test puts a fake in a screen's place
// with MenuManager::setScreenModule.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MenuManager.h"
#include "core/ScreenNames.h"

namespace Screens {

// A fresh table.
std::map<std::string, MenuManager::ScreenModule> defaultModules();

// Installs the win, lose, survival and pause panels as the battle's panels
// (defaultModules does it too).
void installPanels();

}  // namespace Screens
