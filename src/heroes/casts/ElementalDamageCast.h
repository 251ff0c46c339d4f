// Hero 7's burning rage: more damage for a while, paid in health.
#pragma once

#include "heroes/casts/CastCommand.h"

class ElementalDamageCast : public CastCommand {
public:
    ElementalDamageCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
    double bonus_;
};
