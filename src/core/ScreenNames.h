// The module names of the screen table: the menu manager's navigation and
// removal tables map screen ids to these, and whoever installs the table
// (the app) files each screen module under one.
#pragma once

namespace Screens {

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

}  // namespace Screens
