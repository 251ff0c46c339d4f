#include "app/BattleLaunch.h"

#include <memory>
#include <string>

#include "app/ReferenceHeroes.h"
#include "battle/GameEngine.h"
#include "battle/PanelHooks.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/MenuManager.h"
#include "core/SoundManager.h"
#include "heroes/HeroesInstall.h"
#include "platform/Runtime.h"

namespace BattleLaunch {

void openOnceStarted(int level, int mode) {
    auto id = std::make_shared<int>(0);
    *id = plat::addFrameListener([id, level, mode] {
        const std::string shown = MenuManager::currentScreen();
        if (shown.empty() || MenuManager::changing()) return;
        plat::removeFrameListener(*id);
        GameData::get().CurrentLevel = level;
        GameData::get().gameMode = mode;
        MenuManager::eventBackLevels(GameConstants::GAME_GAME, shown);
    });
}

bool startUnwatched(int level, int mode, bool& left) {
    // Nobody's progress is played here: medals and scores it earns stay in
    // memory and never reach the player's files.
    GameServices::setAchievements(std::make_shared<GameServices::LocalAchievements>(""));
    GameServices::setLeaderboards(std::make_shared<GameServices::LocalLeaderboards>(""));
    SoundManager::soundOff();
    SoundManager::musicOff();
    GameData& gd = GameData::get();
    gd.CurrentLevel = level;
    gd.gameMode = mode;
    // A survival map opens when its campaign level is won: it is played by
    // the player who has just opened it, with what that campaign unlocked.
    if (level > GameData::kSurvivalLevelBase) {
        const int open = gd.getSurvivalData(level).openLevel;
        gd.LevelsArray.assign(GameData::kLevels, GameData::LEVEL_LOCKED);
        for (int i = 0; i < GameData::kLevels && i <= open; ++i)
            gd.LevelsArray[static_cast<size_t>(i)] = i < open ? 1 : GameData::LEVEL_OPEN;
    }
    left = false;
    PanelHooks::Panels p;
    auto leave = [&left](const PanelHooks::Answer& a) {
        left = true;
        a("quit");
    };
    p.win = [leave](const plat::GroupPtr&, int, int, const PanelHooks::Answer& a) { leave(a); };
    p.lose = p.survival = [leave](const plat::GroupPtr&, const PanelHooks::Answer& a) { leave(a); };
    // Nobody presses pause here; a pause panel would only stall the run.
    p.pause = [](const plat::GroupPtr&, const PanelHooks::Answer& a) { a("resume"); };
    PanelHooks::install(p);
    HeroesInstall::install();
    ReferenceHeroes::install();
    GameEngine::showMenu(plat::stage(), [](const std::string&, const std::string&) {});
    return GameEngine::active();
}

}  // namespace BattleLaunch
