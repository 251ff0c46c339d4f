// Hero 5's dolls of peace: enemies round the aim become harmless dolls for a
// while, then themselves again.
#pragma once

#include "heroes/casts/CastCommand.h"

class SheepCast : public CastCommand {
public:
    SheepCast(double x, double y, double radius, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_, radius_;
    int power_;
};

// Puts a unit of `type` in the place of `old` on its road, taking its health
// (scaled to the new maximum when `keepFraction`), its gold and its coins, so
// that the pair pays them once; the old unit is eaten. Answers the new unit.
GameUnitPtr replaceOnRoad(const GameUnitPtr& old, int type, bool keepFraction);
