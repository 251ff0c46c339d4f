/*
 * Checks the victim's health and draws the chance once, shows the mark, and leaves the killing
 * blow to a timer. Big units get the mark but no timer.
 */
#include "heroes/KillChance.h"

#include <algorithm>

#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"
#include "core/SoundManager.h"
#include "heroes/PasivSpells.h"

namespace PasivSpells {

namespace {

bool imba(int type) {
    const auto& v = GameUnit::IMBA_UNITS_ARRAY;
    return std::find(v.begin(), v.end(), type) != v.end();
}

}  // namespace

void KillChance::execute() const {
    if (!unit || unit->hp <= 0 || unit->hp >= unit->maxHp / 2 || !roll(chance)) return;
    EffectsEngine::createEffect(unit->hartPoint.x * unit->leftOrRight, unit->hartPoint.y - unit->radius,
                                "manEffects/hero8/KillSkeletonEffect", {}, {}, {}, unit->mcGuyContainer);
    if (imba(unit->type)) return;
    SoundManager::playSound("sndHero8SkeletonKill");
    // The timer holds the unit only weakly, so it can't keep it alive; one that is gone, dead or
    // out of health by then is left alone.
    GameUnitWeak w = unit;
    GameTimersManager::addTimer(12, [w] {
        if (auto u = w.lock(); u && !u->isDead && u->hp > 0) u->haveDemage(900000, 0);
    });
}

}  // namespace PasivSpells
