/*
 * Sends one rhino rocket from 50 to the left of a living hero and one from 50 to the right, and
 * ends the cast even when the hero is dead.
 */
#include "heroes/casts/ArmyCast.h"

#include "combat/Rocket.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

ArmyCast::ArmyCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void ArmyCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (alive(h)) {
        // Power 3 gives 80 damage for each beast.
        const double d = 20 + 20 * power_;
        CastEngine::createRocket(d, 75, h->x - 50, h->y - 2, Rocket::RHINO_TYPE, nullptr, 0, 0, 0, 0, TEAM_PLAYER);
        CastEngine::createRocket(d, 75, h->x + 50, h->y - 2, Rocket::RHINO_BACK_TYPE, nullptr, 0, 0, 0, 0,
                                 TEAM_PLAYER);
    }
    end();
}
