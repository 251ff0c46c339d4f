/*
 * Holds the heroes' timed powers: draining lightning, extra bolts, burning rage, a life-stealing
 * whirlwind and a freeze. They act in execute() and leave the later hits and the undoing to
 * timers. An attack bonus is added at the start and taken off later by the same amount, so the
 * number must not change in between. Units are held weakly and locked again when a timer fires, so
 * the dead are skipped. The extra bolts are the exception in how they work: execute() only opens a
 * shared count, which doShot reads at each shot.
 */
#include "heroes/casts/BuffCasts.h"

#include <algorithm>
#include <cmath>

#include "battle/Commands.h"
#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "core/GameData.h"

using namespace CastKit;

// Shared by all shooters that go through doShot, and above zero while the extra bolts last.
int TriplShotCast::shotsCount = 0;

namespace {
constexpr double S = GameData::SCALE_CONST;
const char* kCircle = "manEffects/hero6/CastDownCircle";

void bolt(double x1, double y1, double x2, double y2) {
    Commands::CreateEffectElectric(x1, y1, x2, y2, "manEffects/hero6/JinSnake", effects()).execute();
}
}  // namespace

// ---- draining lightning --------------------------------------------------------------

EllectricSnakeCast::EllectricSnakeCast(const GameUnitPtr& hero, const GameUnitPtr& enemy, int power, EndFn end)
    : hero_(hero), enemy_(enemy), power_(power), d_(20 + 10 * power) {
    onEnd = std::move(end);
}

// Hits the unit and weakens its attack for 600 steps. What was taken is remembered per attack
// slot, because the two may lose different amounts.
void EllectricSnakeCast::setDemage(const GameUnitPtr& u, int k) {
    (void)k;
    auto& a = u->demageArray;
    const double attack = a.size() > 1 ? a[1] : 0;
    // Takes 5 from an attack of 5 or more, and from a weaker one just enough to leave 1: an attack
    // of 3 loses 2, and one of 0.5 loses nothing.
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
        // Written straight into the slots, as one addDemage call could not give each its own
        // amount back.
        if (b.size() > 1) b[1] += took1;
        if (b.size() > 2) b[2] += took2;
        v->removeEffect("manEffects/hero6/JinSnakeBadAnimation");
        fx(v->x, v->y, kCircle, back(), {}, 0.5, 0.5);
    });
}

// Builds the whole chain first and then plays it out, one jump each 5 steps. The first bolt is
// drawn even to an enemy already dead, but then the cast ends there.
void EllectricSnakeCast::execute() {
    GameUnitPtr h = hero_.lock(), e = enemy_.lock();
    if (!h) return;
    if (e) {
        const UnitPoint eh = e->heart();
        bolt(h->x, h->y - 95, eh.x, eh.y);
    }
    if (!alive(e)) return end();
    // The most jumps allowed: 7 at power 2. The chain stops sooner when no further target is
    // found.
    const int J = 3 + 2 * power_;
    std::vector<GameUnitPtr> chain = {e};
    for (int k = 1; k <= J; ++k) {
        GameUnitPtr cur = chain.back();
        // The search starts from the unit reached last, not from the hero, so the chain can wander
        // away from him.
        GameUnitPtr next = GameEngine::findFirstTarget(cur->x, cur->y, h->team);
        if (!next) break;
        next->isDemaged = true;
        chain.push_back(next);
    }
    // The first entry is where the chain starts, so it is not counted as a jump.
    victims_ = static_cast<int>(chain.size()) - 1;
    // With nowhere to jump, the chosen enemy takes the hit itself and the hero gains nothing.
    if (victims_ == 0) {
        setDemage(e, 0);
        return;
    }
    for (int k = 1; k <= victims_; ++k) {
        GameUnitWeak prev = chain[static_cast<size_t>(k - 1)], vic = chain[static_cast<size_t>(k)];
        after(5 * k, [this, k, prev, vic] {
            GameUnitPtr p = prev.lock(), v = vic.lock();
            if (!p || !alive(v)) return;
            const UnitPoint a = p->heart(), b = v->heart();
            bolt(a.x, a.y, b.x, b.y);
            // A sleeping unit shows the bolt but takes no damage.
            if (v->isSleep) return;
            setDemage(v, k);
            if (k != victims_) return;
            GameUnitPtr hh = hero_.lock();
            if (!alive(hh)) return;
            const UnitPoint hp = hh->heart();
            bolt(b.x, b.y, hp.x, hp.y);
            // The last jump pays the hero for the whole chain. At power 2 with 4 victims, d_ is
            // 40, so he gains 20 attack and 160 health; the health stays, while the attack goes
            // after 600 steps.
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
        });
    }
}

// ---- extra bolts ---------------------------------------------------------------------

TriplShotCast::TriplShotCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void TriplShotCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!alive(h)) return;
    h->addEffect(h->hartPoint.x, h->hartPoint.y, "manEffects/hero6/JinPowerAnimation");
    // Power 2 allows 5 extra bolts per shot, not 5 in all, since doShot does not use the count up.
    shotsCount = 2 * power_ + 1;
    after(1800, [this] {
        if (GameUnitPtr m = hero_.lock(); alive(m)) {
            m->removeEffect("manEffects/hero6/JinPowerAnimation");
            fx(m->x, m->y, kCircle, back(), {}, 0.5, 0.5);
        }
        // Reset outside the check, so the extra bolts stop even if the hero has died.
        shotsCount = 0;
        end();
    });
}

