/*
 * Turns enemies round the aim into dolls and later turns each surviving doll back, both times
 * through replaceOnRoad(). The timer remembers only the former type; health, gold and coins travel
 * with the units, so wounds dealt to the doll stay with the one that returns.
 */
#include "heroes/casts/SheepCast.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/UnitTypeIds.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

// Gives null and leaves the old unit untouched if it is dead or the new one cannot be made.
GameUnitPtr replaceOnRoad(const GameUnitPtr& old, int type, bool keepFraction) {
    if (!alive(old)) return nullptr;
    // A unit with isBot set is made again with the same goal, road point and random point; any
    // other is simply put where the old one stands.
    GameUnitPtr nu = old->isBot ? GameEngine::createMan(old->pointToGo, type, old->currentPoint, old->team, true,
                                                        old->randomPoint)
                                : GameEngine::createManInPos(old->x, old->y, type, old->team);
    if (!nu) return nullptr;
    // With the fraction, 50 of 100 becomes 150 of 300. Without it both figures are copied and the
    // new type's own maximum is lost.
    if (keepFraction) {
        nu->hp = std::max(1.0, std::floor(nu->maxHp * old->hp / std::max(1.0, old->maxHp)));
    } else {
        nu->maxHp = old->maxHp;
        nu->hp = old->hp;
    }
    // What the old unit would have paid goes with its replacement, once.
    nu->goldCount = old->goldCount;
    nu->coinsCount = old->coinsCount;
    old->goldCount = 0;
    old->coinsCount = 0;
    nu->haveDemage(0, 0);
    old->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
    return nu;
}

SheepCast::SheepCast(double x, double y, double radius, int power, EndFn end)
    : x_(x), y_(y), radius_(radius), power_(power) {
    onEnd = std::move(end);
}

void SheepCast::execute() {
    std::vector<GameUnitPtr> found;
    for (const GameUnitPtr& u : CastEngine::getUnits(x_, y_, radius_, TEAM_ENEMY, true)) found.push_back(u);
    const int n = static_cast<int>(found.size());
    if (n == 0) return end();
    for (int k = 1; k <= n; ++k) {
        const GameUnitPtr& u = found[static_cast<size_t>(k - 1)];
        MedalManager::addOne(MedalId::STRAWMAKER);
        GameUnitWeak doll;
        int former = u->type;
        // Such a unit is left as it is, but its timer is still set with an empty doll, because the
        // one with the last number must call end().
        if (!isImba(u->type))
            if (GameUnitPtr d = replaceOnRoad(u, UnitType::DOLL_WARRIOR, false)) {
                yellowBall(d);
                doll = d;
            }
        // Power 1 lasts 450 steps plus 1 to 60 at random, so the dolls do not all wake together.
        after((10 + 5 * power_) * 30 + rnd(1, 60), [this, k, n, doll, former] {
            if (GameUnitPtr d = doll.lock(); alive(d))
                if (GameUnitPtr back = replaceOnRoad(d, former, false)) yellowBall(back);
            if (k == n) end();
        });
    }
}
