/*
 * Runs casts during which the hero is hidden: hide() gives a record that is kept in hidden_,
 * timers do the harm, and bringBack() takes the record to return the hero. The two blade casts
 * share one execute(), which sets a timer for each blow and leaves the blow itself to the
 * subclass; the rocket and the devouring have their own steps. Heroes and chosen victims are held
 * weakly and looked up again in the timers. A cast that finds its hero dead at the start calls
 * remove() before anything is hidden.
 */
#include "heroes/casts/HidingCasts.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "combat/FireBall.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/PasivSpells.h"

using namespace CastKit;

namespace {

constexpr double S = GameData::SCALE_CONST;

std::vector<std::string> shuffledHits() {
    std::vector<std::string> v;
    for (int i = 1; i <= 6; ++i) v.push_back("manEffects/hero8/HitEffect" + std::to_string(i));
    // Walks from the last place down and swaps each with a random place at or below it, so every
    // order of the six is possible and none is repeated within a round.
    for (size_t i = v.size() - 1; i > 0; --i) std::swap(v[i], v[static_cast<size_t>(rnd(0, static_cast<int>(i)))]);
    return v;
}

void bladeSound() { SoundManager::playSound("sndHero8Blade" + std::to_string(rnd(1, 4))); }

}  // namespace

// Runs after a blow's damage. The first chance is ten times the power of spell 38, so power 3
// passes 30; the second is tried only when there is a twin, and is given the target's position.
void bladeProcs(const GameUnitPtr& target, const GameUnitPtr& twin) {
    PasivSpells::KillChance{target, 10.0 * Hero::getMagicData(38).power}.execute();
    if (twin && target)
        PasivSpells::AddFriendChance{twin, Hero::getMagicData(40).power, true, target->x, target->y}.execute();
}

// ---- rocket --------------------------------------------------------------------

GinRocketCast::GinRocketCast(const std::shared_ptr<Hero>& hero, double x, double y, int power, EndFn end)
    : hero_(hero), x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void GinRocketCast::execute() {
    auto hero = hero_.lock();
    if (!hero || !hero->isAlive()) {
        remove();
        return;
    }
    GameUnitPtr body = hero->man;
    // hartPoint is an offset from the unit's position, so the rocket starts at heart height. Place
    // and team are read before hide() takes the body away.
    const double fy = body->y + body->hartPoint.y;
    const int team = body->team;
    hidden_ = hide(*hero, false);
    CastEngine::fireBallFall(body->x, fy, x_, y_, 100, 100.0 * power_, FireBall::TYPE_GIN_ROCKET, 60, nullptr, 0,
                             team);
    SoundManager::tPlaySound("sndHero6Cast1End", 85);
    // The hero returns at the aimed point, not where the flight began. end() stands outside the
    // check so that it is reached even if the hero no longer exists.
    after(90, [this] {
        if (auto h = hero_.lock()) {
            bringBack(*h, hidden_, x_, y_);
            if (h->man) fx(h->man->x, h->man->y, "manEffects/hero6/JinDeathEffect", effects());
        }
        end();
    });
}

// ---- blade flurries ----------------------------------------------------------------

BladeFlurryCast::BladeFlurryCast(const std::shared_ptr<Hero>& hero, int n, double every, EndFn end)
    : hero_(hero), n_(n), every_(every) {
    onEnd = std::move(end);
}

void BladeFlurryCast::execute() {
    auto hero = hero_.lock();
    if (!hero || !hero->isAlive()) {
        remove();
        return;
    }
    effects_ = shuffledHits();
    // Read once, while the body is still on the field, so every blow of the flurry strikes with
    // the same base damage. An array without a slot 1 gives 0.
    demage_ = hero->man->demageArray.size() > 1 ? hero->man->demageArray[1] : 0;
    // The first blow waits one full interval: 15 blows at 10 steps fall from step 10 to step 150.
    // The number k lets the subclass recognise the last one.
    for (int k = 1; k <= n_; ++k) after(every_ * k, [this, k] { blow(k); });
    hidden_ = hide(*hero, true);
}

// Goes back to the first effect after the last. It needs execute() to have filled effects_, as the
// remainder by a size of zero is undefined.
std::string BladeFlurryCast::nextEffect() {
    std::string e = effects_[cursor_];
    cursor_ = (cursor_ + 1) % effects_.size();
    return e;
}

// ---- blade strike ----------------------------------------------------------------

BladeKillCast::BladeKillCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& enemy, int power, EndFn end)
    : BladeFlurryCast(hero, 5 * power + 5, 10, std::move(end)), enemy_(enemy) {}

