/*
 * Raises the hero's damage at once, takes health every 90 steps, and on the twentieth payment,
 * 1800 steps in, removes the bonus.
 */
#include "heroes/casts/ElementalDamageCast.h"

#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

ElementalDamageCast::ElementalDamageCast(const GameUnitPtr& hero, int power, EndFn end)
    : hero_(hero), power_(power), bonus_(hero ? hero->getDemage(1) * 0.5 * power : 0) {
    onEnd = std::move(end);
}

void ElementalDamageCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!alive(h)) return;
    fx(h->x, h->y, "manEffects/hero7/BackFire", effects());
    h->addEffect(0, h->hartPoint.y - h->radius - 10, "manEffects/hero7/EyeAnimation");
    h->addDemage(bonus_);
    const double cost = 2 + 3 * power_;
    for (int k = 1; k <= 20; ++k)
        after(90 * k, [this, k, cost] {
            GameUnitPtr m = hero_.lock();
            // At power 3 a payment is 11; it is skipped when health is 11 or less.
            if (alive(m) && m->hp > cost) m->haveDemage(cost, 0);
            if (k != 20 || !alive(m)) return;
            m->addDemage(-bonus_);
            m->removeEffect("manEffects/hero7/EyeAnimation");
            fx(m->x, m->y, "manEffects/hero7/BackFire", effects());
            end();
        });
}
