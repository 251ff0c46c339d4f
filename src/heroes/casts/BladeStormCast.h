// Hero 8's blade storm: the blows fall on random enemies over the field.
#pragma once

#include <memory>

#include "heroes/casts/BladeFlurryCast.h"

class BladeStormCast : public BladeFlurryCast {
public:
    BladeStormCast(const std::shared_ptr<Hero>& hero, int power, EndFn onEnd = {});

private:
    void blow(int k) override;
};
