// Hero 4's spike ring: a blast that widens round the hero in ten steps.
#pragma once

#include "heroes/casts/CastCommand.h"

class RadiusWaweCast : public CastCommand {
public:
    RadiusWaweCast(double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_;
    int power_;
};
