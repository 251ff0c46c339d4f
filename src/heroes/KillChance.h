// Hero 8's passive kill: a wounded unit below half its health is marked and,
// unless it is a boss, dies 12 steps later.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct KillChance {
    GameUnitPtr unit;
    double chance = 100;
    void execute() const;
};

}  // namespace PasivSpells
