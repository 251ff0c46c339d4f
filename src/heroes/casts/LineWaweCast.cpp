/*
 * Lays fifteen strikes in a straight line, 20 apart, from where the hero stands at the start. The
 * aim gives only the direction, so the line is 300 long however near the aim is.
 */
#include "heroes/casts/LineWaweCast.h"

#include <cmath>

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

LineWaweCast::LineWaweCast(const GameUnitPtr& hero, double x, double y, int power, EndFn end)
    : hero_(hero), tx_(x), ty_(y), power_(power) {
    onEnd = std::move(end);
}

void LineWaweCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    const double sx = h->x, sy = h->y, th = std::atan2(ty_ - sy, tx_ - sx);
    fx(sx, sy, "manEffects/hero4/CenterGlowEffect", back());
    for (int i = 1; i <= 15; ++i) {
        const double px = sx + i * 20 * std::cos(th), py = sy + i * 20 * std::sin(th);
        // Spikes show at step 3i and strike five steps later: the first at 8, the last at 50.
        after(3 * i, [this, i, px, py] {
            EffectsEngine::createLiteEffects(px, py, "manEffects/hero4/SpikesEffectSmall", back(), 3, 3, "", 30, 30);
            after(5, [this, i, px, py] {
                // A radius of 50 is wider than the spacing, so neighbouring strikes overlap and
                // can hit one unit several times.
                CastEngine::bigBum(px, py, 50, 10 * power_, 0, true, TEAM_PLAYER);
                CastEngine::setStun(px, py, 50, 150 * power_, true, 1, TEAM_PLAYER);
                if (i == 15) end();
            });
        });
    }
}
