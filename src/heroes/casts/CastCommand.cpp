#include "heroes/casts/CastCommand.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "core/GameTimersManager.h"
#include "heroes/Hero.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroManager.h"

void CastCommand::remove() {
    removed_ = true;
    onEnd = nullptr;
}

void CastCommand::end() {
    if (ended_) return;
    ended_ = true;
    auto keep = shared_from_this();
    EndFn cb = std::move(onEnd);
    onEnd = nullptr;
    if (cb) cb();
    remove();
}

void CastCommand::after(double steps, std::function<void()> fn) {
    auto self = shared_from_this();
    GameTimersManager::addTimer(steps, [self, fn = std::move(fn)] {
        if (GameEngine::active()) fn();
    });
}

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

UnitPoint firePoint(const GameUnit& u) { return {u.x + u.firePoint.x * u.leftOrRight, u.y + u.firePoint.y}; }

Hidden hide(Hero& hero, bool withTwin) {
    Hidden h;
    h.withTwin = withTwin;
    GameUnitPtr body = hero.man;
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
    if (h.returned || hero.removed() || !GameEngine::active()) return;
    h.returned = true;
    hero.createHero(x, y, 0, true, h.withTwin);
    hero.setLifeMana(h.hp, hero.mana);
    if (h.twin) {
        if (hero.man) h.twin->changeChildrensParent(hero.man);
        h.twin->deleteIt();
        h.twin.reset();
    }
}

}  // namespace CastKit
