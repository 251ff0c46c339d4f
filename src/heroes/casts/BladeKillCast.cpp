/*
 * Rains blows on one chosen enemy and brings the hero back as soon as a blow finds that enemy
 * dead, while the leftover timers run on until the last one removes the cast.
 */
#include "heroes/casts/BladeKillCast.h"

#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

// Power 2 makes 15 blows, the last at step 150.
BladeKillCast::BladeKillCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& enemy, int power, EndFn end)
    : BladeFlurryCast(hero, 5 * power + 5, 10, std::move(end)), enemy_(enemy) {}

void BladeKillCast::blow(int k) {
    GameUnitPtr e = enemy_.lock();
    if (alive(e)) {
        const double m = rnd(1, 100) > 50 ? -1 : 1;
        fx(e->x, e->y, nextEffect(), units(), {}, m);
        e->haveDemage(demage_, 0);
        bladeProcs(e, hidden_.twin);
        bladeSound();
    } else {
        eventEnd();
    }
    if (k == n_) {
        eventEnd();
        remove();
    }
}

void BladeKillCast::eventEnd() {
    // Blows after the enemy's death and the last blow may all come here, so a hero already back is
    // left alone.
    if (hidden_.returned) return;
    auto hero = hero_.lock();
    if (!hero) return;
    bringBack(*hero, hidden_, hidden_.x, hidden_.y);
    if (hero->man) {
        const UnitPoint h = hero->man->heart();
        fx(h.x, h.y, "manEffects/hero8/HideBladeMasterEffect");
    }
    SoundManager::playSound("sndHero8EndCast");
    EndFn cb = onEnd;
    // Cleared before the call so the callback cannot run twice.
    onEnd = nullptr;
    if (cb) cb();
}
