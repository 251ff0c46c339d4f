/*
 * Lays blasts every 30 units from the source towards the aim. The constructor fixes the number of
 * points and the angle; execute scatters the blasts and gives each its own timer.
 */
#include "heroes/casts/ElementalRocketCast.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

ElementalRocketCast::ElementalRocketCast(CastSource source, double x, double y, int power, EndFn end)
    : src_(source), power_(power) {
    onEnd = std::move(end);
    // Rounded down: a distance of 100 gives 3 points, and one under 30 gives none, so execute then
    // does nothing.
    count_ = static_cast<int>(std::floor(std::sqrt(GameEngine::dist2(src_.x, src_.y, x, y)) / 30));
    theta_ = std::atan2(y - src_.y, x - src_.x);
}

void ElementalRocketCast::execute() {
    if (count_ <= 0 || power_ <= 0) return;
    for (int i = 1; i <= count_; ++i)
        for (int j = 1; j <= power_; ++j) {
            const double px = src_.x + i * 30 * std::cos(theta_) + rnd(-50, 50);
            const double py = src_.y + i * 30 * std::sin(theta_) + rnd(-50, 50);
            // The last blast of the last point has the longest delay, so it can end the cast. With
            // 3 points at power 2 that is step 11.
            after(3 * i + j, [this, i, j, px, py] {
                const double m = rnd(1, 2) == 1 ? -1 : 1;
                fx(px, py, "manEffects/hero7/BackFire", units(), {}, m, rnd(50, 100) / 100.0);
                fx(px + rnd(-20, 20), py + rnd(-20, 20), "manEffects/hero3/BeastFireEffect", units(), {}, m);
                fx(px, py, "manEffects/hero7/HotBackEffect", back());
                // At power 3 the blast deals 20 and the fire is set with 11.
                CastEngine::bigBum(px, py, 50, 5 + 5 * power_, 0, true, src_.team);
                CastEngine::setFire(px, py, 50, 5 + 2 * power_, true, src_.team);
                if (i == count_ && j == power_) end();
            });
        }
}
