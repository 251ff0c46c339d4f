/*
 * Lists the units near the boss, then gives each of them two timers: one takes half the health it
 * had at the start, the next blasts round the boss and heals it. Units and boss are locked again
 * inside the timers, since either may die in between.
 */
#include "heroes/casts/HeelRoundCast.h"

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

HeelRoundCast::HeelRoundCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) { onEnd = std::move(end); }

void HeelRoundCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    std::vector<GameUnitPtr> list;
    for (const GameUnitPtr& u : CastEngine::getUnits(b->x, b->y, 250 * S, TEAM_NOBODY))
        if (u != b) list.push_back(u);
    fx(b->hartPoint.x, b->hartPoint.y - b->radius, "manEffects/hero4/CenterGlowEffect", b->mcGuyContainer);
    fx(b->x, b->y, "manEffects/hero4/GroundDustEffect", back());
    const int n = static_cast<int>(list.size());
    // The loop below would set no timer for an empty list, so end() has to be called here.
    if (n == 0) return end();
    for (int k = 1; k <= n; ++k) {
        GameUnitWeak w = list[static_cast<size_t>(k - 1)];
        // Set before any drain begins: a unit on 200 health gives a share of 100, which later
        // blasts for 100 and heals the boss by 50, even if the unit has died meanwhile.
        const double share = list[static_cast<size_t>(k - 1)]->hp * 0.5;
        after(5 * k, [this, w, k, n, share] {
            if (GameUnitPtr u = w.lock(); alive(u)) {
                fx(u->x, u->y, "manEffects/hero3/DeathDust", back());
                fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero4/LifeOutEffectFire", u->mcGuyContainer);
                u->haveDemage(share, 0);
            }
            // Counted from the drain, so unit k pays out at step 30 + 10k: the first at 40, the
            // second at 50.
            after(30 + 5 * k, [this, k, n, share] {
                if (GameUnitPtr bb = boss_.lock(); alive(bb)) {
                    fx(bb->x, bb->y, "manEffects/hero3/DeathDust", back());
                    // The radius is given once scaled and the blast scales it
                    // again, as the boss has always struck.
                    CastEngine::bigBum(bb->x, bb->y, 50 * S, share, GameUnit::ARMOR_MAGIC, true, bb->team);
                    bb->addHp(share * 0.5);
                }
                // The last unit has the latest timer. The test stands outside the boss check so
                // that a dead boss still lets the cast end.
                if (k == n) end();
            });
        });
    }
}
