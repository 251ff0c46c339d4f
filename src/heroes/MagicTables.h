// The numbers of the fifty hero magics: how each is aimed, its mana cost and
// cooldown by level, and the summoning tables.
#pragma once

#include <vector>

namespace MagicTables {

enum class Aim { Instant, Zone, Enemy, Friend, Any };

extern const std::vector<int> zoneMagics, enemyUnitsMagics, friendUnitsMagics;
extern const std::vector<int> friendTypeArray, beastTypeArray;

Aim aimOf(int magicType);
// Seconds at normal speed and mana, for magicType 1..50 and level 1..4
// (clamped); 0 for passives and unknown types.
int coolDown(int magicType, int level);
int manaCost(int magicType, int level);
// The magics that get an icon: active and with a row in the tables.
bool isActive(int magicType);

}  // namespace MagicTables
