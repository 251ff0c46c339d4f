// The passive stun: on success the unit is stunned for a number of steps
// with the given stun kind.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct StunChance {
    GameUnitPtr unit;
    int steps = 0, kind = 2;
    double chance = 100;
    void execute() const;
};

}  // namespace PasivSpells
