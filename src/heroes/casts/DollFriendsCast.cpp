/*
 * Swaps nearby friendly units for dolls on the spot, in a single pass without timers, and ends the
 * cast at once.
 */
#include "heroes/casts/DollFriendsCast.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "core/UnitTypeIds.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

DollFriendsCast::DollFriendsCast(double x, double y, int power, EndFn end) : x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void DollFriendsCast::execute() {
    auto found = CastEngine::getUnits(x_, y_, 75, TEAM_PLAYER, true);
    // The limit counts units found, before heroes and the dead are skipped: at power 2 only the
    // first six are looked at.
    const size_t n = std::min(found.size(), static_cast<size_t>(3 * power_));
    for (size_t i = 0; i < n; ++i) {
        const GameUnitPtr& u = found[i];
        if (u->isHero || !alive(u)) continue;
        GameUnitPtr nu = GameEngine::createManInPos(u->x, u->y, UnitType::ANGRY_DOLL, TEAM_PLAYER);
        if (!nu) continue;
        // The doll keeps the unit's share of health, at least 1: 30 of 90 on a doll with 200 gives
        // 66.
        nu->hp = std::max(1.0, std::floor(nu->maxHp * u->hp / std::max(1.0, u->maxHp)));
        nu->goldCount = u->goldCount;
        // Cleared before the death below, so the gold sits on the doll alone.
        u->goldCount = 0;
        u->coinsCount = 0;
        nu->haveDemage(0, 0);
        nu->goWayPoints();
        u->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
        yellowBall(nu);
    }
    end();
}
