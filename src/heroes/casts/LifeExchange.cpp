/*
 * Swaps shares of full health, not points, in two steps: the unit takes the hero's share at once,
 * and the hero takes the unit's former share 15 steps later.
 */
#include "heroes/casts/LifeExchange.h"

#include <algorithm>
#include <cmath>

#include "core/UnitTypeIds.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

LifeExchange::LifeExchange(const std::shared_ptr<Hero>& hero, const GameUnitPtr& unit, int, EndFn end)
    : hero_(hero), unit_(unit) {
    onEnd = std::move(end);
}

void LifeExchange::execute() {
    auto hero = hero_.lock();
    GameUnitPtr u = unit_.lock();
    if (!hero || !hero->isAlive() || !alive(u)) return;
    GameUnitPtr h = hero->man;
    fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero4/HartOutEffect", u->mcGuyContainer);
    // Must be read before the unit's health is overwritten below. The floor of 1 guards the
    // division against a zero maximum.
    const double f = u->hp / std::max(1.0, u->maxHp);
    // A unit with a maximum of 200 facing a hero on 30 of 120 gets 50.
    double hp = std::floor(u->maxHp * h->hp / std::max(1.0, h->maxHp));
    // These four types never drop below half their maximum: the 50 above would become 100.
    if (u->type == UnitType::THE_PALE_QUEEN || u->type == UnitType::THE_PALE_KING || u->type == UnitType::FROST_TYRANT ||
        u->type == UnitType::SANDWORM_TYRANT)
        hp = std::max(hp, std::floor(u->maxHp * 0.5));
    u->hp = hp;
    u->haveDemage(0, 0);
    after(15, [this, f] {
        auto hh = hero_.lock();
        if (hh && hh->isAlive()) {
            GameUnitPtr m = hh->man;
            // At least 1, so a tiny share cannot leave the hero on zero.
            m->hp = std::max(1.0, std::floor(m->maxHp * f));
            m->haveDemage(0, 0);
            fx(m->x, m->y - 2, "manEffects/hero4/HartEatEffect", units(), {}, static_cast<double>(m->leftOrRight));
        }
        remove();
    });
}
