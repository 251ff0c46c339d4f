/*
 * Turns a magic's id into one function call. The dispatch function gathers the level, the point,
 * the target, the hero and its fire point into a Cast, and the table kCasts picks the function
 * that receives it. That function either acts on the battle at once through CastEngine or starts a
 * cast object that does the rest. The target may be null, so each function that uses it tests it
 * first. The Cast lives only as long as the call.
 */
#include "heroes/MagicDispatch.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "core/IdTable.h"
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

// Builds the cast and runs it. The pointer made here is dropped when execute returns, so a cast
// with later steps must be kept alive by something it set up during execute.
template <class C, class... A>
void start(A&&... args) {
    std::make_shared<C>(std::forward<A>(args)...)->execute();
}

// Where an arrow should land to meet the unit's heart. A running unit is asked for its position 30
// ahead, matching the 30 given to fireBallFall by the arrow casts; one that stands, is frozen or
// sleeps is aimed at where it is.
UnitPoint aimOf(const GameUnitPtr& u) {
    const bool walking = u->currentAnim == GameUnit::ANIM_RUN && !u->isFreeze && !u->isSleep;
    UnitPoint p = u->getNextPosition(walking ? 30 : 0);
    // The heart's offset is mirrored with the facing: an offset of 5 with leftOrRight at -1 moves
    // the aim 5 to the left.
    p.x += u->hartPoint.x * u->leftOrRight;
    p.y += u->hartPoint.y;
    return p;
}

// What one cast starts from: the level, the tapped point, the unit under the
// finger (may be null), the hero and its body with its fire point.
struct Cast {
    int L;
    double x, y;
    // These are references into dispatch's arguments and locals. Work that outlives the call has
    // to copy the pointer, not keep the Cast.
    const GameUnitPtr& t;
    const std::shared_ptr<Hero>& hero;
    const GameUnitPtr& man;
    UnitPoint fire;
    GameEngine::Battle& b;
};
using CastFn = void (*)(const Cast&);

// The table's default entry, so an id without a row of its own does nothing instead of calling a
// null function.
void noCast(const Cast&) {}