// Power 2 makes 15 blows, ten steps apart, all on one enemy. If the enemy dies early the hero is
// brought back at the next blow, while the remaining timers still run to their count.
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
    // remove() is left to the last blow so that the cast stays while others are still due.
    if (k == n_) {
        eventEnd();
        remove();
    }
}

void BladeKillCast::eventEnd() {
    // Each blow after the enemy's death comes here, and so does the last one; once the hero is
    // back the rest turn round at this test.
    if (hidden_.returned) return;
    auto hero = hero_.lock();
    if (!hero) return;
    bringBack(*hero, hidden_, hidden_.x, hidden_.y);
    if (hero->man) {
        const UnitPoint h = hero->man->heart();
        fx(h.x, h.y, "manEffects/hero8/HideBladeMasterEffect");
    }
    SoundManager::playSound("sndHero8EndCast");
    // The callback is taken out and cleared before it is called, so a call that comes back into
    // this cast cannot run it twice.
    EndFn cb = onEnd;
    onEnd = nullptr;
    if (cb) cb();
}

// ---- blade storm --------------------------------------------------------------------

BladeStormCast::BladeStormCast(const std::shared_ptr<Hero>& hero, int power, EndFn end)
    : BladeFlurryCast(hero, 20 * power, 5, std::move(end)) {}

// Each blow draws a new victim at random from those in reach, unlike the strike on a single enemy.
// Power 1 makes 20 blows over 100 steps; a blow that finds nobody is spent, but the last one still
// brings the hero back.
void BladeStormCast::blow(int k) {
    auto found = CastEngine::getUnits(400 * S, 300 * S, 500 * S, TEAM_PLAYER);
    if (!found.empty()) {
        GameUnitPtr v = found[static_cast<size_t>(rnd(0, static_cast<int>(found.size()) - 1))];
        const UnitPoint h = v->heart();
        fx(h.x, h.y, nextEffect(), units(), {}, rnd(1, 100) > 50 ? -1.0 : 1.0);
        bladeSound();
        v->haveDemage(demage_, 0);
        bladeProcs(v, hidden_.twin);
    }
    if (k == n_) {
        if (auto hero = hero_.lock()) {
            bringBack(*hero, hidden_, hidden_.x, hidden_.y);
            if (hero->man) fx(hero->man->x, hero->man->y, "manEffects/hero8/HideBladeMasterEffect");
        }
        SoundManager::playSound("sndHero8EndCast");
        end();
    }
}

// ---- devouring ------------------------------------------------------------------------

VictimCast::VictimCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& victim, int power, EndFn end)
    : hero_(hero), victim_(victim), power_(power) {
    onEnd = std::move(end);
}

void VictimCast::execute() {
    auto hero = hero_.lock();
    if (!hero || !hero->isAlive() || !alive(victim_)) {
        remove();
        return;
    }
    effect_ = "manEffects/hero8/HitEffect" + std::to_string(rnd(1, 6));
    hidden_ = hide(*hero, true);
    after(5, [this] { eventHeroTP(); });
}

void VictimCast::eventHeroTP() {
    GameUnitPtr v = victim_.lock();
    if (alive(v)) {
        fx(v->x, v->y, effect_, units());
        bladeSound();
        // Health and damage are read before the kill. The health joins the hidden record, which
        // bringBack() is handed later: a victim on 120 adds 120.
        hidden_.hp += v->hp;
        bonus_ = v->getDemage(1);
        v->death(0);
        after(30, [this] { eventHeroTPBack(); });
    } else {
        // The victim died in the five steps since the cast began, so there is no bonus and the
        // hero returns without the 30-step wait.
        bonus_ = 0;
        eventHeroTPBack();
    }
}

void VictimCast::eventHeroTPBack() {
    auto hero = hero_.lock();
    if (!hero) return;
    bringBack(*hero, hidden_, hidden_.x, hidden_.y);
    if (GameUnitPtr m = hero->man) {
        m->addDemage(bonus_);
        m->addEffect(0, m->hartPoint.y - m->radius, "manEffects/hero8/CurseCkeletonAnimationBig");
        // Remembers the very body that got the bonus, so that the timer takes it from that one
        // even if the hero has another by then.
        buffed_ = m;
        fx(m->x, m->y, "manEffects/hero8/HideBladeMasterEffect");
    }
    SoundManager::playSound("sndHero8EndCast");
    // Power 1 keeps the bonus for 300 steps, power 2 for 450.
    after(30 * (5 + 5 * power_), [this] {
        if (GameUnitPtr m = buffed_.lock(); alive(m)) {
            // Takes off exactly what was added, so bonus_ must not change while the timer is
            // pending.
            m->addDemage(-bonus_);
            m->removeEffect("manEffects/hero8/CurseCkeletonAnimationBig");
        }
        end();
    });
}
