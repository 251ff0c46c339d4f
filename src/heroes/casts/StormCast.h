// Hero 1's storm: clouds gather over the spot and each strike hits one
// random unit under it.
#pragma once

#include "heroes/casts/CastCommand.h"

class StormCast : public CastCommand {
public:
    StormCast(double x, double y, int power, int team, EndFn onEnd = {});
    void execute() override;
    void stormHit(int k, double x, double y);
    int count() const { return n_; }

private:
    double x_, y_;
    int power_, team_, n_;
};
