/*
 * Opens a window in which the static shotsCount is above zero, and doShot reads that count at each
 * shot to send extra rockets at units near the target. As the count is shared, it serves whichever
 * unit calls doShot.
 */
#include "heroes/casts/TriplShotCast.h"

#include <cmath>

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

int TriplShotCast::shotsCount = 0;

TriplShotCast::TriplShotCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void TriplShotCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!alive(h)) return;
    h->addEffect(h->hartPoint.x, h->hartPoint.y, "manEffects/hero6/JinPowerAnimation");
    // Power 1 allows 3 extra bolts, power 3 allows 7.
    shotsCount = 2 * power_ + 1;
    after(1800, [this] {
        if (GameUnitPtr m = hero_.lock(); alive(m)) {
            m->removeEffect("manEffects/hero6/JinPowerAnimation");
            fx(m->x, m->y, kCircle, back(), {}, 0.5, 0.5);
        }
        // Reset outside the check above, so the window closes even if the hero has died.
        shotsCount = 0;
        end();
    });
}

void TriplShotCast::doShot(const GameUnitPtr& s) {
    if (!alive(s)) return;
    GameUnitPtr t = s->currentTarget.lock();
    if (!t) return;
    const UnitPoint f = firePoint(*s);
    const double angle = std::atan2(s->y - t->y, s->x - t->x) / 3.14 * 180 - 90;
    CastEngine::createRocket(s->getDemage(), 30, f.x, f.y, s->type, t, angle, 0, 0, s->armorType, s->team);
    if (shotsCount <= 0) return;
    int k = 0;
    for (const GameUnitPtr& o : CastEngine::getUnits(t->x, t->y, 75, s->team)) {
        if (o == t) continue;
        // The main target is skipped before k grows, so it uses up no extra bolt.
        if (k++ >= shotsCount) break;
        CastEngine::createRocket(s->getDemage(), 30, f.x, f.y, s->type, o, angle, 0, 0, s->armorType, s->team);
    }
}
