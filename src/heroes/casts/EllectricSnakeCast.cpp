#include "heroes/casts/EllectricSnakeCast.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

EllectricSnakeCast::EllectricSnakeCast(const GameUnitPtr& hero, const GameUnitPtr& enemy, int power, EndFn end)
    : hero_(hero), enemy_(enemy), power_(power), d_(20 + 10 * power) {
    onEnd = std::move(end);
}

void EllectricSnakeCast::setDemage(const GameUnitPtr& u, int k) {
    (void)k;
    auto& a = u->demageArray;
    const double attack = a.size() > 1 ? a[1] : 0;
    const double drain = attack < 5 ? std::max(0.0, attack - 1) : 5;
    u->haveDemage(d_, 0);
    // The unit's attack never drops below 1, so what it loses may be less
    // than the drain, in either attack: give back what was lost, not more.
    const double before1 = a.size() > 1 ? a[1] : 0, before2 = a.size() > 2 ? a[2] : 0;
    u->addDemage(-drain);
    const double took1 = a.size() > 1 ? before1 - a[1] : 0, took2 = a.size() > 2 ? before2 - a[2] : 0;
    u->addEffect(u->hartPoint.x, u->hartPoint.y - 2 * u->radius, "manEffects/hero6/JinSnakeBadAnimation");
    fx(u->x, u->y, kCircle, back(), {}, 0.5, 0.5);
    GameUnitWeak w = u;
    after(600, [w, took1, took2] {
        GameUnitPtr v = w.lock();
        if (!alive(v)) return;
        auto& b = v->demageArray;
        if (b.size() > 1) b[1] += took1;
        if (b.size() > 2) b[2] += took2;
        v->removeEffect("manEffects/hero6/JinSnakeBadAnimation");
        fx(v->x, v->y, kCircle, back(), {}, 0.5, 0.5);
    });
}

// The last victim sends the bolt back: the hero takes 5 attack and D health
// per victim and glows for 600 steps, after which the cast ends.
void EllectricSnakeCast::giveBack(const GameUnitPtr& last) {
    GameUnitPtr hh = hero_.lock();
    if (!alive(hh)) return;
    const UnitPoint from = last->heart(), to = hh->heart();
    bolt(from.x, from.y, to.x, to.y);
    hh->addDemage(5.0 * victims_);
    hh->addHp(d_ * victims_);
    hh->addEffect(hh->hartPoint.x, hh->hartPoint.y - 2 * hh->radius, "manEffects/hero6/JinSnakeGoodAnimation2");
    fx(hh->x, hh->y, kCircle, back());
    after(600, [this] {
        if (GameUnitPtr m = hero_.lock(); alive(m)) {
            m->addDemage(-5.0 * victims_);
            m->removeEffect("manEffects/hero6/JinSnakeGoodAnimation2");
            fx(m->x, m->y, kCircle, back());
            end();
        }
    });
}

void EllectricSnakeCast::execute() {
    GameUnitPtr h = hero_.lock(), e = enemy_.lock();
    if (!h) return;
    if (e) {
        const UnitPoint eh = e->heart();
        bolt(h->x, h->y - 95, eh.x, eh.y);
    }
    if (!alive(e)) return end();
    const int J = 3 + 2 * power_;
    // The chosen enemy is where the chain starts: marked, so no jump comes
    // back to it.
    e->isDemaged = true;
    std::vector<GameUnitPtr> chain = {e};
    for (int k = 1; k <= J; ++k) {
        GameUnitPtr cur = chain.back();
        GameUnitPtr next = GameEngine::findFirstTarget(cur->x, cur->y, h->team);
        if (!next) break;
        next->isDemaged = true;
        chain.push_back(next);
    }
    victims_ = static_cast<int>(chain.size()) - 1;
    if (victims_ == 0) {
        setDemage(e, 0);
        giveBack(e);
        return;
    }
    for (int k = 1; k <= victims_; ++k) {
        GameUnitWeak prev = chain[static_cast<size_t>(k - 1)], vic = chain[static_cast<size_t>(k)];
        after(5 * k, [this, k, prev, vic] {
            GameUnitPtr p = prev.lock(), v = vic.lock();
            if (!p || !alive(v)) return;
            const UnitPoint a = p->heart(), b = v->heart();
            bolt(a.x, a.y, b.x, b.y);
            if (v->isSleep) return;
            setDemage(v, k);
            if (k == victims_) giveBack(v);
        });
    }
}
