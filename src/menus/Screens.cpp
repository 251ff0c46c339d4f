#include "menus/Screens.h"

#include "battle/GameEngine.h"
#include "battle/PanelHooks.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "menus/ComixMenu.h"
#include "menus/CreditsMenu.h"
#include "menus/PlaceholderMenu.h"
#include "menus/LevelsMenu.h"
#include "menus/LoseMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SurvivalMenu.h"
#include "menus/WinMenu.h"
#include "menus/StartMenu.h"
#include "platform/Runtime.h"

namespace Screens {

namespace GC = GameConstants;
using Exit = PlaceholderMenu::Exit;

namespace {

using ShowFn = std::function<void(const MenuManager::ScreenExtra&)>;
using InfoFn = std::function<std::string(const MenuManager::ScreenExtra&)>;

std::shared_ptr<PlaceholderMenu> mk(const std::string& name, const char* ownId, const char* what,
                                    std::vector<Exit> exits, ShowFn onShow = {}, InfoFn info = {}) {
    return std::make_shared<PlaceholderMenu>(name, ownId, what, std::move(exits), std::move(onShow),
                                             std::move(info));
}

}  // namespace

const std::vector<std::string>& placeholderModules() {
    static const std::vector<std::string> names = {kHeroRoom,   kGradeMenu, kShopMenu,
                                                   kBuyGoldMenu, kAwardsMenu, kHelpMenu};
    return names;
}

std::shared_ptr<PlaceholderMenu> makePlaceholder(const std::string& name) {
    const Exit toMap{"Done", GC::LEVELS_MENU, false, {}};
    if (name == kHeroRoom) return mk(name, GC::HERO_ROOM, "hero room", std::vector<Exit>{toMap});
    if (name == kGradeMenu) {
        return mk(
            name, GC::SKILLS_MENU, "skill tree",
            std::vector<Exit>{toMap, {"More crystals", GC::SHOP_MENU, true, {}}}, nullptr,
            [](const MenuManager::ScreenExtra&) { return "crystals " + std::to_string(GameData::get().skillPoints); });
    }
    if (name == kShopMenu) {
        return mk(
            name, GC::SHOP_MENU, "item shop", std::vector<Exit>{toMap, {"More gold", GC::BUY_GOLD_MENU, false, {}}},
            nullptr, [](const MenuManager::ScreenExtra&) { return "gold " + std::to_string(GameData::get().goldPoints); });
    }
    if (name == kBuyGoldMenu)
        return mk(name, GC::BUY_GOLD_MENU, "gold shop",
                                                 std::vector<Exit>{{"Done", GC::SHOP_MENU, false, {}}});
    if (name == kAwardsMenu)
        return mk(name, GC::AWARDS_MENU, "awards", std::vector<Exit>{toMap});
    if (name == kHelpMenu)
        return mk(name, GC::HELP_MENU, "help book",
                                                 std::vector<Exit>{{"Back", GC::LEVELS_MENU, false, {}}});
    return nullptr;
}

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
    installPanels();
    for (const auto& name : placeholderModules()) m[name] = makePlaceholder(name)->module();
    return m;
}

}  // namespace Screens
