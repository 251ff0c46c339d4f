/*
 * Sets off three blasts, at steps 7, 14 and 21, each up to 50 from the aim on both axes; the third
 * removes the cast.
 */
#include "heroes/casts/SheepFireCast.h"

#include "core/SoundManager.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

SheepFireCast::SheepFireCast(double x, double y) : x_(x), y_(y) {}

void SheepFireCast::execute() {
    for (int k = 1; k <= 3; ++k) {
        // Drawn before the timer, so that blast and picture share one spot.
        const double px = x_ + rnd(-50, 50), py = y_ + rnd(-50, 50);
        after(7 * k, [this, k, px, py] {
            CastEngine::bigBum(px, py, 50, 100, 0, true, TEAM_PLAYER);
            fx(px, py, "effects/BotleBang", units());
            SoundManager::playSound("sndBarrelExplosion");
            if (k == 3) remove();
        });
    }
}
