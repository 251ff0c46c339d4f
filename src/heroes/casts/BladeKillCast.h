// Hero 8's blade strike: the blows fall on one enemy.
#pragma once

#include <memory>

#include "heroes/casts/BladeFlurryCast.h"

class BladeKillCast : public BladeFlurryCast {
public:
    BladeKillCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& enemy, int power, EndFn onEnd = {});

private:
    void blow(int k) override;
    void eventEnd();
    GameUnitWeak enemy_;
};
