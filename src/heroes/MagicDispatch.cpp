#include "heroes/MagicDispatch.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/UnitTypeIds.h"
#include "heroes/casts/CastEngine.h"
#include "combat/FireBall.h"
#include "core/GameData.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/HeroWorld.h"
#include "heroes/MagicTables.h"
#include "heroes/casts/ArmyCast.h"
#include "heroes/casts/BladeKillCast.h"
#include "heroes/casts/BladeStormCast.h"
#include "heroes/casts/CastKit.h"
#include "heroes/casts/DollFriendsCast.h"
#include "heroes/casts/ElementalDamageCast.h"
#include "heroes/casts/ElementalFreezeCast.h"
#include "heroes/casts/ElementalRocketCast.h"
#include "heroes/casts/ElementalRoundCast.h"
#include "heroes/casts/EllectricSnakeCast.h"
#include "heroes/casts/GinRocketCast.h"
#include "heroes/casts/HeelKillCast.h"
#include "heroes/casts/HelpMove.h"
#include "heroes/casts/LifeExchange.h"
#include "heroes/casts/LineWaweCast.h"
#include "heroes/casts/RadiusWaweCast.h"
#include "heroes/casts/SetFriendCast.h"
#include "heroes/casts/SheepCast.h"
#include "heroes/casts/SingsFallCast.h"
#include "heroes/casts/StormCast.h"
#include "heroes/casts/TriplShotCast.h"
#include "heroes/casts/VictimCast.h"

using namespace CastKit;

