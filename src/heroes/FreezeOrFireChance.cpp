/*
 * Rolls the chance for a living unit, then uses StunChance if it burns or a second, even roll
 * fails, otherwise FireChance.
 */
#include "heroes/FreezeOrFireChance.h"

#include "heroes/FireChance.h"
#include "heroes/PasivSpells.h"
#include "heroes/StunChance.h"

namespace PasivSpells {

void FreezeOrFireChance::execute() const {
    if (!alive(unit) || !roll(chance)) return;
    if (unit->isFire || roll(50) == false) StunChance{unit, steps, 2, 100}.execute();
    else FireChance{unit, demage, 100}.execute();
}

}  // namespace PasivSpells
