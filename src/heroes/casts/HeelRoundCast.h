// Boss 133's life drain: it takes half the health of every unit round it;
// each share then blasts round the boss and heals it by half.
#pragma once

#include "heroes/casts/CastCommand.h"

class HeelRoundCast : public CastCommand {
public:
    explicit HeelRoundCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak boss_;
};
