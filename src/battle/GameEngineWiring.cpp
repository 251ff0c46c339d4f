// The combatants reach the parts of the battle they can't include (roads,
// top bar, information panel, the order marker) through service tables of
// their own; the battle fills them in at its start.
#include "battle/GameEngineInternal.h"
#include "battle/HeroService.h"
#include "battle/TimeController.h"
#include "battle/UnitsInfoWindow.h"
#include "battle/Way.h"
#include "combat/GameUnit.h"
#include "combat/Projectile.h"
#include "combat/Tower.h"

namespace GameEngine::detail {

void installCombatServices() {
    GameUnit::hooks.wayBack = [](double x, double y, int line) {
        return Way::getWayPointsForDefender(x, y, true, line);
    };
    GameUnit::hooks.setScore = [](double score) { TimeController::setScore(score); };

    TowerServices& tower = towerServices();
    tower.levelRoads = [] { return Way::getWayPointsArray(); };
    tower.hideInfoPanel = [] {
        if (active() && current().unitsInfoWindow) current().unitsInfoWindow->hide();
    };
    tower.addOrderMarker = [](double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
                              const GameUnitPtr& unit) { HeroService::addEffect(x, y, sheet, parent, unit); };
    tower.removeOrderMarker = [] { HeroService::removeEffect(); };

    projectileWorld().wayPointsForDefender = [](double x, double y, bool towardsStart) {
        return Way::getWayPointsForDefender(x, y, towardsStart);
    };
}

}  // namespace GameEngine::detail
