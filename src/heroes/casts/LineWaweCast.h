// Hero 4's spike line: fifteen strikes marching from the hero to the aim,
// each stunning what it hits.
#pragma once

#include "heroes/casts/CastCommand.h"

class LineWaweCast : public CastCommand {
public:
    LineWaweCast(const GameUnitPtr& hero, double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    double tx_, ty_;
    int power_;
};
