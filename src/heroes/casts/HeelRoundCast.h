// Boss 133's life drain: half the health of every unit round it, dealt back
// as blasts that also heal the boss.
#pragma once

#include "heroes/casts/CastCommand.h"

class HeelRoundCast : public CastCommand {
public:
    explicit HeelRoundCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak boss_;
};