namespace MagicDispatch {
namespace {

template <class C, class... A>
void start(A&&... args) {
    std::make_shared<C>(std::forward<A>(args)...)->execute();
}

UnitPoint aimOf(const GameUnitPtr& u) {
    const bool walking = u->currentAnim == GameUnit::ANIM_RUN && !u->isFreeze && !u->isSleep;
    UnitPoint p = u->getNextPosition(walking ? 30 : 0);
    p.x += u->hartPoint.x * u->leftOrRight;
    p.y += u->hartPoint.y;
    return p;
}

}  // namespace

void dispatch(int magicType, int level, double x, double y, const GameUnitPtr& t, const std::shared_ptr<Hero>& hero) {
    if (!hero || !hero->man || !GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    const GameUnitPtr man = hero->man;
    const UnitPoint fire = firePoint(*man);
    const int L = std::max(1, level);
    switch (magicType) {
        case MagicId::CHAIN_LIGHTNING:
            if (!t) return;
            {
                const UnitPoint h = t->heart();
                CastEngine::setEffectsElectric(fire.x, fire.y, h.x, h.y);
                CastEngine::setEffectMultiLight(h.x, h.y, 2 + 2 * L, 50 + 100 * L, man->team);
            }
            break;
        case MagicId::HEALING_WARD: CastEngine::trap(HeroWorld::TRAP_TYPE_HEEL_WARP, x, y, 0, L); break;
        case MagicId::MINE: CastEngine::trap(HeroWorld::TRAP_TYPE_MINE, man->x, man->y - 4, 1, L); break;
        case MagicId::STORM:
            start<StormCast>(x, y, L, TEAM_PLAYER);
            MedalManager::addOne(MedalId::STORMCALLER);
            break;
        case MagicId::RAISE_DEAD: {
            const int d = b.rng.uniform() > 0.5 ? -1 : 1;
            for (int i = 1; i <= 2 * L; ++i) {
                const bool small = i < 7;
                CastEngine::createSkeletomWhithAnim(small ? UnitType::SKELETON : UnitType::G_SKELETON, small ? 14 : 11,
                                                    small ? "manEffects/hero2/CreateSmallSkeleton"
                                                          : "manEffects/hero2/CreateBigSkeleton",
                                                    1, UnitPath{{x, y}}, x, y, 1, d, {0, 0}, i, false, 1800);
                MedalManager::addOne(MedalId::BONE_COLLECTOR);
            }
            fx(x, y, "manEffects/hero2/GreenCircleFastBig", back());
            SoundManager::playSound("sndBones");
            break;
        }
        case MagicId::PARASITE: {
            EffectsEngine::createLiteEffects(x, y, "zerg/PoisonGround", back(), 10, 3, "", 37, 37);
            auto found = CastEngine::getUnits(x, y, 75, TEAM_PLAYER, false);
            int n = 0;
            for (const GameUnitPtr& u : found) {
                if (n >= 2 * L) break;
                // A second parasite finds its host taken: it looks for another.
                if (u->infection.isInfected) continue;
                ++n;
                u->infectUnit(UnitType::PARASITE, 1, false, 1800, 1, 0);
                u->armor -= 2 * L;
                u->speed /= L;
                fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero2/StartParesiteEffect", u->mcGuyContainer);
            }
            SoundManager::playSound("sndBrutalDeath");
            break;
        }
        case MagicId::DEATH_STAMP:
            if (t) {
                t->infectUnit(0, 0, false, 0, 0, L * t->maxHp);
                fx(t->hartPoint.x, t->hartPoint.y, "manEffects/hero2/StartParesiteEffect", t->mcGuyContainer);
            }
            SoundManager::playSound("sndBrutalDeath");
            break;
        case MagicId::BONE_TOTEM:
            CastEngine::trap(HeroWorld::TRAP_TYPE_NIKRO, x, y, 1, L);
            SoundManager::playSound("sndDeathGate");
            break;
        case MagicId::CALL_OF_THE_WILD: {
            const int type = MagicTables::friendTypeArray[static_cast<size_t>(std::clamp(L, 1, 4) - 1)];
            for (int i = 0; i < 2; ++i) man->createSomeFriends(type, 3600, false, "manEffects/hero3/EnimalHide");
            SoundManager::playSound("sndPortal");
            break;
        }
        case MagicId::WARDENS_HORN: start<HelpMove>(L); break;
        case MagicId::LIFE_OFFERING:
            if (t) start<HeelKillCast>(man, t, L);
            break;
        case MagicId::BEAST_FORM:
            hero->changeHeroSkin(MagicTables::beastTypeArray[static_cast<size_t>(std::clamp(L, 1, 2) - 1)], 1800);
            SoundManager::playSound("sndBeast");
            break;
        case MagicId::SHOCKWAVE: start<LineWaweCast>(man, x, y, L); break;
        case MagicId::THUNDERCLAP: start<RadiusWaweCast>(fire.x, fire.y, L); break;
        case MagicId::LIFE_EXCHANGE:
            if (!t) return;
            start<LifeExchange>(hero, t, L);
            MedalManager::addOne(MedalId::FAIR_TRADE);
            break;
        case MagicId::ENTHRALL:
            if (t) start<SetFriendCast>(t, hero, L);
            break;
        case MagicId::DOLLS_OF_WAR:
            if (t) start<DollFriendsCast>(t->x, t->y, L);
            break;
        case MagicId::STRAW_CURSE: start<SheepCast>(x, y, 100.0, L); break;
        case MagicId::STAMPEDE: start<ArmyCast>(man, L); break;
        case MagicId::DJINN_COMET: start<GinRocketCast>(hero, x, y, L); break;
        case MagicId::FALLING_SIGN:
            if (!t) return;
            start<SingsFallCast>(t, L);
            MedalManager::addOne(MedalId::SIGN_OF_THE_TIMES);
            break;
        case MagicId::DRAINING_LIGHTNING:
            if (t) start<EllectricSnakeCast>(man, t, L);
            break;
        case MagicId::TRIPLE_SHOT: start<TriplShotCast>(man, L); break;
        case MagicId::FLAME_LANCE: start<ElementalRocketCast>(CastSource{man->x, man->y, man->team}, x, y, L); break;
        case MagicId::ELEMENTAL_FURY: start<ElementalDamageCast>(man, L); break;
        case MagicId::WHIRLWIND: start<ElementalRoundCast>(man, L); break;
        case MagicId::DEEP_FREEZE:
            start<ElementalFreezeCast>(man, L);
            MedalManager::addOne(MedalId::WINTERS_GRIP);
            break;
        case MagicId::THOUSAND_CUTS:
            if (t) start<BladeKillCast>(hero, t, L);
            break;
        case MagicId::BLOOD_PACT:
            if (t) start<VictimCast>(hero, t, L);
            break;
        case MagicId::BLADE_STORM: start<BladeStormCast>(hero, L); break;
        case MagicId::ARROW_RAIN:
            for (const GameUnitPtr& u : CastEngine::getUnits(x, y, 75, TEAM_PLAYER, false)) {
                const UnitPoint a = aimOf(u);
                CastEngine::fireBallFall(fire.x, fire.y, a.x, a.y, 45, 100, FireBall::TYPE_MANY_ARROWS, 30, nullptr, 0);
            }
            SoundManager::playSound("sndArcherHeroShot");
            break;
        case MagicId::SNIPER_ARROW:
            if (!t) return;
            {
                const UnitPoint a = aimOf(t);
                CastEngine::fireBallFall(fire.x, fire.y, a.x, a.y, 45, 700, FireBall::TYPE_SNIPRE_ARROW, 30, nullptr, 0);
            }
            SoundManager::playSound("sndArcherHeroShot");
            break;
        case MagicId::BLAST_ARROW:
            CastEngine::fireBallFall(fire.x, fire.y, x, y, 75, 100, FireBall::TYPE_BLOW_ARROW, 30, nullptr, 0);
            SoundManager::playSound("sndArcherHeroShot");
            break;
        case MagicId::GROUND_BLAST:
            CastEngine::bigBum(man->x, man->y, 75, 150 + 100 * L, 0, true, TEAM_PLAYER);
            fx(fire.x, fire.y, "zerg/test/GroundWave1", back());
            fx(fire.x, fire.y, "zerg/test/StarLight", back());
            SoundManager::playSound("sndStoneBossAttack");
            break;
        case MagicId::WAR_CRY:
            CastEngine::setFear(man->x, man->y, 100, 30 * (2 + 4 * L), true, TEAM_PLAYER);
            fx(fire.x, fire.y, "zerg/test/StarLight", back());
            SoundManager::playSound("sndBeast");
            break;
        case MagicId::LEAP_STUN: {
            CastEngine::setStun(x, y, 50, 300 * L, true, 1, TEAM_PLAYER);
            fx(man->x + man->hartPoint.x, man->y + man->hartPoint.y, "manEffects/TPEffect", effects(),
               static_cast<double>(rnd(0, 360)));
            man->moveTo(x, y, true, true);
            man->x = x;
            man->y = y;
            GameEngine::unitMoved(*man);
            if (man->mcGuyContainer) {
                man->mcGuyContainer->x = x;
                man->mcGuyContainer->y = y;
            }
            fx(x + man->hartPoint.x, y + man->hartPoint.y, "manEffects/TPEffect", effects(),
               static_cast<double>(rnd(0, 360)));
            const UnitPoint f2 = firePoint(*man);
            fx(f2.x, f2.y, "zerg/test/GroundWaveRed", back());
            SoundManager::playSound("sndTp");
            SoundManager::playSound("sndStoneBossAttack");
            break;
        }
        default: break;
    }
}

}  // namespace MagicDispatch
