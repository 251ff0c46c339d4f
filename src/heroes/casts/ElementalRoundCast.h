// Hero 7's whirlwind: takes health from the units round the hero and gives
// it to the hero.
#pragma once

#include "heroes/casts/CastCommand.h"

class ElementalRoundCast : public CastCommand {
public:
    ElementalRoundCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
};
