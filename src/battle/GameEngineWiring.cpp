// The combatants reach the parts of the battle they can't include (roads,
// top bar, information panel, the order marker) through service tables of
// their own; the battle fills them in at its start.
#include "battle/EnemysShowIcon.h"
#include "battle/GameEngineInternal.h"
#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "battle/LevelTrap.h"
#include "battle/SmallHelpManager.h"
#include "battle/HelpShowIcon.h"
#include "battle/HeroService.h"
#include "battle/ReferencePolicy.h"
#include "battle/TimeController.h"
#include "battle/UnitsInfoWindow.h"
#include "battle/Way.h"
#include "combat/GameUnit.h"
#include "combat/Projectile.h"
#include "combat/Tower.h"

namespace GameEngine::detail {

// Fills the tables with functions that capture nothing and look up the current battle when called,
// so running it again for a new battle simply replaces them with equal ones.
void installCombatServices() {
    GameUnit::hooks.wayBack = [](double x, double y, int line) {
        return Way::getWayPointsForDefender(x, y, true, line);
    };
    GameUnit::hooks.setScore = [](double score) { TimeController::setScore(score); };
    GameUnit::hooks.gateForLevel = [] { return GameScenario::gateForLevel(); };
    GameUnit::hooks.addScenarioMonsters = [] { GameScenario::addScenarioMonsters(); };
    GameUnit::hooks.showHelp = [](int id) { HelpShowIcon::showHelp(id); };
    GameUnit::hooks.iceBallTrap = [](double x, double y) {
        // current() needs a running battle, and a combatant may call this hook at a time when none
        // is active.
        if (active())
            createLevelTrap(LevelTrap::TRAP_TYPE_ICE_BALLS, current().mcBackContainer, x, y, 1, TEAM_ENEMY, 1);
    };

    // Must stay a reference: filling a copy would leave the shared table unchanged.
    TowerServices& tower = towerServices();
    tower.levelRoads = [] { return Way::getWayPointsArray(); };
    tower.hideInfoPanel = [] {
        if (active() && current().unitsInfoWindow) current().unitsInfoWindow->hide();
    };
    tower.addOrderMarker = [](double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
                              const GameUnitPtr& unit) { HeroService::addEffect(x, y, sheet, parent, unit); };
    tower.removeOrderMarker = [] { HeroService::removeEffect(); };
    tower.showSmallHelp = [](int id, const std::string& sheet, double x, double y) {
        SmallHelpManager::showHelpAt(id, x, y, sheet);
    };
    tower.hideSmallHelps = [](int id) { SmallHelpManager::hideHelp(id); };
    tower.showHelpPage = [](int id) { HelpShowIcon::showHelp(id); };

    // A player closes the page that paused the battle with its skip (or
    // done) button, once the page has grown.
    ReferencePolicy::hooks().closeHelpPage = [] {
        // False tells the caller there was no page to close; true means the skip press was sent.
        if (!HelpShowIcon::isWindowShowed()) return false;
        HelpShowIcon::onBtnClick("skip");
        return true;
    };

    // Leaves the direction to the caller, unlike wayBack above, which fixes it to true and passes
    // a line as well.
    projectileWorld().wayPointsForDefender = [](double x, double y, bool towardsStart) {
        return Way::getWayPointsForDefender(x, y, towardsStart);
    };
}

// Points at both ways to call the first wave. The two arrows share id 91, the id startNextWave
// hides when wave 1 of level 1 begins, so a new id here has to be changed there too.
void startWaveTutorial() {
    Battle& b = current();
    if (ButtonPtr call = TimeController::getAttackButton(); call && call->model)
        SmallHelpManager::showHelp(91, call->model, "smallHelps/StartWaveDown", "down", b.mcMenuContainer);
    const auto& icons = EnemysShowIcon::getShowedButtons();
    // Only the first icon gets an arrow, and the list may be empty.
    if (!icons.empty() && icons.front())
        SmallHelpManager::showHelp(91, icons.front(), "smallHelps/StartWaveRight", "right", b.mcEffectsContainer);
    HelpShowIcon::showHelp(183);
}

}  // namespace GameEngine::detail
