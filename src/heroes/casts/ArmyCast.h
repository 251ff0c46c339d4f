// Hero 5's rhinos: two charging beasts, one each side of the hero.
#pragma once

#include "heroes/casts/CastCommand.h"

class ArmyCast : public CastCommand {
public:
    ArmyCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
};
