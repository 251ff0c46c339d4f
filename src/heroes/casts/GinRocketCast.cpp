/*
 * Hides the hero, sends a rocket from its old place to the aim, and 90 steps later brings it back
 * there with its saved health.
 */
#include "heroes/casts/GinRocketCast.h"

#include "combat/FireBall.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

GinRocketCast::GinRocketCast(const std::shared_ptr<Hero>& hero, double x, double y, int power, EndFn end)
    : hero_(hero), x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void GinRocketCast::execute() {
    auto hero = hero_.lock();
    if (!hero || !hero->isAlive()) {
        // Without a living hero the callback is dropped uncalled.
        remove();
        return;
    }
    // This pointer keeps the old body readable after hide deletes it.
    GameUnitPtr body = hero->man;
    const double fy = body->y + body->hartPoint.y;
    const int team = body->team;
    hidden_ = hide(*hero, false);
    CastEngine::fireBallFall(body->x, fy, x_, y_, 100, 100.0 * power_, FireBall::TYPE_GIN_ROCKET, 60, nullptr, 0,
                             team);
    SoundManager::tPlaySound("sndHero6Cast1End", 85);
    // Longer than the rocket's 60 steps, so the hero returns after it.
    after(90, [this] {
        if (auto h = hero_.lock()) {
            bringBack(*h, hidden_, x_, y_);
            if (h->man) fx(h->man->x, h->man->y, "manEffects/hero6/JinDeathEffect", effects());
        }
        end();
    });
}
