/*
 * Rolls the chance for a living unit; a dead one skips the roll.
 */
#include "heroes/FireChance.h"

#include "heroes/PasivSpells.h"

namespace PasivSpells {

void FireChance::execute() const {
    if (alive(unit) && roll(chance)) unit->setFire(demage, 10, 10);
}

}  // namespace PasivSpells
