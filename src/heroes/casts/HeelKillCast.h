// Hero 3's sacrifice: a unit dies and its health heals the units round the
// hero.
#pragma once

#include "heroes/casts/CastCommand.h"

class HeelKillCast : public CastCommand {
public:
    HeelKillCast(const GameUnitPtr& hero, const GameUnitPtr& victim, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_, victim_;
    int power_;
};
