// The vampiric heal of hero 2's hits: the unit regains the amount.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct VampiricStrike {
    GameUnitPtr unit;
    double amount = 0;
    void execute() const;
};

}  // namespace PasivSpells
