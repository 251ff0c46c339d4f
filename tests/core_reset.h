// Puts every game-wide service back to its state at start-up, so a test
// starts from a clean game whatever ran before it, and leaves one. Every
// fixture runs it in SetUp and TearDown (the headless ones through
// HeadlessTest, while the runtime is still up, so a battle or a screen left
// on the stage comes down through its own teardown).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "battle/GameEngine.h"
#include "battle/HeroService.h"
#include "battle/LevelData.h"
#include "battle/PanelHooks.h"
#include "battle/ReferencePolicy.h"
#include "battle/SmallHelpManager.h"
#include "combat/GameUnit.h"
#include "combat/ManData.h"
#include "combat/Projectile.h"
#include "combat/Tower.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/GameTimersManager.h"
#include "core/LeaderboardTable.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "core/MenuManager.h"
#include "core/Observer.h"
#include "core/PurchaseManager.h"
#include "core/SheetCatalogue.h"
#include "core/SoundManager.h"
#include "core/StartUp.h"
#include "core/UnitsLoader.h"
#include "core/multitouch.h"
#include "core/pinchlib.h"
#include "heroes/ExperienceCounter.h"
#include "heroes/HeroWorld.h"
#include "heroes/casts/CastEngine.h"
#include "menus/BonusTimer.h"
#include "menus/LoseMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SurvivalMenu.h"
#include "menus/WinMenu.h"
#include "platform/Storage.h"
#include "widgets/Button.h"
#include "widgets/DesktopCursor.h"
#include "widgets/MaskedBack.h"
#include "widgets/NewMedalShower.h"

namespace tv_test {

// The save folder of this test process, emptied by every reset: nothing a
// test saved (a slot, the achievements) reaches the next test, and no test
// writes the player's own save folder. Removed when the process ends.
inline void freshSaveFolder() {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tv_tests_save_" + std::to_string(::getpid()));
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    std::error_code ec;
    std::filesystem::remove_all(folder.path, ec);
    std::filesystem::create_directories(folder.path, ec);
    plat::storage::setDocumentsDir(folder.path.string());
}

inline void resetGameServices() {
    // What is on screen first, top down: the panels over a battle, the menu
    // manager's screen, then the battle itself, whose teardown still calls
    // the heroes and the hint bubbles installed for it.
    WinMenu::remove();
    LoseMenu::remove();
    PauseMenu::remove();
    SurvivalMenu::remove();
    HeroXpCounter::remove();
    BonusTimer::remove();
    BonusTimer::setClock({});
    MenuManager::reset();  // the gate too
    MaskedBack::remove();
    GameEngine::remove();
    GameEngine::resetStandIn();  // a battle value filled without a showing
    GameEngine::setEarlyCallStreak(0);
    SmallHelpManager::clearIt();
    StartUp::reset();  // the cursor too

    // The hook tables, as before anyone installed them.
    PanelHooks::install({});
    HeroService::install({});
    HeroWorld::install({});
    GameUnit::hooks = {};
    CastEngine::setListener({});
    ReferencePolicy::hooks() = {};
    towerServices() = {};
    resetProjectileWorld();
    ProjectileTrails::clear();

    // Content and records as read from the shipped files.
    ManDataStore::reset();
    LevelData::reset();
    GameInfo::clearWritten();
    Tower::resetLocks();
    SheetCatalogue::reset();

    // The core services.
    Button::resetAll();
    EffectsEngine::reset();
    UnitsLoader::reset();
    GameTimersManager::reset();
    SoundManager::reset();
    Observer::reset();
    multitouch::removeMListeners();
    pinchlib::stopGlide();
    pinchlib::dropPinchRecord();
    pinchlib::setMetrics({});
    LoadSave::reset();
    GameData::get().reset();
    GameData::get().isFullScrin = false;  // reset() leaves the window setting
    MedalManager::resetMedals();
    NewMedalShower::reset();
    LeaderboardTable::reset();
    GameServices::reset();
    GameStore::reset();
    Config::setCurrent(Config::evaluate(Config::desktopDevice()));
    Config::setSeed(0);
    freshSaveFolder();
}

}  // namespace tv_test
