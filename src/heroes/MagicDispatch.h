// What a hero magic does on its cast animation's hit frame, by magicType:
// a direct call into the battle, or a cast started with the cast's numbers.
#pragma once

#include <memory>

#include "combat/GameUnit.h"

class Hero;

namespace MagicDispatch {

void dispatch(int magicType, int level, double x, double y, const GameUnitPtr& target,
              const std::shared_ptr<Hero>& hero);

}  // namespace MagicDispatch
