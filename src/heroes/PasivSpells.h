// The on-hit effects of the passive magics: each is built with the unit it
// acts on, its numbers and a chance in per cent, and applied once by execute.
#pragma once

#include "combat/GameUnit.h"

namespace PasivSpells {

// Chance tests draw 1..100 from the battle's generator.
bool roll(double chance);

struct StunChance {
    GameUnitPtr unit;
    int steps = 0, kind = 2;
    double chance = 100;
    void execute() const;
};
struct FireChance {
    GameUnitPtr unit;
    double demage = 0, chance = 100;
    void execute() const;
};
struct FreezeOrFireChance {
    GameUnitPtr unit;
    int steps = 0;
    double demage = 0, chance = 100;
    void execute() const;
};
struct KillChance {
    GameUnitPtr unit;
    double chance = 100;
    void execute() const;
};
struct StoneHitAround {
    GameUnitPtr unit;
    int level = 0;
    void execute() const;
};
struct VampiricStrike {
    GameUnitPtr unit;
    double amount = 0;
    void execute() const;
};
struct AddFriendChance {
    GameUnitPtr unit;
    int level = 0;
    bool hasPoint = false;
    double px = 0, py = 0;
    // The clone made, or null (tests).
    GameUnitPtr execute() const;
};

// The melee-hit and periodic passives the battle unit hands over.
void pasivHit(const GameUnitPtr& unit, int passive, int level);
// A bolt's hit passives (5, 10, 35) for the hero whose body is shooterType.
void boltHit(int passive, int level, const GameUnitPtr& target, int shooterType);

}  // namespace PasivSpells
