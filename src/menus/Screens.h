// The screen table the menu manager starts with: module name -> the screen
// module that shows it. Screens that are not built yet are placeholders
// (PlaceholderMenu); a real screen takes its place by replacing its entry in
// defaultModules(), or at run time with MenuManager::setScreenModule.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MenuManager.h"

class PlaceholderMenu;

namespace Screens {

// Module names (the menu manager's tables map screen ids to these).
inline constexpr const char* kStartMenu = "StartMenu";
inline constexpr const char* kLevelsMenu = "LevelsMenu";
inline constexpr const char* kHelpMenu = "HelpMenu";
inline constexpr const char* kAwardsMenu = "AwardsMenu";
inline constexpr const char* kGradeMenu = "GradeMenu";
inline constexpr const char* kHeroRoom = "HeroRoom";
inline constexpr const char* kShopMenu = "ShopMenu";
inline constexpr const char* kBuyGoldMenu = "BuyGoldMenu";
inline constexpr const char* kCreditsMenu = "CreditsMenu";
inline constexpr const char* kComixMenu = "ComixMenu";
inline constexpr const char* kGameEngine = "GameEngine";

// A fresh table (new placeholder objects every call).
std::map<std::string, MenuManager::ScreenModule> defaultModules();

// The module names that are still placeholders, and a new placeholder of
// one of them (null for a real module).
const std::vector<std::string>& placeholderModules();
std::shared_ptr<PlaceholderMenu> makePlaceholder(const std::string& moduleName);

}  // namespace Screens
