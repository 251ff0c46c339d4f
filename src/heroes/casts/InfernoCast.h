// One fall of fire at a spot: a burning ground and its rings.
#pragma once

#include "heroes/casts/CastCommand.h"

class InfernoCast : public CastCommand {
public:
    InfernoCast(double x, double y, int team, double demage = 5, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_, demage_;
    int team_;
};
