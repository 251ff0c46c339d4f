/*
 * Tests the unit before the chance, so a dead one uses up no random draw.
 */
#include "heroes/StunChance.h"

#include "heroes/PasivSpells.h"

namespace PasivSpells {

void StunChance::execute() const {
    if (alive(unit) && roll(chance)) unit->stun(steps, false, kind);
}

}  // namespace PasivSpells
