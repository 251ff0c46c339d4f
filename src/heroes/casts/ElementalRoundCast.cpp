/*
 * Draws a spreading whirl, then drains the units within 200 of the hero one after another, each
 * loss followed by a matching gain for the hero. Victims are chosen once, at the start, and held
 * weakly, so each is checked again when its turn comes.
 */
#include "heroes/casts/ElementalRoundCast.h"

#include "battle/Cues.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

ElementalRoundCast::ElementalRoundCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void ElementalRoundCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    const double x = h->x, y = h->y;
    for (int i = 1; i <= 12; ++i)
        after(i, [x, y, i] {
            // The whirl's size argument climbs to 200 at i = 12, matching the search radius below.
            Cues::CreateRoundEffect(x, y, "manEffects/hero7/MiniTornadoAnimation", 200.0 / 12 * i, i, 1, units(),
                                        18.0 * i, false, true)
                .execute();
        });
    auto victims = CastEngine::getUnits(x, y, 200, h->team);
    const int n = static_cast<int>(victims.size());
    // With no victims no timer would ever end the cast, so it ends here.
    if (n == 0) return end();
    const double amount = 50.0 * power_;
    for (int k = 1; k <= n; ++k) {
        const GameUnitPtr& v = victims[static_cast<size_t>(k - 1)];
        fx(v->hartPoint.x, v->hartPoint.y - v->radius, "manEffects/hero7/ColdFrontEffect", v->mcGuyContainer);
        GameUnitWeak w = v;
        after(10 * k, [this, w, k, n, amount] {
            if (GameUnitPtr u = w.lock(); alive(u)) {
                fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero7/LifeOutEffect", u->mcGuyContainer);
                u->haveDemage(amount, 0);
            }
            // This delay starts at the drain, so victim k pays at 10k and the hero gains at 30 +
            // 20k: for k = 3, steps 30 and 90. The gain does not depend on the victim still
            // living, and the last one ends the cast.
            after(30 + 10 * k, [this, k, n, amount] {
                if (GameUnitPtr m = hero_.lock(); alive(m)) {
                    fx(m->hartPoint.x, m->hartPoint.y, "manEffects/hero7/LifeInEffect", m->mcGuyContainer);
                    m->addHp(amount, false);
                }
                if (k == n) end();
            });
        });
    }
}
