#include "menus/Screens.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "menus/ComixMenu.h"
#include "menus/CreditsMenu.h"
#include "menus/PlaceholderMenu.h"
#include "menus/ResultPanels.h"
#include "menus/StartMenu.h"
#include "platform/Runtime.h"

namespace Screens {

namespace GC = GameConstants;
using Exit = PlaceholderMenu::Exit;

namespace {

int nextLevel() { return std::min(GameData::kLevels, GameData::get().getLevelsComplette() + 1); }

std::string yesNo(const MenuManager::ScreenExtra& extra) {
    const bool* b = std::get_if<bool>(&extra);
    return b && *b ? "yes" : "no";
}

using ShowFn = std::function<void(const MenuManager::ScreenExtra&)>;
using InfoFn = std::function<std::string(const MenuManager::ScreenExtra&)>;

std::shared_ptr<PlaceholderMenu> mk(const std::string& name, const char* ownId, const char* what,
                                    std::vector<Exit> exits, ShowFn onShow = {}, InfoFn info = {}) {
    return std::make_shared<PlaceholderMenu>(name, ownId, what, std::move(exits), std::move(onShow),
                                             std::move(info));
}

}  // namespace

const std::vector<std::string>& placeholderModules() {
    static const std::vector<std::string> names = {kLevelsMenu, kHeroRoom,   kGradeMenu, kShopMenu,
                                                   kBuyGoldMenu, kAwardsMenu, kHelpMenu};
    return names;
}

std::shared_ptr<PlaceholderMenu> makePlaceholder(const std::string& name) {
    const Exit toMap{"Done", GC::LEVELS_MENU, false, {}};
    if (name == kLevelsMenu) {
        return mk(
            name, GC::LEVELS_MENU, "world map",
            std::vector<Exit>{
                {"Play level", GC::GAME_GAME, false, [] { GameData::get().CurrentLevel = nextLevel(); }},
                {"Back", GC::START_MENU, false, {}},
                {"Hero room", GC::HERO_ROOM, false, {}},
                {"Skills", GC::SKILLS_MENU, false, {}},
                {"Shop", GC::SHOP_MENU, false, {}},
                {"Awards", GC::AWARDS_MENU, false, {}},
                {"Help", GC::HELP_MENU, false, {}},
            },
            // The map saves the slot on every showing.
            [](const MenuManager::ScreenExtra&) {
                if (!LoadSave::save()) plat::log("PlaceholderMenu: the world map could not save the slot");
            },
            [](const MenuManager::ScreenExtra& extra) {
                return "slot " + std::to_string(LoadSave::currentSlot()) + " saved, levels complete " +
                       std::to_string(GameData::get().getLevelsComplette()) + ", next level " +
                       std::to_string(nextLevel()) + ", victory replay " + yesNo(extra);
            });
    }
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

std::map<std::string, MenuManager::ScreenModule> defaultModules() {
    std::map<std::string, MenuManager::ScreenModule> m;
    m[kStartMenu] = StartMenu::module();
    m[kCreditsMenu] = CreditsMenu::module();
    m[kComixMenu] = ComixMenu::module();
    m[kGameEngine] = GameEngine::module();
    ResultPanels::install();
    for (const auto& name : placeholderModules()) m[name] = makePlaceholder(name)->module();
    return m;
}

}  // namespace Screens
