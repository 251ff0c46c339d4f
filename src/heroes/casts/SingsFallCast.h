// Hero 6's falling sign: a sign crushes an enemy, its health dealt round the
// spot.
#pragma once

#include "heroes/casts/CastCommand.h"

class SingsFallCast : public CastCommand {
public:
    SingsFallCast(const GameUnitPtr& enemy, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak enemy_;
    int v_;
};
