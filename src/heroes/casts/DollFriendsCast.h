// Hero 5's dolls of war: enemies round the aim become dolls that fight for
// the player.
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
