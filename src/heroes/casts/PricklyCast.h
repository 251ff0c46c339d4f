// Boss 134's spike line, thrown towards the farthest enemy in its reach.
#pragma once

#include "heroes/casts/CastCommand.h"

class PricklyCast : public CastCommand {
public:
    explicit PricklyCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;
    int points() const { return count_; }

private:
    GameUnitWeak boss_;
    double sx_, sy_, theta_;
    int team_, count_;
};
