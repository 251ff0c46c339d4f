/*
 * Stops an enemy, drops a sign on it, then kills it and deals its remaining health to those close
 * by. The number drawn in the constructor ties the sound to both pictures. end() is called once
 * the sign is on its way, before it lands.
 */
#include "heroes/casts/SingsFallCast.h"

#include "core/SoundManager.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

SingsFallCast::SingsFallCast(const GameUnitPtr& enemy, int, EndFn end) : enemy_(enemy), v_(rnd(1, 4)) {
    onEnd = std::move(end);
}

void SingsFallCast::execute() {
    if (!alive(enemy_)) return end();
    SoundManager::playSound("sndHero6Cast2_" + std::to_string(v_));
    after(10, [this] {
        GameUnitPtr e = enemy_.lock();
        if (!alive(e)) return end();
        if (!isImba(e->type)) {
            // Halted so that it is still under the sign when it lands.
            e->speed = 0;
            e->goStay();
            fx(e->x + e->hartPoint.x, e->y + e->hartPoint.y - e->radius, "manEffects/hero6/Wish" + std::to_string(v_),
               units());
            EffectsEngine::tCreateBitmapEffect(e->x, e->y, "manEffects/hero6/SingFall" + std::to_string(v_), {}, {}, {},
                                               projectiles(), 44);
            GameUnitWeak w = e;
            // Holds only the unit and not the cast, whose end() has already been called by then.
            // If the enemy dies first there is no blast.
            after(58, [w] {
                GameUnitPtr t = w.lock();
                if (!alive(t)) return;
                // Read before the kill: an enemy on 70 health blasts for 70.
                const double hp = t->hp, x = t->x, y = t->y;
                t->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
                CastEngine::bigBum(x, y, 30, hp, 0, true, TEAM_PLAYER);
                CastEngine::setStun(x, y, 30, 150, true, 1, TEAM_PLAYER);
                fx(x, y, "effects/DeathBlood" + std::to_string(rnd(1, 3)), back());
            });
        }
        end();
    });
}
