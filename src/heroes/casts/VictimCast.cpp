/*
 * Hides the hero, kills the victim while he is away and then brings him back with its health and a
 * temporary damage bonus. The steps run as a chain from execute to eventHeroTP to eventHeroTPBack,
 * passing health in hidden_ and damage in bonus_.
 */
#include "heroes/casts/VictimCast.h"

#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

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
        // The hero is hidden now, so the health is added to the record that bringBack restores him
        // from.
        hidden_.hp += v->hp;
        bonus_ = v->getDemage(1);
        v->death(0);
        after(30, [this] { eventHeroTPBack(); });
    } else {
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
        // Remembers the body that got the bonus, so the same one loses it later.
        buffed_ = m;
        fx(m->x, m->y, "manEffects/hero8/HideBladeMasterEffect");
    }
    SoundManager::playSound("sndHero8EndCast");
    // Power 2 gives 30 * 15 = 450.
    after(30 * (5 + 5 * power_), [this] {
        if (GameUnitPtr m = buffed_.lock(); alive(m)) {
            m->addDemage(-bonus_);
            m->removeEffect("manEffects/hero8/CurseCkeletonAnimationBig");
        }
        end();
    });
}
