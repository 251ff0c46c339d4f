/*
 * Aims in the constructor, which stores the start, the angle and the number of strikes; execute()
 * only sets timers from these. The line therefore stays as it was at construction even if the boss
 * or its target moves.
 */
#include "heroes/casts/PricklyCast.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

PricklyCast::PricklyCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) {
    onEnd = std::move(end);
    sx_ = boss ? boss->x : 0;
    sy_ = boss ? boss->y : 0;
    team_ = boss ? boss->team : TEAM_ENEMY;
    GameUnitPtr far;
    // Below zero, so that a unit standing right on the boss can still be chosen.
    double best = -1;
    if (boss)
        for (const GameUnitPtr& u : CastEngine::getUnits(sx_, sy_, 300, team_)) {
            const UnitPoint h = u->heart();
            const double d = GameEngine::dist2(h.x, h.y, sx_, sy_);
            if (d > best) best = d, far = u;
        }
    const double tx = far ? far->x : sx_, ty = far ? far->y : sy_;
    // The two extra strikes carry the line past the target: 200 away gives 6 + 2 = 8 strikes,
    // reaching 240. With no target the distance is 0 and two remain.
    count_ = static_cast<int>(std::floor(std::sqrt(GameEngine::dist2(sx_, sy_, tx, ty)) / 30)) + 2;
    theta_ = std::atan2(ty - sy_, tx - sx_);
}

void PricklyCast::execute() {
    for (int i = 1; i <= count_; ++i) {
        // Each strike strays up to 30 from the line on both axes.
        const double px = sx_ + i * 30 * std::cos(theta_) + rnd(-30, 30);
        const double py = sy_ + i * 30 * std::sin(theta_) + rnd(-30, 30);
        after(3 * i + 1, [this, i, px, py] {
            fx(px, py, "manEffects/PricklyEffect", units(), {}, rnd(1, 2) == 1 ? -1.0 : 1.0, rnd(50, 100) / 100.0);
            CastEngine::setStun(px, py, 30, 120, true, 1, team_);
            CastEngine::bigBum(px, py, 30, 50, 0, true, team_);
            if (i == count_) end();
        });
    }
}
