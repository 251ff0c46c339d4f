// Hero 7's freeze: ice rings spreading from the hero, and the waves held
// while the field is frozen.
#pragma once

#include "heroes/casts/CastCommand.h"

class ElementalFreezeCast : public CastCommand {
public:
    ElementalFreezeCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
    double lx_ = 0, ly_ = 0;
    int team_ = TEAM_PLAYER;
};
