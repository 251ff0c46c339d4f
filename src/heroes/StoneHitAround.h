// Hero 4's periodic stone blast round its body, a tenth of a melee roll per
// level.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct StoneHitAround {
    GameUnitPtr unit;
    int level = 0;
    void execute() const;
};

}  // namespace PasivSpells
