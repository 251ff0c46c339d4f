// The passive magics: the chance test their effects share, and which hit or
// timer applies which effect. Each effect (StunChance and the others) is built
// with the unit it acts on, its numbers and a chance in per cent, and applied
// once by execute.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

// Chance tests draw 1..100 from the battle's generator.
bool roll(double chance);
// Given and not dead.
bool alive(const GameUnitPtr& u);

// A melee hit's passives (5, 10, 35, 38, 40; the armour break 25 is the
// unit's own). Any other passive is not a melee one and does nothing here.
void pasivHit(const GameUnitPtr& unit, int passive, int level);
// The passives of a hero body's 30-step beat (20, 30); nothing for others.
void pasivTimer(const GameUnitPtr& unit, int passive, int level);
// A bolt's hit passives (5, 10, 35) for the hero whose body is shooterType.
void boltHit(int passive, int level, const GameUnitPtr& target, int shooterType);

}  // namespace PasivSpells
