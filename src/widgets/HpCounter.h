// The health bar above a unit: a still of the 25-frame sheet "HpCounter",
// frame 1 empty, the last frame full.
#pragma once

#include <memory>

#include "core/EffectsEngine.h"
#include "platform/Display.h"

class HpCounter;
using HpCounterPtr = std::shared_ptr<HpCounter>;

class HpCounter {
public:
    // Full (the last frame) at (0, 0) of the parent.
    static HpCounterPtr create(const plat::GroupPtr& parent);

    // The frame for hp / maxHp, always within the sheet. A negative hp
    // changes nothing; a maxHp of 0 or less reads as full while hp > 0.
    void setProgress(double hp, double maxHp);
    // The frame setProgress would show, without showing it (0: no change).
    static int frameFor(double hp, double maxHp, int frames);
    void clearIt();

    EffectSpritePtr sprite;  // null when the sheet can't be loaded
};
