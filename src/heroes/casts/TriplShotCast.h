// Hero 6's extra bolts: while it lasts every shot of the hero's body also
// strikes units near the target.
#pragma once

#include "heroes/casts/CastCommand.h"

class TriplShotCast : public CastCommand {
public:
    static int shotsCount;
    TriplShotCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;
    // One ranged shot of a unit of hero 6's body type, with its extra bolts.
    static void doShot(const GameUnitPtr& shooter);

private:
    GameUnitWeak hero_;
    int power_;
};