// ---- hero 1 ----
void chainLightning(const Cast& c) {
    if (!c.t) return;
    const UnitPoint h = c.t->heart();
    CastEngine::setEffectsElectric(c.fire.x, c.fire.y, h.x, h.y);
    // Both numbers grow with the level: level 1 passes 4 and 150, level 3 passes 8 and 350.
    CastEngine::setEffectMultiLight(h.x, h.y, 2 + 2 * c.L, 50 + 100 * c.L, c.man->team);
}
void healingWard(const Cast& c) { CastEngine::trap(HeroWorld::TRAP_TYPE_HEEL_WARP, c.x, c.y, 0, c.L); }
// Laid at the hero's own position; the tapped point is not used.
void mine(const Cast& c) { CastEngine::trap(HeroWorld::TRAP_TYPE_MINE, c.man->x, c.man->y - 4, 1, c.L); }
void storm(const Cast& c) {
    start<StormCast>(c.x, c.y, c.L, TEAM_PLAYER);
    MedalManager::addOne(MedalId::STORMCALLER);
}
// ---- hero 2 ----
void raiseDead(const Cast& c) {
    // Drawn once before the loop, so the whole group shares one direction.
    const int d = c.b.rng.uniform() > 0.5 ? -1 : 1;
    for (int i = 1; i <= 2 * c.L; ++i) {
        // The first six are small and the rest big. Levels 1 to 3 raise 2, 4 or 6 small ones;
        // level 4 raises 8, of which the seventh and eighth are big.
        const bool small = i < 7;
        CastEngine::createSkeletomWhithAnim(small ? UnitType::SKELETON : UnitType::G_SKELETON, small ? 14 : 11,
                                            small ? "manEffects/hero2/CreateSmallSkeleton"
                                                  : "manEffects/hero2/CreateBigSkeleton",
                                            1, UnitPath{{c.x, c.y}}, c.x, c.y, 1, d, {0, 0}, i, false, 1800);
        // Counted inside the loop, so the medal advances by one for each skeleton, not for each
        // cast.
        MedalManager::addOne(MedalId::BONE_COLLECTOR);
    }
    fx(c.x, c.y, "manEffects/hero2/GreenCircleFastBig", back());
    SoundManager::playSound("sndBones");
}
void parasite(const Cast& c) {
    EffectsEngine::createLiteEffects(c.x, c.y, "zerg/PoisonGround", back(), 10, 3, "", 37, 37);
    // The search may return more units than the spell can infect; the loop below takes free hosts
    // in the order found, up to two per level.
    auto found = CastEngine::getUnits(c.x, c.y, 75, TEAM_PLAYER, false);
    int n = 0;
    for (const GameUnitPtr& u : found) {
        if (n >= 2 * c.L) break;
        // A second parasite finds its host taken: it looks for another.
        if (u->infection.isInfected) continue;
        // Counted only after the infected ones are skipped, so they don't use up the quota: at
        // level 1, three finds with the first already infected still give two new hosts.
        ++n;
        u->infectUnit(UnitType::PARASITE, 1, false, 1800, 1, 0);
        u->armor -= 2 * c.L;
        // Level 1 leaves the speed as it was, level 2 halves it. The divisor can't be zero because
        // dispatch raises the level to at least 1.
        u->speed /= c.L;
        fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero2/StartParesiteEffect", u->mcGuyContainer);
    }
    SoundManager::playSound("sndBrutalDeath");
}
void deathStamp(const Cast& c) {
    if (c.t) {
        // The last number scales with the victim's full health, not its current one: level 2 on a
        // unit with 300 maxHp passes 600.
        c.t->infectUnit(0, 0, false, 0, 0, c.L * c.t->maxHp);
        fx(c.t->hartPoint.x, c.t->hartPoint.y, "manEffects/hero2/StartParesiteEffect", c.t->mcGuyContainer);
    }
    SoundManager::playSound("sndBrutalDeath");
}
void boneTotem(const Cast& c) {
    CastEngine::trap(HeroWorld::TRAP_TYPE_NIKRO, c.x, c.y, 1, c.L);
    SoundManager::playSound("sndDeathGate");
}
// ---- hero 3 ----
void callOfTheWild(const Cast& c) {
    // The level is clamped before it becomes an index, as dispatch sets no upper limit: level 1
    // reads entry 0, level 4 and above read entry 3.
    const int type = MagicTables::friendTypeArray[static_cast<size_t>(std::clamp(c.L, 1, 4) - 1)];
    for (int i = 0; i < 2; ++i) c.man->createSomeFriends(type, 3600, false, "manEffects/hero3/EnimalHide");
    SoundManager::playSound("sndPortal");
}
void wardensHorn(const Cast& c) { start<HelpMove>(c.L); }
void lifeOffering(const Cast& c) {
    if (c.t) start<HeelKillCast>(c.man, c.t, c.L);
}
void beastForm(const Cast& c) {
    // The table has two forms, so level 2 and above all take the second one.
    c.hero->changeHeroSkin(MagicTables::beastTypeArray[static_cast<size_t>(std::clamp(c.L, 1, 2) - 1)], 1800);
    SoundManager::playSound("sndBeast");
}
// ---- hero 4 ----
void shockwave(const Cast& c) { start<LineWaweCast>(c.man, c.x, c.y, c.L); }
void thunderclap(const Cast& c) { start<RadiusWaweCast>(c.fire.x, c.fire.y, c.L); }
void lifeExchange(const Cast& c) {
    if (!c.t) return;
    start<LifeExchange>(c.hero, c.t, c.L);
    // Reached only with a target, so a cast that found nobody earns no progress.
    MedalManager::addOne(MedalId::FAIR_TRADE);
}
// ---- hero 5 ----
void enthrall(const Cast& c) {
    if (c.t) start<SetFriendCast>(c.t, c.hero, c.L);
}
void dollsOfWar(const Cast& c) {
    // Passes on only where the target stands, not the unit itself.
    if (c.t) start<DollFriendsCast>(c.t->x, c.t->y, c.L);
}
void strawCurse(const Cast& c) { start<SheepCast>(c.x, c.y, 100.0, c.L); }
void stampede(const Cast& c) { start<ArmyCast>(c.man, c.L); }
// ---- hero 6 ----
void djinnComet(const Cast& c) { start<GinRocketCast>(c.hero, c.x, c.y, c.L); }
void fallingSign(const Cast& c) {
    if (!c.t) return;
    start<SingsFallCast>(c.t, c.L);
    MedalManager::addOne(MedalId::SIGN_OF_THE_TIMES);
}
void drainingLightning(const Cast& c) {
    if (c.t) start<EllectricSnakeCast>(c.man, c.t, c.L);
}
void tripleShot(const Cast& c) { start<TriplShotCast>(c.man, c.L); }
// ---- hero 7 ----
void flameLance(const Cast& c) {
    start<ElementalRocketCast>(CastSource{c.man->x, c.man->y, c.man->team}, c.x, c.y, c.L);
}
void elementalFury(const Cast& c) { start<ElementalDamageCast>(c.man, c.L); }
void whirlwind(const Cast& c) { start<ElementalRoundCast>(c.man, c.L); }
void deepFreeze(const Cast& c) {
    start<ElementalFreezeCast>(c.man, c.L);
    MedalManager::addOne(MedalId::WINTERS_GRIP);
}
// ---- hero 8 ----
void thousandCuts(const Cast& c) {
    if (c.t) start<BladeKillCast>(c.hero, c.t, c.L);
}
void bloodPact(const Cast& c) {
    if (c.t) start<VictimCast>(c.hero, c.t, c.L);
}
void bladeStorm(const Cast& c) { start<BladeStormCast>(c.hero, c.L); }
// ---- the allied heroes ----
void arrowRain(const Cast& c) {
    for (const GameUnitPtr& u : CastEngine::getUnits(c.x, c.y, 75, TEAM_PLAYER, false)) {
        // Worked out for each unit separately, since runners and standing units need different
        // leads.
        const UnitPoint a = aimOf(u);
        CastEngine::fireBallFall(c.fire.x, c.fire.y, a.x, a.y, 45, 100, FireBall::TYPE_MANY_ARROWS, 30, nullptr, 0);
    }
    SoundManager::playSound("sndArcherHeroShot");
}
void sniperArrow(const Cast& c) {
    if (!c.t) return;
    // One arrow at the chosen unit, with the same lead as the rain but 700 where the rain passes
    // 100.
    const UnitPoint a = aimOf(c.t);
    CastEngine::fireBallFall(c.fire.x, c.fire.y, a.x, a.y, 45, 700, FireBall::TYPE_SNIPRE_ARROW, 30, nullptr, 0);
    SoundManager::playSound("sndArcherHeroShot");
}
// Aimed at the tapped ground itself, so no target is needed and no lead is worked out.
void blastArrow(const Cast& c) {
    CastEngine::fireBallFall(c.fire.x, c.fire.y, c.x, c.y, 75, 100, FireBall::TYPE_BLOW_ARROW, 30, nullptr, 0);
    SoundManager::playSound("sndArcherHeroShot");
}
void groundBlast(const Cast& c) {
    // Centred on the hero's body, not the tapped point. The damage is 250 at level 1 and 350 at
    // level 2.
    CastEngine::bigBum(c.man->x, c.man->y, 75, 150 + 100 * c.L, 0, true, TEAM_PLAYER);
    fx(c.fire.x, c.fire.y, "zerg/test/GroundWave1", back());
    fx(c.fire.x, c.fire.y, "zerg/test/StarLight", back());
    SoundManager::playSound("sndStoneBossAttack");
}
void warCry(const Cast& c) {
    // The duration is 180 at level 1 and 300 at level 2, again centred on the hero.
    CastEngine::setFear(c.man->x, c.man->y, 100, 30 * (2 + 4 * c.L), true, TEAM_PLAYER);
    fx(c.fire.x, c.fire.y, "zerg/test/StarLight", back());
    SoundManager::playSound("sndBeast");
}
// The order matters: the landing place is stunned and the departure flash placed while the hero
// still stands at the old spot, then the body is moved, and the arrival effects use the new one.
void leapStun(const Cast& c) {
    const GameUnitPtr& man = c.man;
    const double x = c.x, y = c.y;
    CastEngine::setStun(x, y, 50, 300 * c.L, true, 1, TEAM_PLAYER);
    fx(man->x + man->hartPoint.x, man->y + man->hartPoint.y, "manEffects/TPEffect", effects(),
       static_cast<double>(rnd(0, 360)));
    man->moveTo(x, y, true, true);
    // The position is set directly as well, so the lines below can rely on the hero standing
    // exactly at the landing point.
    man->x = x;
    man->y = y;
    // Called after both coordinates are set, so the battle is told of the final position and not a
    // half-changed one.
    GameEngine::unitMoved(*man);
    // The picture is a separate object and may be absent; moved here, it stands at the landing
    // point in the same step.
    if (man->mcGuyContainer) {
        man->mcGuyContainer->x = x;
        man->mcGuyContainer->y = y;
    }
    fx(x + man->hartPoint.x, y + man->hartPoint.y, "manEffects/TPEffect", effects(), static_cast<double>(rnd(0, 360)));
    // Asked for again because c.fire was taken before the leap and still points at the old place.
    const UnitPoint f2 = firePoint(*man);
    fx(f2.x, f2.y, "zerg/test/GroundWaveRed", back());
    SoundManager::playSound("sndTp");
    SoundManager::playSound("sndStoneBossAttack");
}

