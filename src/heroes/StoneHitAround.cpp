/*
 * Rolls the damage once and applies it in a circle round the living body, then shows the effect
 * over the same circle.
 */
#include "heroes/StoneHitAround.h"

#include <algorithm>

#include "battle/Cues.h"
#include "heroes/PasivSpells.h"
#include "heroes/casts/CastEngine.h"

namespace PasivSpells {

void StoneHitAround::execute() const {
    if (!alive(unit)) return;
    // At least 1, so a roll of 4 at level 1 doesn't shrink to 0.4.
    const double d = std::max(1.0, unit->getDemage(1) * level * 0.1);
    CastEngine::bigBum(unit->x, unit->y, 50, d, unit->armorType, true, unit->team);
    Cues::AddEffectToUnits(unit->x, unit->y, 50, "manEffects/hero4/LifeOutEffectFire", unit->team, false)
        .execute();
}

}  // namespace PasivSpells
