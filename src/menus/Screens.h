// The menus' screen modules by module name (core/ScreenNames.h), which the
// app installs into the menu manager. Screens that are not built yet are
// placeholders (PlaceholderMenu); a real screen takes its place by replacing
// its entry in the app's table, or at run time with
// MenuManager::setScreenModule.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MenuManager.h"
#include "core/ScreenNames.h"

class PlaceholderMenu;

namespace Screens {

// A fresh table (new placeholder objects every call).
std::map<std::string, MenuManager::ScreenModule> defaultModules();

// The module names that are still placeholders, and a new placeholder of
// one of them (null for a real module).
const std::vector<std::string>& placeholderModules();
std::shared_ptr<PlaceholderMenu> makePlaceholder(const std::string& moduleName);

// Installs the win, lose, survival and pause panels as the battle's panels
// (defaultModules does it too).
void installPanels();

}  // namespace Screens
