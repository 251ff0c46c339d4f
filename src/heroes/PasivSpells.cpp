/*
 * Chooses the effect for a passive and works out its numbers from the level, then builds the
 * effect and executes it on the spot. The three entry points differ in the moment they serve: a
 * melee hit, the timer beat and a bolt's hit.
 */
#include "heroes/PasivSpells.h"

#include "battle/GameEngine.h"
#include "core/MagicIds.h"
#include "heroes/AddFriendChance.h"
#include "heroes/FreezeOrFireChance.h"
#include "heroes/Hero.h"
#include "heroes/HeroManager.h"
#include "heroes/KillChance.h"
#include "heroes/StoneHitAround.h"
#include "heroes/StunChance.h"
#include "heroes/VampiricStrike.h"

namespace PasivSpells {

bool alive(const GameUnitPtr& u) { return u && !u->isDead; }

bool roll(double chance) {
    if (!GameEngine::active()) return false;
    // A chance of 100 or more succeeds on every draw and 0 on none; 15 succeeds on 1 to 15.
    return GameEngine::current().rng.range(1, 100) <= chance;
}

void pasivHit(const GameUnitPtr& unit, int passive, int level) {
    if (!unit || level <= 0) return;
    // Null when the target is gone; StunChance and KillChance test for that themselves.
    GameUnitPtr target = unit->currentTarget.lock();
    switch (passive) {
        case MagicId::BASHER: StunChance{target, 90, 4, 5.0 * level + 5}.execute(); break;
        // Heals the attacker, not the target, by a tenth of its damage per level: 50 damage at
        // level 3 gives 15.
        case MagicId::BLOOD_THIRST: VampiricStrike{unit, level * 0.1 * unit->getDemage()}.execute(); break;
        case MagicId::FROSTFIRE: FreezeOrFireChance{target, 90, 10, 10.0 * level}.execute(); break;
        case MagicId::DEATHBLOW: KillChance{target, 10.0 * level}.execute(); break;
        case MagicId::MIRROR_IMAGE: AddFriendChance{unit, level}.execute(); break;
        default: break;
    }
}

void pasivTimer(const GameUnitPtr& unit, int passive, int level) {
    if (!unit || level <= 0) return;
    if (passive == MagicId::ROCKFALL) {
        StoneHitAround{unit, level}.execute();
    } else if (passive == MagicId::MANA_WELL) {
        if (HeroPtr h = HeroManager::getHeroByMan(unit)) h->addMana(level);
    }
}

void boltHit(int passive, int level, const GameUnitPtr& target, int shooterType) {
    switch (passive) {
        case MagicId::BASHER: StunChance{target, 90, 4, 5.0 * level + 5}.execute(); break;
        case MagicId::FROSTFIRE: FreezeOrFireChance{target, 90, 10, 10.0 * level}.execute(); break;
        case MagicId::BLOOD_THIRST:
            // The shooter is known only by type, so its hero is looked up, and a dead or absent
            // one gets no heal.
            if (HeroPtr h = HeroManager::getHeroByType(shooterType); h && h->isAlive())
                VampiricStrike{h->man, level * 0.1 * h->man->getDemage(2)}.execute();
            break;
        default: break;
    }
}

}  // namespace PasivSpells
