// Fire called down on marked enemies of a boss, 180 steps after the mark.
#pragma once

#include "heroes/casts/CastCommand.h"

class InfernoBossCast : public CastCommand {
public:
    InfernoBossCast(const GameUnitPtr& boss, int count = 3, EndFn onEnd = {});
    void execute() override;
    int count() const { return count_; }

private:
    GameUnitWeak boss_;
    int count_, fired_ = 0;
};
