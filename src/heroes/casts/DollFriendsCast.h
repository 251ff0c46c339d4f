// Hero 5's dolls of war: the player's units round a chosen friend become
// angry dolls that walk the road back towards its start.
#pragma once

#include "heroes/casts/CastCommand.h"

class DollFriendsCast : public CastCommand {
public:
    DollFriendsCast(double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_;
    int power_;
};
