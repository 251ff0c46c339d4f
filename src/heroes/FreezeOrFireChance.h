// Hero 7's passive: on success the unit is frozen or set on fire; a burning
// unit is always frozen.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct FreezeOrFireChance {
    GameUnitPtr unit;
    int steps = 0;
    double demage = 0, chance = 100;
    void execute() const;
};

}  // namespace PasivSpells
