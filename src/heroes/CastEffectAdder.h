// The decorative effects and sounds of a unit's animations (the heroes'
// attack and cast flashes, the beasts' and heroes' deaths, the big boss's
// death): played on every change of a unit's animation. Changes no game state.
#pragma once

#include "combat/GameUnit.h"

namespace CastEffectAdder {

void eventDoMove(const GameUnitPtr& unit);

}  // namespace CastEffectAdder
