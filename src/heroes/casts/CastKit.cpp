/*
 * Gives the casts short ways to draw, roll and test units, and to take a hero off the field and
 * put it back. The layer and random helpers read the current battle on each call, so they need one
 * to exist. Hiding works as a pair: hide fills a record with health, position and perhaps a twin,
 * and bringBack spends that record once.
 */
#include "heroes/casts/CastKit.h"

#include <algorithm>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroManager.h"

namespace CastKit {

bool alive(const GameUnitPtr& u) { return u && !u->isDead; }
bool alive(const GameUnitWeak& u) { return alive(u.lock()); }
bool isImba(int type) {
    const auto& v = GameUnit::IMBA_UNITS_ARRAY;
    return std::find(v.begin(), v.end(), type) != v.end();
}
int rnd(int lo, int hi) { return GameEngine::current().rng.range(lo, hi); }
double uniform() { return GameEngine::current().rng.uniform(); }
plat::GroupPtr back() { return GameEngine::current().mcBackContainer; }
plat::GroupPtr units() { return GameEngine::current().mcUnitsContainer; }
plat::GroupPtr effects() { return GameEngine::current().mcEffectsContainer; }
plat::GroupPtr projectiles() { return GameEngine::current().mcFireBallsLevel; }

void fx(double x, double y, const std::string& sheet, const plat::GroupPtr& layer, EffectsEngine::OptD rotation,
        EffectsEngine::OptD xs, EffectsEngine::OptD ys) {
    EffectsEngine::createEffect(x, y, sheet, rotation, xs, ys, layer);
}

// The horizontal offset is mirrored by facing: a unit at x 100 with offset 20 fires from 120 when
// leftOrRight is 1 and from 80 when it is -1.
UnitPoint firePoint(const GameUnit& u) { return {u.x + u.firePoint.x * u.leftOrRight, u.y + u.firePoint.y}; }

const char* const kCircle = "manEffects/hero6/CastDownCircle";

void bolt(double x1, double y1, double x2, double y2) {
    Cues::CreateEffectElectric(x1, y1, x2, y2, "manEffects/hero6/JinSnake", effects()).execute();
}

void yellowBall(const GameUnitPtr& u) {
    fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero5/YellowBall", u->mcGuyContainer);
}

void bladeSound() { SoundManager::playSound("sndHero8Blade" + std::to_string(rnd(1, 4))); }

Hidden hide(Hero& hero, bool withTwin) {
    Hidden h;
    h.withTwin = withTwin;
    GameUnitPtr body = hero.man;
    // A hero without a body yields a record with zero health and position, and is neither
    // deselected nor locked.
    if (!body) return h;
    h.hp = body->hp;
    h.x = body->x;
    h.y = body->y;
    if (withTwin) {
        h.twin = GameEngine::createManInPos(-3000, -4400, body->type, TEAM_PLAYER);
        if (h.twin) {
            // Parked far off the field: never a target, never seen.
            h.twin->isInvisible = true;
            if (h.twin->mcGuyContainer) h.twin->mcGuyContainer->isVisible = false;
            // The followers must move to the twin before the body is deleted below, while it can
            // still hand them over.
            body->changeChildrensParent(h.twin);
        }
    }
    if (HeroManager::getSelectedHero().get() == &hero) HeroManager::unselect();
    body->deleteIt();
    hero.setUnSelected();
    if (hero.icon) hero.icon->lockIcon(true);
    return h;
}

void bringBack(Hero& hero, Hidden& h, double x, double y) {
    // The returned flag makes a second call harmless, and a late timer does nothing once the hero
    // is removed.
    if (h.returned || hero.removed() || !GameEngine::active()) return;
    h.returned = true;
    hero.createHero(x, y, 0, true, h.withTwin);
    // Health is the value saved at hiding, but mana is the hero's present value, so changes to it
    // in between are kept.
    hero.setLifeMana(h.hp, hero.mana);
    if (h.twin) {
        // Followers go to the new body before their twin is deleted.
        if (hero.man) h.twin->changeChildrensParent(hero.man);
        h.twin->deleteIt();
        h.twin.reset();
    }
}

}  // namespace CastKit