// Fires at the shooter's current target, then at others near it while the extra bolts are on.
// Without a target nothing is fired.
void TriplShotCast::doShot(const GameUnitPtr& s) {
    if (!alive(s)) return;
    GameUnitPtr t = s->currentTarget.lock();
    if (!t) return;
    const UnitPoint f = firePoint(*s);
    // In degrees, with up as zero: a target straight above gives about 0 and one straight to the
    // right about 90.
    const double angle = std::atan2(s->y - t->y, s->x - t->x) / 3.14 * 180 - 90;
    CastEngine::createRocket(s->getDemage(), 30, f.x, f.y, s->type, t, angle, 0, 0, s->armorType, s->team);
    if (shotsCount <= 0) return;
    int k = 0;
    for (const GameUnitPtr& o : CastEngine::getUnits(t->x, t->y, 75, s->team)) {
        // Skipped before the count goes up, so the main target, already shot at, does not use up
        // an extra bolt.
        if (o == t) continue;
        if (k++ >= shotsCount) break;
        CastEngine::createRocket(s->getDemage(), 30, f.x, f.y, s->type, o, angle, 0, 0, s->armorType, s->team);
    }
}

// ---- burning rage --------------------------------------------------------------------

ElementalDamageCast::ElementalDamageCast(const GameUnitPtr& hero, int power, EndFn end)
    : hero_(hero), power_(power), bonus_(hero ? hero->getDemage(1) * 0.5 * power : 0) {
    onEnd = std::move(end);
}

void ElementalDamageCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!alive(h)) return;
    fx(h->x, h->y, "manEffects/hero7/BackFire", effects());
    h->addEffect(0, h->hartPoint.y - h->radius - 10, "manEffects/hero7/EyeAnimation");
    // bonus_ was worked out in the constructor, so the last tick can take off the same number. An
    // attack of 30 at power 2 gains 30.
    h->addDemage(bonus_);
    const double cost = 2 + 3 * power_;
    for (int k = 1; k <= 20; ++k)
        after(90 * k, [this, k, cost] {
            GameUnitPtr m = hero_.lock();
            // A tick is left out when it would take the last of the health, so the price cannot
            // kill the hero. Power 2 costs 8 a tick, at most 160 over the 20 ticks.
            if (alive(m) && m->hp > cost) m->haveDemage(cost, 0);
            // The 20th tick, at step 1800, closes the rage; the earlier ones stop here.
            if (k != 20 || !alive(m)) return;
            m->addDemage(-bonus_);
            m->removeEffect("manEffects/hero7/EyeAnimation");
            fx(m->x, m->y, "manEffects/hero7/BackFire", effects());
            end();
        });
}

// ---- whirlwind -----------------------------------------------------------------------

ElementalRoundCast::ElementalRoundCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void ElementalRoundCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    const double x = h->x, y = h->y;
    // The distance grows with i from about 17 to 200, which is also the reach of the search for
    // victims below.
    for (int i = 1; i <= 12; ++i)
        after(i, [x, y, i] {
            Commands::CreateRoundEffect(x, y, "manEffects/hero7/MiniTornadoAnimation", 200.0 / 12 * i, i, 1, units(),
                                        18.0 * i, false, true)
                .execute();
        });
    auto victims = CastEngine::getUnits(x, y, 200, h->team);
    const int n = static_cast<int>(victims.size());
    if (n == 0) return end();
    // Both the damage to a victim and the healing it brings, whatever health the victim had. At
    // power 2, three victims heal the hero by 300.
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
            // Counted from the victim's hit, so the healing comes at step 30 + 20 * k: 50, 70 and
            // 90 for three victims. The last one has the longest wait and ends the cast, even if
            // the hero is dead.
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

// ---- freeze --------------------------------------------------------------------------

ElementalFreezeCast::ElementalFreezeCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

// Sends out ten growing stuns over 30 steps, then holds back the generation of units for the
// length of one stun.
void ElementalFreezeCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    // Kept in fields so the later stuns still have a centre and a side if the hero is gone; while
    // he exists, the centre follows him.
    lx_ = h->x;
    ly_ = h->y;
    team_ = h->team;
    Commands::ShowWhiteRectCommand::create(512, 384, 1024, 768, nullptr)->execute();
    for (int k = 1; k <= 10; ++k)
        after(3 * k, [this, k] {
            if (GameUnitPtr m = hero_.lock()) lx_ = m->x, ly_ = m->y;
            // The reach grows slowly and then leaps: 100 at the first stun, about 167 at the
            // fifth, 500 at the ninth and 1000 at the tenth.
            CastEngine::setStun(lx_, ly_, 1000.0 / (11 - k), 150 * power_, true, 2, team_);
            if (k != 10) return;
            // Set with the last stun and lifted by the timer below, so at power 2 it lasts from
            // step 30 to step 330.
            GameEngine::current().generationPause = true;
            after(150 * power_, [this] {
                GameEngine::current().generationPause = false;
                end();
            });
        });
}
