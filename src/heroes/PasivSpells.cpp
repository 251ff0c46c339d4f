#include "heroes/PasivSpells.h"

#include <algorithm>
#include <cmath>

#include "battle/Commands.h"
#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "core/GameData.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/HeroManager.h"

namespace PasivSpells {
namespace {

bool alive(const GameUnitPtr& u) { return u && !u->isDead; }
bool imba(int type) {
    const auto& v = GameUnit::IMBA_UNITS_ARRAY;
    return std::find(v.begin(), v.end(), type) != v.end();
}

}  // namespace

bool roll(double chance) {
    if (!GameEngine::active()) return false;
    return GameEngine::current().rng.range(1, 100) <= chance;
}

void StunChance::execute() const {
    if (alive(unit) && roll(chance)) unit->stun(steps, false, kind);
}

void FireChance::execute() const {
    if (alive(unit) && roll(chance)) unit->setFire(demage, 10, 10);
}

void FreezeOrFireChance::execute() const {
    if (!alive(unit) || !roll(chance)) return;
    if (unit->isFire || roll(50) == false) StunChance{unit, steps, 2, 100}.execute();
    else FireChance{unit, demage, 100}.execute();
}

void KillChance::execute() const {
    if (!unit || unit->hp <= 0 || unit->hp >= unit->maxHp / 2 || !roll(chance)) return;
    EffectsEngine::createEffect(unit->hartPoint.x * unit->leftOrRight, unit->hartPoint.y - unit->radius,
                                "manEffects/hero8/KillSkeletonEffect", {}, {}, {}, unit->mcGuyContainer);
    if (imba(unit->type)) return;
    SoundManager::playSound("sndHero8SkeletonKill");
    GameUnitWeak w = unit;
    GameTimersManager::addTimer(12, [w] {
        if (auto u = w.lock(); u && !u->isDead && u->hp > 0) u->haveDemage(900000, 0);
    });
}

void StoneHitAround::execute() const {
    if (!alive(unit)) return;
    const double d = std::max(1.0, unit->getDemage(1) * level * 0.1);
    CastEngine::bigBum(unit->x, unit->y, 50, d, unit->armorType, true, unit->team);
    Commands::AddEffectToUnits(unit->x, unit->y, 50, "manEffects/hero4/LifeOutEffectFire", unit->team, false)
        .execute();
}

void VampiricStrike::execute() const {
    if (!alive(unit)) return;
    unit->addHp(amount, false);
    EffectsEngine::createEffect(unit->hartPoint.x, unit->hartPoint.y, "manEffects/AddHpAnimation", {}, {}, {},
                                unit->mcGuyContainer);
}

GameUnitPtr AddFriendChance::execute() const {
    if (!alive(unit) || !unit->mcGuyContainer || !GameEngine::active()) return nullptr;
    const double alpha = unit->mcGuyContainer->alpha;
    const double chance = alpha < 0.9 ? 10 : 5.0 * level + 5;
    if (!roll(chance)) return nullptr;
    const int l40 = Hero::getMagicData(40).power;
    if (alpha < 0.6 || (l40 < 4 && alpha < 0.9)) return nullptr;
    GameUnitPtr c = unit->createSomeFriends(unit->type, 450, false, "manEffects/hero8/HideBladeMasterEffect");
    if (!c) return nullptr;
    for (auto* arr : {&c->demageArray, &c->randomDemageArray}) {
        const auto& src = arr == &c->demageArray ? unit->demageArray : unit->randomDemageArray;
        for (size_t i = 0; i < 2 && i < arr->size() && i < src.size(); ++i) (*arr)[i] = std::floor(src[i] / 2);
    }
    c->maxHp = std::floor(unit->maxHp / 2);
    c->hp = std::floor(unit->hp / 2);
    c->haveDemage(0, 0);
    if (c->mcGuyContainer) c->mcGuyContainer->alpha = alpha - 0.3;
    GameEngine::Rng& r = GameEngine::current().rng;
    const double bx = hasPoint ? px : unit->x, by = hasPoint ? py : unit->y;
    const double tx = bx + r.range(-50, 50), ty = by + r.range(-50, 50);
    c->x = tx;
    c->y = ty;
    c->moveTo(tx, ty, true, true);
    MedalManager::addOne(58);
    return c;
}

void pasivHit(const GameUnitPtr& unit, int passive, int level) {
    if (!unit || level <= 0) return;
    GameUnitPtr target = unit->currentTarget.lock();
    switch (passive) {
        case 5: StunChance{target, 90, 4, 5.0 * level + 5}.execute(); break;
        case 10: VampiricStrike{unit, level * 0.1 * unit->getDemage()}.execute(); break;
        case 20: StoneHitAround{unit, level}.execute(); break;
        case 30:
            if (HeroPtr h = HeroManager::getHeroByMan(unit)) h->addMana(level);
            break;
        case 35: FreezeOrFireChance{target, 90, 10, 10.0 * level}.execute(); break;
        case 38: KillChance{target, 10.0 * level}.execute(); break;
        case 40: AddFriendChance{unit, level}.execute(); break;
        default: break;
    }
}

void boltHit(int passive, int level, const GameUnitPtr& target, int shooterType) {
    switch (passive) {
        case 5: StunChance{target, 90, 4, 5.0 * level + 5}.execute(); break;
        case 35: FreezeOrFireChance{target, 90, 10, 10.0 * level}.execute(); break;
        case 10:
            if (HeroPtr h = HeroManager::getHeroByType(shooterType); h && h->isAlive())
                VampiricStrike{h->man, level * 0.1 * h->man->getDemage(2)}.execute();
            break;
        default: break;
    }
}

}  // namespace PasivSpells
