/*
 * Kills the victim at once and, 16 steps later, heals round the hero by an amount worked out from
 * the victim's health. Both units are held weakly and locked when needed, so the hero may be gone
 * by the time the heal falls.
 */
#include "heroes/casts/HeelKillCast.h"

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

HeelKillCast::HeelKillCast(const GameUnitPtr& hero, const GameUnitPtr& victim, int power, EndFn end)
    : hero_(hero), victim_(victim), power_(power) {
    onEnd = std::move(end);
}

void HeelKillCast::execute() {
    GameUnitPtr v = victim_.lock();
    if (!alive(v)) return;
    const double hx = v->x + v->hartPoint.x, hy = v->y + v->hartPoint.y;
    fx(hx, hy, "manEffects/hero3/BeastFireEffect", units());
    fx(hx, hy, "manEffects/hero3/HeroSoul", effects());
    // Fixed before the kill: a victim on 80 health with power 2 gives 160.
    const double amount = v->hp * power_;
    v->death(0);
    GameUnitPtr h = hero_.lock();
    // Kept so that the delayed heal still has a place and a side if the hero is gone by then.
    const double px = h ? h->x : 0, py = h ? h->y : 0;
    const int team = h ? h->team : TEAM_PLAYER;
    after(16, [this, amount, px, py, team] {
        GameUnitPtr hh = hero_.lock();
        const double x = hh ? hh->x : px, y = hh ? hh->y : py;
        fx(x, y, "manEffects/hero3/HeelCircle", back());
        CastEngine::heelSomeOne(x, y, 100, amount, team, true, true);
        end();
    });
}
