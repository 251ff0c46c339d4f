/*
 * Sets off ten blasts at one fixed spot, two steps apart, the radius growing from 15 to 150.
 */
#include "heroes/casts/RadiusWaweCast.h"

#include "battle/Cues.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

RadiusWaweCast::RadiusWaweCast(double x, double y, int power, EndFn end) : x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void RadiusWaweCast::execute() {
    Cues::CreateRoundWaveEmiter(x_, y_, "manEffects/hero4/SpikesEffect", units()).execute();
    for (int i = 1; i <= 10; ++i)
        after(2 * i, [this, i] {
            // Each blast covers the whole circle, so a unit near the middle can be struck ten
            // times, for 25 each at power 1.
            CastEngine::bigBum(x_, y_, 15 * i, 5 + 20 * power_, 0, true, TEAM_PLAYER);
            if (i == 10) end();
        });
}
