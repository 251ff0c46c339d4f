// The stun machine's strike: one blast that stuns and damages round it.
#pragma once

#include "heroes/casts/CastCommand.h"

class StunDemageCast : public CastCommand {
public:
    StunDemageCast(double x, double y, double radius, int steps, double demage, int team);
    void execute() override;

private:
    double x_, y_, radius_, demage_;
    int steps_, team_;
};
