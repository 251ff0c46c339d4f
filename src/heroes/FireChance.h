// The passive fire: on success the unit burns, ten times, every 10 steps.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct FireChance {
    GameUnitPtr unit;
    double demage = 0, chance = 100;
    void execute() const;
};

}  // namespace PasivSpells
