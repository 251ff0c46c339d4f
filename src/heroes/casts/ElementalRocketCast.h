// Hero 7's fire line: blasts and fire at points along the line from the
// caster to the aim, as many at each point as the magic's level.
#pragma once

#include "heroes/casts/CastCommand.h"

// A source for the fire line: a unit, or a bare point and team.
struct CastSource {
    double x = 0, y = 0;
    int team = TEAM_PLAYER;
};

class ElementalRocketCast : public CastCommand {
public:
    ElementalRocketCast(CastSource source, double x, double y, int power, EndFn onEnd = {});
    void execute() override;
    int points() const { return count_; }

private:
    CastSource src_;
    int power_, count_;
    double theta_;
};
