// The ship cannon's shot: three blasts round the aimed spot.
#pragma once

#include "heroes/casts/CastCommand.h"

class SheepFireCast : public CastCommand {
public:
    SheepFireCast(double x, double y);
    void execute() override;

private:
    double x_, y_;
};
