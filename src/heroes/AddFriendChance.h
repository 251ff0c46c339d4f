// Hero 8's clones: on success a half-strength clone of the unit joins the
// fight near it (or near a given point) for 450 steps.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

struct AddFriendChance {
    GameUnitPtr unit;
    int level = 0;
    bool hasPoint = false;
    double px = 0, py = 0;
    // The clone made, or null (tests).
    GameUnitPtr execute() const;
};

}  // namespace PasivSpells