// Maps each magic to its function. The size is the last id plus one, so that id is itself a valid
// index. A new magic needs a row here, or it falls to noCast.
constexpr IdTable<CastFn, MagicId::LORD_COMMANDER_SLOT_5 + 1> kCasts(noCast, {
    {{MagicId::CHAIN_LIGHTNING}, chainLightning},
    {{MagicId::HEALING_WARD}, healingWard},
    {{MagicId::MINE}, mine},
    {{MagicId::STORM}, storm},
    {{MagicId::RAISE_DEAD}, raiseDead},
    {{MagicId::PARASITE}, parasite},
    {{MagicId::DEATH_STAMP}, deathStamp},
    {{MagicId::BONE_TOTEM}, boneTotem},
    {{MagicId::CALL_OF_THE_WILD}, callOfTheWild},
    {{MagicId::WARDENS_HORN}, wardensHorn},
    {{MagicId::LIFE_OFFERING}, lifeOffering},
    {{MagicId::BEAST_FORM}, beastForm},
    {{MagicId::SHOCKWAVE}, shockwave},
    {{MagicId::THUNDERCLAP}, thunderclap},
    {{MagicId::LIFE_EXCHANGE}, lifeExchange},
    {{MagicId::ENTHRALL}, enthrall},
    {{MagicId::DOLLS_OF_WAR}, dollsOfWar},
    {{MagicId::STRAW_CURSE}, strawCurse},
    {{MagicId::STAMPEDE}, stampede},
    {{MagicId::DJINN_COMET}, djinnComet},
    {{MagicId::FALLING_SIGN}, fallingSign},
    {{MagicId::DRAINING_LIGHTNING}, drainingLightning},
    {{MagicId::TRIPLE_SHOT}, tripleShot},
    {{MagicId::FLAME_LANCE}, flameLance},
    {{MagicId::ELEMENTAL_FURY}, elementalFury},
    {{MagicId::WHIRLWIND}, whirlwind},
    {{MagicId::DEEP_FREEZE}, deepFreeze},
    {{MagicId::THOUSAND_CUTS}, thousandCuts},
    {{MagicId::BLOOD_PACT}, bloodPact},
    {{MagicId::BLADE_STORM}, bladeStorm},
    {{MagicId::ARROW_RAIN}, arrowRain},
    {{MagicId::SNIPER_ARROW}, sniperArrow},
    {{MagicId::BLAST_ARROW}, blastArrow},
    {{MagicId::GROUND_BLAST}, groundBlast},
    {{MagicId::WAR_CRY}, warCry},
    {{MagicId::LEAP_STUN}, leapStun},
});

}  // namespace

// Does nothing without a hero, its body or a running battle; the battle is tested before current()
// is asked for it.
void dispatch(int magicType, int level, double x, double y, const GameUnitPtr& t, const std::shared_ptr<Hero>& hero) {
    if (!hero || !hero->man || !GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    // A counted copy, so the body and the reference to it in the Cast stay valid even if hero->man
    // is replaced during the cast, as a change of skin might do.
    const GameUnitPtr man = hero->man;
    // The level is raised to at least 1 but has no upper limit here; functions that index a table
    // with it clamp it themselves.
    kCasts[magicType]({std::max(1, level), x, y, t, hero, man, firePoint(*man), b});
}

}  // namespace MagicDispatch
