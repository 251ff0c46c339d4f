/*
 * Ties the module names to the screens' own module makers and connects the battle's panel hooks to
 * the menus that answer them. defaultModules fills a new map and installs the panels on the way.
 * The panel lambdas capture nothing; those that need the battle look it up when they are called.
 */
#include "menus/Screens.h"

#include "battle/GameEngine.h"
#include "battle/PanelHooks.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "menus/ComixMenu.h"
#include "menus/CreditsMenu.h"
#include "menus/AwardsMenu.h"
#include "menus/BuyGoldMenu.h"
#include "menus/GradeMenu.h"
#include "menus/HelpMenu.h"
#include "menus/HeroRoom.h"
#include "menus/ShopMenu.h"
#include "menus/LevelsMenu.h"
#include "menus/LoseMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SurvivalMenu.h"
#include "menus/WinMenu.h"
#include "menus/StartMenu.h"
#include "platform/Runtime.h"

namespace Screens {

// The four hooks are gathered in a local value and handed over in one call, so install receives
// the set complete.
void installPanels() {
    PanelHooks::Panels p;
    p.win = [](const plat::GroupPtr& layer, int total, int left, const PanelHooks::Answer& a) {
        // The battle is still built under its panel: its medal flags are the
        // ones this victory earned.
        const MedalManager::LevelFlags flags = GameEngine::active() ? GameEngine::current().medalFlags
                                                                    : MedalManager::LevelFlags{};
        WinMenu::showMenu(layer, total, left, flags, a);
    };
    p.lose = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) { LoseMenu::showMenu(layer, a); };
    p.survival = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) {
        // The wave is read when the panel opens, not when the hook is installed; with no active
        // battle it is 0.
        SurvivalMenu::showMenu(layer, GameEngine::active() ? GameEngine::current().currentWave : 0, a);
    };
    p.pause = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) { PauseMenu::showMenu(layer, a); };
    PanelHooks::install(std::move(p));
}

std::map<std::string, MenuManager::ScreenModule> defaultModules() {
    std::map<std::string, MenuManager::ScreenModule> m;
    m[kStartMenu] = StartMenu::module();
    m[kCreditsMenu] = CreditsMenu::module();
    m[kComixMenu] = ComixMenu::module();
    m[kGameEngine] = GameEngine::module();
    m[kLevelsMenu] = LevelsMenu::module();
    m[kHeroRoom] = HeroRoom::module();
    m[kGradeMenu] = GradeMenu::module();
    m[kShopMenu] = ShopMenu::module();
    m[kBuyGoldMenu] = BuyGoldMenu::module();
    m[kAwardsMenu] = AwardsMenu::module();
    m[kHelpMenu] = HelpMenu::module();
    // A side effect besides the returned table: asking for the modules also installs the battle's
    // panels.
    installPanels();
    return m;
}

}  // namespace Screens
