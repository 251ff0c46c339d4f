// What a hit does, by attack kind and unit type: the damage roll with its
// aura and skill factors, melee blows and splashes, shots, bolts and
// chains, heals, summons, and the bosses' specials with their delayed
// strikes.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "battle/Cues.h"
#include "combat/GameUnitInternal.h"
#include "core/IdTable.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

using namespace unit_detail;

namespace {

// Selects the branch that announceStrike runs when the delay ends. Stun takes its radius and look
// from dist and stunType; the other three use fixed values and ignore both.
enum class Strike { Stun, IceRain, Pin, Worm };

// A strike announced at U's position now and acting there later, with the
// boss's team and the damage the boss has when it acts.
void announceStrike(const GameUnitPtr& boss, double px, double py, Strike kind, int delay = 180,
                    double dist = 30 * S, int stunType = 2, int alertCount = 8) {
    EffectsEngine::createLiteEffects(px, py, "casts/AlertAnimation", backLayer(), alertCount);
    SoundManager::playSound("sndNoMagic");
    EffectsEngine::createEffect(px, py, "manEffects/castEffects/Attack3_1_67Effect", {}, {}, {}, effectsLayer());
    // The callback holds a strong pointer to the boss, so its team and damage columns can still be
    // read after the boss has been removed from the battle. The timer's id is not kept, so the
    // boss's death does not call off a strike already announced.
    GameTimersManager::addTimer(delay, [boss, px, py, kind, dist, stunType] {
        const int team = boss->team;
        switch (kind) {
            case Strike::Stun:
                GameEngine::setStun(px, py, dist, 150, true, stunType, team);
                if (stunType == 2)
                    EffectsEngine::createEffect(px, py, "manEffects/hero7/ColdDownEffect", {}, 2, 2, effectsLayer());
                if (stunType == 3) EffectsEngine::createEffect(px, py, "zerg/test/GroundWave1", {}, {}, {}, backLayer());
                break;
            case Strike::IceRain:
                if (GameUnit::hooks.iceBallTrap) GameUnit::hooks.iceBallTrap(px, py);
                break;
            case Strike::Pin:
                // Pin takes column 3 of demageArray as it stands, with no random part, anger or
                // skill factor, because it does not go through getDemage.
                GameEngine::bigBum(px, py, 15, col(boss->demageArray, 3), 0, true, team);
                EffectsEngine::createEffect(px, py, "casts/PinEffect", {}, {}, {}, unitsLayer());
                break;
            case Strike::Worm:
                GameEngine::bigBum(px, py, 50, 99000, GameUnit::DEMAGE_SUB_TYPE_EAT, true, team);
                EffectsEngine::createEffect(px, py, "traps/WormAttack", {}, {}, {}, unitsLayer());
                break;
        }
    });
}

// The live units of other teams within r (screen) of (px, py), by heart.
std::vector<GameUnitPtr> around(const GameUnit& u, double px, double py, double r) {
    return GameEngine::getUnits(px, py, r, u.team);
}

// ---- the blows, by attack kind and unit type ----------------------------------
//
// What every blow of one attack starts from: the striker, its target and the
// points it strikes from, with the striker's ways of dealing damage.
struct Blow {
    // The unit and both pointers are references into timeToDoAttck's frame, so a Blow is valid
    // only during that call. Anything a blow leaves to a timer has to copy what it needs, as
    // broodmotherEgg and doubleHit do.
    GameUnit& u;
    const GameUnitPtr& self;
    const GameUnitPtr& t;
    // weapon lies at the striker's own y, while fire is raised by firePoint.y; both are mirrored
    // by the facing. heart is the target's heart, read once before the blow.
    UnitPoint weapon, fire, heart;
    bool special;  // the melee special animation is playing

    // The striker's own armorType is passed as the class of the attack, and haveDemage sets it
    // against the target's armorType. A null target is ignored.
    void take(const GameUnitPtr& v, double d, int sub = 0) const {
        if (v) v->haveDemage(d, u.armorType, sub);
    }
    void blast(UnitPoint p, double r, double d) const { GameEngine::bigBum(p.x, p.y, r, d, u.armorType, true, u.team); }
    void bolt() const { GameEngine::setEffectsElectric(fire.x, fire.y, heart.x, heart.y); }
    // The damage is rolled once here and handed to the whole chain.
    void chain(int jumps) const { GameEngine::setEffectMultiLight(heart.x, heart.y, jumps, u.getDemage(), u.team); }
};
using BlowFn = void (*)(const Blow&);
// One slot more than the number of types, so that a type number can be used as the index directly,
// up to and including kUnitTypes.
constexpr std::size_t kTypeSlots = GameData::kUnitTypes + 1;

// The default of the ranged and special tables. It lets timeToDoAttck call the entry of an
// unlisted type without a null test.
void noBlow(const Blow&) {}

// ---- attack kind 1: melee ----
void plainHit(const Blow& b) {
    // A unit can be its own target, and then it must not hurt itself; timeToDoAttck lets go of
    // such a target afterwards.
    if (b.t.get() != &b.u) b.take(b.t, b.u.getDemage());
}
void bloodswornHit(const Blow& b) {
    GameUnit& u = b.u;
    // The special swing deals a flat 1000 before class and armour and gives no health back. The
    // ordinary hit is rolled and returns 5% of the striker's maximum: with maxHp 400 that is 20.
    if (u.type == UnitType::BLADESINGER && b.special) {
        b.take(b.t, 1000, GameUnit::DEMAGE_SUB_TYPE_NINJA_HIT);
        MedalManager::addOne(MedalId::CRITICAL_MASS);
    } else {
        b.take(b.t, u.getDemage());
        u.addHp(0.05 * u.maxHp);
    }
}
void berserkerHit(const Blow& b) {
    GameUnit& u = b.u;
    // The warchief's special is a full heal in place of a blow. Asking for maxHp is enough from
    // any health, since addHp stops at the maximum.
    if (u.type == UnitType::WARCHIEF && b.special) {
        u.addHp(u.maxHp);
        return;
    }
    // About one blow in five stuns around the weapon. The type is tested first, so a plain
    // berserker does not draw a number from the generator here.
    if (u.type != UnitType::BERSERKER && rng().uniform() > 0.8) {
        GameEngine::setStun(b.weapon.x, b.weapon.y, 30, 120, true, 1, u.team);
        MedalManager::addOne(MedalId::THORNMAUL);
    }
    b.blast(b.weapon, 30, u.getDemage());
}
void fireBreath(const Blow& b) {
    // The burn strength comes from column 1, which getDemage does not read for attack kinds 1 to
    // 3; the blast that follows is an ordinary roll.
    GameEngine::setFire(b.t->x, b.t->y, 40, col(b.u.demageArray, 1), true, b.u.team);
    b.blast({b.t->x, b.t->y}, 40, b.u.getDemage());
}
void gorgerHit(const Blow& b) {
    GameUnit& u = b.u;
    // isFlying doubles as the mark of having eaten. While it is false the target is swallowed
    // whole, whatever its health or armour; once it is true the hits are ordinary rolls.
    if (!u.isFlying) {
        b.t->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
        SoundManager::playSound("sndEat");
        u.isFlying = true;
    } else {
        b.take(b.t, u.getDemage());
    }
}
void broodmotherEgg(const Blow& b) {
    GameUnit& u = b.u;
    EffectsEngine::createEffect(u.x, u.y, "casts/MonsterEgg");
    // Road, position and team are copied because the mother may be gone when the egg hatches. Only
    // her lane offset is read at that moment, through a weak pointer, and it falls back to zero if
    // she no longer exists.
    const double at = u.currentPoint;
    const UnitPath road = u.pointToGo;
    const int eggTeam = u.team;
    GameUnitWeak layer = b.self;
    GameTimersManager::addTimer(60, [at, road, eggTeam, layer] {
        auto l = layer.lock();
        const UnitPoint offset = l ? l->randomPoint : UnitPoint{};
        GameEngine::createMan(road, UnitType::BROODLING, std::floor(at), eggTeam, true, offset);
    });
    // Dropping the target sends her back to walking. It also means that timeToDoAttck finds no
    // current target after this blow, so spikes and passives are skipped.
    u.currentTarget.reset();
    u.currentCommand = GameUnit::COMMAND_RUN;
    u.loadSkin(GameUnit::ANIM_RUN);
}
// Differs from poisonHit only in giving setPoison its third argument, which poisonHit leaves at
// the default.
void shortPoisonHit(const Blow& b) {
    b.t->setPoison(col(b.u.demageArray, 4), 30, 30);
    b.take(b.t, b.u.getDemage());
}
void poisonHit(const Blow& b) {
    b.t->setPoison(col(b.u.demageArray, 4), 30);
    b.take(b.t, b.u.getDemage());
}
void splashHit(const Blow& b) { b.blast({b.t->x, b.t->y}, 40, b.u.getDemage()); }
void spellbreakerHit(const Blow& b) {
    GameUnit& u = b.u;
    // A target with magic armour dies outright, without its health or armour being consulted.
    // killWord shows the special word for this subtype only when the striker's own class is
    // ARMOR_MAGIC. Other targets are slowed and take a rolled hit.
    if (b.t->armorType == GameUnit::ARMOR_MAGIC) {
        b.t->death(u.armorType, GameUnit::DEMAGE_SUB_TYPE_ANTIMAG_HIT);
    } else {
        b.t->slaw(3, 300);
        b.take(b.t, u.getDemage());
    }
}
// Column 2 is read as a percentage here, once of the striker's maximum for the heal and once of
// the target's maximum for the damage. With 10 in the column and a target of maxHp 300, the hit is
// 30 before armour. addDemage changes the same column, so it shifts this percentage too. On itself
// the unit only heals.
void revenantDrain(const Blow& b) {
    GameUnit& u = b.u;
    u.addHp(u.maxHp * col(u.demageArray, 2) / 100);
    if (b.t.get() != &u) b.t->haveDemage(b.t->maxHp * col(u.demageArray, 2) / 100, 0);
}
// Stands in both the melee and the ranged table. getDemage goes by attackKind, so the same code
// rolls from column 2 in melee and from column 3 at range.
void boltAndChain(const Blow& b) {
    b.bolt();
    b.chain(4);
}
void cinderImpHit(const Blow& b) {
    b.t->setFire(col(b.u.demageArray, 1), 10);
    // The fire subtype keeps haveDemage from drawing blood for this hit.
    b.take(b.t, b.u.getDemage(), GameUnit::DEMAGE_SUB_TYPE_FIRE);
}
void dreamEaterHit(const Blow& b) {
    GameUnit& u = b.u;
    b.blast(b.weapon, 40, u.getDemage());
    // Sleep has to come after the blast: haveDemage wakes the unit it hurts, so sleep laid first
    // would be broken by the blast's own damage.
    GameEngine::setSleep(b.weapon.x, b.weapon.y, 40, static_cast<int>(col(u.demageArray, 1)), true, u.team);
}
void bloodFiendHit(const Blow& b) {
    GameUnit& u = b.u;
    b.take(b.t, u.getDemage());
    // The heal uses a roll of its own, so it need not match the damage just dealt. Column 1 is the
    // percentage returned: a roll of 40 with 25 in the column gives 10.
    u.addHp(u.getDemage() * col(u.demageArray, 1) / 100);
}
// Centred on the weapon, unlike splashHit, which bursts where the target stands.
void siegeOgreHit(const Blow& b) { b.blast(b.weapon, 75, b.u.getDemage()); }
void stunSplashHit(const Blow& b) {
    GameUnit& u = b.u;
    GameEngine::setStun(b.t->x, b.t->y, 40, static_cast<int>(col(u.demageArray, 1)), true,
                        u.type == UnitType::FROST_GIANT ? 2 : 3, u.team);
    b.blast({b.t->x, b.t->y}, 40, u.getDemage());
}
void tarGolemHit(const Blow& b) {
    b.t->slaw(2, static_cast<int>(col(b.u.demageArray, 1)));
    b.take(b.t, b.u.getDemage());
}
void stunHit(const Blow& b) {
    b.t->stun(static_cast<int>(col(b.u.demageArray, 1)), false, 3);
    b.take(b.t, b.u.getDemage());
}
void skeletonHit(const Blow& b) {
    b.take(b.t, b.u.getDemage());
    // The hero's vampiric strike, shown as on the hero's own hits.
    const int p = magicPower(MagicId::BLOOD_THIRST);
    if (p > 0 && GameUnit::hooks.pasivHit) GameUnit::hooks.pasivHit(b.self, MagicId::BLOOD_THIRST, p);
}
void doubleHit(const Blow& b) {
    GameUnit& u = b.u;
    b.take(b.t, u.getDemage());
    // The second hit is rolled now and copied along with the class, so the timer needs nothing
    // from the striker. The target is held weakly and is not kept in existence by the wait.
    const double second = u.getDemage();
    const int cls = u.armorType;
    GameUnitWeak target = b.t;
    GameTimersManager::addTimer(7, [target, second, cls] { GameUnit::setDopDemageTotarget(target, second, cls); });
}

// Indexed by unit type; a type without a row gets plainHit. A type may stand in several tables,
// because attackKind chooses the table first: BONE_CALLER poisons in melee, fires homing shots at
// range and raises skeletons as its special.
constexpr IdTable<BlowFn, kTypeSlots> kMeleeBlows(plainHit, {
    {{UnitType::BLOODSWORN, UnitType::BLADESINGER}, bloodswornHit},
    {{UnitType::BERSERKER, UnitType::WARBRINGER, UnitType::WARCHIEF}, berserkerHit},
    {{UnitType::EMBER_DRAKE, UnitType::FIRE_ELEMENTAL, UnitType::EMBER_HOUND}, fireBreath},
    {{UnitType::GORGER}, gorgerHit},
    {{UnitType::BROODMOTHER}, broodmotherEgg},
    {{UnitType::BROODLING, UnitType::PARASITE, UnitType::MIRE_SPAWN}, shortPoisonHit},
    {{UnitType::BONE_CALLER, UnitType::BOG_TROLL, UnitType::THE_PALE_QUEEN, UnitType::THE_PALE_KING}, poisonHit},
    {{UnitType::BOMBWING, UnitType::IRON_GOLEM, UnitType::GOBLIN_SLINGER, UnitType::HOARD_GOBLIN,
      UnitType::OGRE_WARLORD, UnitType::WALKING_ENT, UnitType::GNOLL_BRUISER, UnitType::FIRE_BEETLE,
      UnitType::ACID_SLUG, UnitType::STONE_TORTOISE, UnitType::KORG_STONEFIST, UnitType::BOG_HULK},
     splashHit},
    {{UnitType::SPELLBREAKER}, spellbreakerHit},
    {{UnitType::REVENANT}, revenantDrain},
    {{UnitType::STORM_TOTEM, UnitType::BONE_TOTEM, UnitType::FIRE_TOTEM}, boltAndChain},
    {{UnitType::CINDER_IMP}, cinderImpHit},
    {{UnitType::DREAM_EATER}, dreamEaterHit},
    {{UnitType::BLOOD_FIEND}, bloodFiendHit},
    {{UnitType::SIEGE_OGRE}, siegeOgreHit},
    {{UnitType::FROST_GIANT, UnitType::ROOT_HORROR}, stunSplashHit},
    {{UnitType::TAR_GOLEM}, tarGolemHit},
    {{UnitType::PIN_MASTER, UnitType::MACE_KNIGHT}, stunHit},
    {{UnitType::G_SKELETON, UnitType::SKELETON}, skeletonHit},
    {{UnitType::VEYRA_THE_STORM}, doubleHit},
});

// ---- attack kind 2: shots, bolts and heals ----
double bearingOf(const Blow& b) { return std::atan2(b.u.y - b.t->y, b.u.x - b.t->x) / 3.14 * 180; }
void rocketAt(const Blow& b, double angle) {
    GameUnit& u = b.u;
    GameEngine::createRocket(u.getDemage(), 30, b.fire.x, b.fire.y, u.type, b.t, angle, 0, 0, u.armorType, u.team);
}
// Aims at a spot on the ground rather than at the unit. A target that is running, and neither
// frozen nor asleep, is led by getNextPosition; any other is aimed at where it stands.
void ballisticShot(const Blow& b) {
    GameUnit& u = b.u;
    const GameUnitPtr& t = b.t;
    const bool walking = t->currentAnim == GameUnit::ANIM_RUN && !t->isFreeze && !t->isSleep;
    UnitPoint aim = walking ? t->getNextPosition(25) : UnitPoint{t->x, t->y};
    // Each axis is scattered by a whole number from -half to half. The cast drops the fraction, so
    // a distance of 15 would give -7 to 7.
    const int half = static_cast<int>(GameUnit::ARCHERS_FISS_DIST / 2);
    // hartPoint is relative to the target and its x is mirrored with the target's facing, which
    // moves the aim from the unit's position to its body.
    aim.x += t->hartPoint.x * t->leftOrRight + rng().range(-half, half);
    aim.y += t->hartPoint.y + rng().range(-half, half);
    GameEngine::fireBallFall(b.fire.x, b.fire.y, aim.x, aim.y, 45, u.getDemage(), u.type, 25, nullptr, u.armorType,
                             u.team);
}
// bearingOf measures from the target back to the shooter. For a target level with the shooter and
// at greater x it is about 180, so the rocket starts at about 90.
void homingShot(const Blow& b) { rocketAt(b, bearingOf(b) - 90); }
// The starting angle follows the facing alone, so the target's height makes no difference to it.
void flamecallerShot(const Blow& b) { rocketAt(b, 90.0 * b.u.leftOrRight); }
void stormShot(const Blow& b) {
    const double bearing = bearingOf(b);
    rocketAt(b, bearing - 180);
    EffectsEngine::createEffect(b.fire.x, b.fire.y, "manEffects/hero7/Hero7Attack2Effect", bearing - 180, {}, {},
                                effectsLayer());
}
// The hook takes over the whole shot when it is set; otherwise this is the same single rocket as
// homingShot.
void quickshotShot(const Blow& b) {
    if (GameUnit::hooks.tripleShot) GameUnit::hooks.tripleShot(b.self);
    else rocketAt(b, bearingOf(b) - 90);
}
void healAround(const Blow& b) {
    GameUnit& u = b.u;
    // The damage roll serves as the healing amount, raised by 5% for each point of skill 15: a
    // roll of 40 with 2 points heals 44. Column 2 of the attack distances is the radius.
    GameEngine::heelSomeOne(u.x, u.y, col(u.attackDistanceArray, 2), u.getDemage() * (1 + 0.05 * skill(15)), u.team);
}
void stormcallerBolt(const Blow& b) {
    b.bolt();
    // This subtype makes haveDemage show the electric effect on the target.
    b.take(b.t, b.u.getDemage(), GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
}
void thunderChain(const Blow& b) {
    b.bolt();
    // Skill 15 lengthens the chain by one jump a point, so 2 points give 6.
    b.chain(4 + skill(15));
}
void druidCall(const Blow& b) {
    GameUnit& u = b.u;
    // Calling the beast takes the place of the attack. While a friend is still listed, the druid
    // strikes with the chain instead.
    if (u.friendChildsArray.empty()) {
        u.createSomeFriends(UnitType::GROVE_BEAST, 0, false, "manEffects/BeastRice");
        MedalManager::addOne(MedalId::THUNDER_BEASTS);
    } else {
        thunderChain(b);
    }
}
void lakeHorrorGulp(const Blow& b) {
    if (b.t->isHero) MedalManager::addOne(MedalId::MIND_THE_HERMIT);
    b.t->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
}

// A type without a row does nothing at range, since the default here is noBlow.
constexpr IdTable<BlowFn, kTypeSlots> kRangedBlows(noBlow, {
    {{UnitType::ARCHER, UnitType::BOWMAN, UnitType::LONGBOWMAN, UnitType::MARKSMAN, UnitType::SHARPSHOOTER,
      UnitType::DEADEYE, UnitType::BARREL_THROWER, UnitType::POWDER_KEG, UnitType::DEMOLISHER,
      UnitType::GOBLIN_SLINGER, UnitType::HARPY_ARCHER, UnitType::RANGER_CAPTAIN, UnitType::BOMBARD,
      UnitType::CROSSBOWMAN, UnitType::ARBALIST, UnitType::SIEGE_ARCHER, UnitType::BONE_CATAPULT,
      UnitType::THORN_SPITTER},
     ballisticShot},
    {{UnitType::APPRENTICE, UnitType::MAGE, UnitType::WIZARD, UnitType::BONE_CALLER, UnitType::WAR_DRUMMER,
      UnitType::SWAMP_SHAMAN, UnitType::SPELLBREAKER, UnitType::SYLVA_THE_RANGER, UnitType::THE_PALE_QUEEN,
      UnitType::THE_PALE_KING, UnitType::MORWEN_THE_WITCH},
     homingShot},
    {{UnitType::ILYRA_FLAMECALLER}, flamecallerShot},
    {{UnitType::VEYRA_THE_STORM}, stormShot},
    {{UnitType::TAMSIN_QUICKSHOT}, quickshotShot},
    {{UnitType::CLERIC, UnitType::WAR_PRIEST, UnitType::THORNWARDEN}, healAround},
    {{UnitType::STORMCALLER}, stormcallerBolt},
    {{UnitType::THUNDERLORD}, thunderChain},
    {{UnitType::GROVE_DRUID}, druidCall},
    {{UnitType::STORM_TOTEM, UnitType::BONE_TOTEM, UnitType::FIRE_TOTEM}, boltAndChain},
    {{UnitType::LAKE_HORROR}, lakeHorrorGulp},
});

// ---- attack kind 3: specials and the bosses' casts ----
void raiseBones(const Blow& b) {
    GameUnit& u = b.u;
    for (int i = 1; i <= 5; ++i)
        GameEngine::createSkeletomWhithAnim(UnitType::RISEN_BONES, 14, "casts/SkeletonRice",
                                            static_cast<int>(u.currentPoint), u.pointToGo, u.x, u.y, u.team,
                                            u.leftOrRight, u.randomPoint, i);
}
void shamanHeal(const Blow& b) {
    GameUnit& u = b.u;
    // The amount is column 4 as it stands, so neither chance, anger nor skill changes this heal.
    GameEngine::heelSomeOne(u.x, u.y, col(u.attackDistanceArray, 2), col(u.demageArray, 4), u.team);
}
void eatFriend(const Blow& b) {
    GameUnit& u = b.u;
    const GameUnitPtr& t = b.t;
    if (t.get() != &u && alive(t)) {
        if (u.type == UnitType::CAVE_TROLL) {
            GameEngine::current().medalFlags.isTrollIt = true;
            MedalManager::addOne(MedalId::TEMPER_TEMPER);
        }
        // The eater may have left its lane, so its path index and offset are worked out again from
        // where it stands. With the old offset, path point plus offset would no longer give its
        // present place.
        if (u.isBot) {
            u.currentPoint = u.findClosedPoint(u.x, u.y);
            // currentPoint counts from 1, hence the i - 1 below. An index of 0 or past the end of
            // the path leaves the offset unchanged.
            const size_t i = static_cast<size_t>(u.currentPoint);
            if (i >= 1 && i <= u.pointToGo.size())
                u.randomPoint = {u.x - u.pointToGo[i - 1].x * S, u.y - u.pointToGo[i - 1].y * S};
        }
        // A cave troll gains three times the health its meal had left, so 50 gives 150; a ghoul is
        // filled up. addHp cuts either at the maximum.
        const double heal = u.type == UnitType::CAVE_TROLL ? 3 * t->hp : u.maxHp;
        t->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
        SoundManager::playSound("sndEat");
        u.addHp(heal);
    }
}
// One of three things happens: hypnosis of several units, a single large drain, or risen
// skeletons. Hypnosis needs a roll below 0.3 and more than two units in reach; the drain is tried
// next, and the skeletons come when its conditions fail.
void paleMonarchCast(const Blow& b) {
    GameUnit& u = b.u;
    auto c = around(u, u.x, u.y, 600);
    if (rng().uniform() < 0.3 && c.size() > 2) {
        // The count grows as health falls. With 2 in the column, a full-health boss takes 2 units
        // and one at half health takes 4, up to 6 and no more than are near. The 6 stands in for
        // the division when hp is not above zero.
        const double ratio = u.hp > 0 ? u.maxHp / u.hp : 6;
        int n = static_cast<int>(std::floor(col(u.randomDemageArray, 1) * ratio));
        n = std::min({n, 6, static_cast<int>(c.size())});
        auto hero = GameUnit::hooks.firstHeroBody ? GameUnit::hooks.firstHeroBody() : nullptr;
        for (int i = 0; i < n && !c.empty(); ++i) {
            const size_t k = static_cast<size_t>(rng().range(0, static_cast<int>(c.size()) - 1));
            auto v = c[k];
            // Erasing the drawn unit keeps it from being picked twice. Drawing the hero uses up
            // one of the n picks without effect, and with no hero at all nobody is hypnotised.
            c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
            if (!hero || v == hero) continue;
            GameEngine::setEffectsElectric(b.fire.x, b.fire.y, v->heart().x, v->heart().y);
            v->setHypnosis(450, u.team);
            if (!hero->isDead) v->attackTarget(hero);
        }
    } else {
        auto v = GameEngine::getUnitInPos(u.x, u.y, 800, u.team);
        // The drain waits until the boss is below half health, and isHeelSelf blocks another while
        // it stays set. The heal is taken from the victim's health before that is cut: a victim
        // with 120 gives 1200, limited by the maximum, and is then hit for 119 before armour.
        if (v && v->hp > 40 && u.hp < 0.5 * u.maxHp && !u.infection.isHeelSelf) {
            u.infection.isHeelSelf = true;
            u.addHp(10 * v->hp);
            EffectsEngine::createEffect(v->x, v->y, "manEffects/VampirismEffect", {}, {}, {}, effectsLayer());
            v->haveDemage(v->hp - 1, 0);
        } else {
            const int count = static_cast<int>(col(u.randomDemageArray, 4));
            for (int i = 1; i <= count; ++i)
                GameEngine::createSkeletomWhithAnim(UnitType::RISEN_BONES, 14, "casts/SkeletonRice",
                                                    static_cast<int>(u.currentPoint), u.pointToGo, u.x, u.y, u.team,
                                                    u.leftOrRight, u.randomPoint, i, true, 750);
        }
    }
    u.saySomeText();
}
// With more than three units close by, half of the casts stun around the boss. Otherwise a second
// radius, from column 1 of demageArray, is searched: a chain from one unit if more than two are
// there and the roll allows, else ice on random units. If nobody is there, the boss just speaks.
void frostTyrantCast(const Blow& b) {
    GameUnit& u = b.u;
    const double r1 = col(u.attackDistanceArray, 1);
    auto c1 = around(u, u.x, u.y, r1);
    if (rng().uniform() < 0.5 && c1.size() > 3) {
        // The announcement brings the cast's own effect; one at the boss is enough.
        announceStrike(b.self, u.x, u.y, Strike::Stun, 90, r1, 2, 7);
    } else {
        auto c2 = around(u, u.x, u.y, col(u.demageArray, 1));
        if (rng().uniform() < 0.5 && c2.size() > 2) {
            auto v = c2[static_cast<size_t>(rng().range(0, static_cast<int>(c2.size()) - 1))];
            GameEngine::setEffectsElectric(b.fire.x, b.fire.y, v->heart().x, v->heart().y);
            GameEngine::setEffectMultiLight(v->heart().x, v->heart().y, 6, u.getDemage(), u.team);
        } else if (!c2.empty()) {
            const int n = static_cast<int>(col(u.randomDemageArray, 1));
            for (int i = 0; i < n; ++i) {
                // Drawn with replacement, so one unit may get several strikes, and a single unit
                // in reach gets all of them.
                auto v = c2[static_cast<size_t>(rng().range(0, static_cast<int>(c2.size()) - 1))];
                announceStrike(b.self, v->x, v->y, Strike::IceRain, 180, 30 * S, 2, 9);
            }
        }
    }
    u.saySomeText();
}
void strikeRain(const Blow& b) {
    GameUnit& u = b.u;
    // Column 1 of demageArray is the reach and column 1 of randomDemageArray the number of
    // strikes; for these casters neither is a damage value. Units are drawn with replacement.
    auto c = around(u, u.x, u.y, col(u.demageArray, 1));
    if (!c.empty()) {
        const int n = static_cast<int>(col(u.randomDemageArray, 1));
        for (int i = 0; i < n; ++i) {
            auto v = c[static_cast<size_t>(rng().range(0, static_cast<int>(c.size()) - 1))];
            const bool ice = u.type == UnitType::ICE_WITCH;
            announceStrike(b.self, v->x, v->y, ice ? Strike::IceRain : Strike::Pin, 180, 30 * S, 2, ice ? 9 : 8);
        }
    }
}
void mindFlayerCast(const Blow& b) {
    GameUnit& u = b.u;
    auto v = GameEngine::getUnitInPos(u.x, u.y, col(u.randomDemageArray, 1), u.team);
    if (v) {
        GameEngine::setEffectsElectric(b.fire.x, b.fire.y, v->heart().x, v->heart().y);
        v->setHypnosis(static_cast<int>(col(u.demageArray, 1)), u.team);
        // The unit is hypnotised even when there is no hero to send it against, and so is the hero
        // if that is who was found.
        auto hero = GameUnit::hooks.firstHeroBody ? GameUnit::hooks.firstHeroBody() : nullptr;
        if (hero && hero != v) v->attackTarget(hero);
    }
}
void sandwormCast(const Blow& b) {
    GameUnit& u = b.u;
    auto c = around(u, u.x, u.y, col(u.demageArray, 1));
    // Works like the pale monarchs' count but stops at 4: with 1 in the column, half health gives
    // 2 strikes and a quarter gives 4.
    const double ratio = u.hp > 0 ? u.maxHp / u.hp : 4;
    int n = std::min(static_cast<int>(std::floor(col(u.randomDemageArray, 1) * ratio)), 4);
    if (!c.empty()) n = std::min(n, static_cast<int>(c.size()));
    const int mode = rng().range(1, 3);
    // Worm strikes come at half the number, rounded down: 3 become 1, and a single one becomes
    // none.
    if (mode == 3) n /= 2;
    // With nobody in reach n is not cut to the list's size, so an n of 1 or more fails this test
    // and the boss only speaks.
    if (n <= static_cast<int>(c.size())) {
        // n distinct units, drawn from the battle's generator.
        for (size_t i = 0; i + 1 < c.size(); ++i)
            std::swap(c[i], c[static_cast<size_t>(rng().range(static_cast<int>(i), static_cast<int>(c.size()) - 1))]);
        for (int i = 0; i < n; ++i)
            announceStrike(b.self, c[static_cast<size_t>(i)]->x, c[static_cast<size_t>(i)]->y,
                           mode == 1 ? Strike::Pin : mode == 2 ? Strike::Stun : Strike::Worm, 180, 30 * S, 3, 8);
    }
    u.saySomeText();
}
void bossCast(const Blow& b) {
    const int type = b.u.type;
    // The cast itself is left to the hook; without one, just the sound is played.
    if (GameUnit::hooks.bossCast) GameUnit::hooks.bossCast(b.self);
    SoundManager::playSound(type == UnitType::THE_MIREWIGHT ? "sndMirewightCast"
                            : type == UnitType::SPINEBACK   ? "sndSpinybackCast"
                                                            : "sndMuscleCast");
}
void whipcrawlerCast(const Blow& b) {
    GameUnit& u = b.u;
    GameEngine::setStun(u.x, u.y, 100, 150, true, 1, u.team);
    SoundManager::playSound("sndWhipCast");
    Cues::CreateScaleRoundEmiter(u.x, u.y, "effects/ElectricBangUp", 120, 4, backLayer(), true, false, 4, 2, 0.1,
                                     true)
        .execute();
}

// A type without a row does nothing here, but timeToDoAttck still calls freeBot after it.
constexpr IdTable<BlowFn, kTypeSlots> kSpecialBlows(noBlow, {
    {{UnitType::BONE_CALLER}, raiseBones},
    {{UnitType::SWAMP_SHAMAN}, shamanHeal},
    {{UnitType::GHOUL, UnitType::CAVE_TROLL}, eatFriend},
    {{UnitType::THE_PALE_QUEEN, UnitType::THE_PALE_KING}, paleMonarchCast},
    {{UnitType::FROST_TYRANT}, frostTyrantCast},
    {{UnitType::ICE_WITCH, UnitType::PIN_MASTER}, strikeRain},
    {{UnitType::MIND_FLAYER}, mindFlayerCast},
    {{UnitType::SANDWORM_TYRANT}, sandwormCast},
    {{UnitType::THE_MIREWIGHT, UnitType::SPINEBACK, UnitType::MUSCLE_BRUTE}, bossCast},
    {{UnitType::WHIPCRAWLER}, whipcrawlerCast},
});

}  // namespace

// Applies to a hero wearing the fourth skin, and the size test guards that index. The factor rises
// as health falls, up to 1 + p: with maxHp 300 and hp 100 it is 3 when p is 2, but 2 when p is 1.
// Everyone else gets 1.
double GameUnit::getSkillCoef() const {
    if (isHero && UnitTypes::HERO_SKINS.size() > 3 && type == UnitTypes::HERO_SKINS[3]) {
        const int p = magicPower(MagicId::BLOOD_RAGE);
        if (p > 0 && hp > 0) return std::min(maxHp / hp, 1.0 + p);
        if (p > 0) return 1.0 + p;  // no health left: the strongest blow
    }
    return 1;
}

// A negative kind means the current attackKind. The base sits in column kind + 1, so melee, ranged
// and special use columns 2, 3 and 4. Column 1 stays out of these rolls, and the blows above read
// it as a burn, a duration, a percentage or a reach.
int GameUnit::getMinDemage(int kind) {
    const int k = kind < 0 ? attackKind : kind;
    double base = col(demageArray, k + 1);
    if (isAngry || isSpike) base *= ANGRY_DEMAGE;
    return static_cast<int>(std::floor(base * getSkillCoef()));
}

// randomDemageArray holds the spread on top of the base, not the maximum itself: base 20 with
// spread 10 rolls from 20 to 30 before anger and skill.
int GameUnit::getMaxDemage(int kind) {
    const int k = kind < 0 ? attackKind : kind;
    double top = col(demageArray, k + 1) + col(randomDemageArray, k + 1);
    if (isAngry || isSpike) top *= ANGRY_DEMAGE;
    return static_cast<int>(std::floor(top * getSkillCoef()));
}

// Makes a new roll at each call, so code that needs one value twice has to store it. A negative
// spread would put the top below the bottom; the range then shrinks to the minimum.
int GameUnit::getDemage(int kind) {
    const int lo = getMinDemage(kind), hi = getMaxDemage(kind);
    return rng().range(lo, std::max(lo, hi));
}

// Changes the bases in columns 2 and 3 and leaves the spread alone. A negative delta cannot take
// them below 1: 5 with a delta of -8 ends at 1.
void GameUnit::addDemage(double delta) {
    setCol(demageArray, 2, col(demageArray, 2) + delta);
    if (isHaveSecondAttack) setCol(demageArray, 3, col(demageArray, 3) + delta);
    setCol(demageArray, 2, std::max(1.0, col(demageArray, 2)));
    setCol(demageArray, 3, std::max(1.0, col(demageArray, 3)));
}

// Carries out one attack: finds the target, builds the Blow, runs the table entry for attackKind
// and type, then handles what follows the hit.
void GameUnit::timeToDoAttck() {
    if (isCanDelete) return;
    // Holds the unit until the end of the call, since spikes or a blast may remove it from the
    // battle partway through.
    auto self = shared_from_this();
    GameUnitPtr t = currentTarget.lock();
    if (!t) {
        // If the current target no longer exists, the blow falls on the last one, provided it is
        // alive. currentTarget stays empty then, so the spike and passive steps below are passed
        // over.
        auto last = lastTarget.lock();
        if (last && alive(last)) {
            t = last;
        } else {
            lastTarget.reset();
            return;
        }
    }
    const Blow blow{*this,
                    self,
                    t,
                    {x + firePoint.x * leftOrRight, y},
                    {x + firePoint.x * leftOrRight, y + firePoint.y},
                    t->heart(),
                    currentAnim == ANIM_ATTACK3};
    const UnitPoint& weapon = blow.weapon;

    if (attackKind == 1) {
        // The steps after this lock currentTarget again rather than use t, because the blow may
        // have dropped it. Spike damage is a share of a new roll of the striker's own damage,
        // dealt back to the striker.
        kMeleeBlows[type](blow);
        // After the hit: spike retaliation, the hero's splash item, passives.
        if (auto now = currentTarget.lock(); now && now->getSpike() && now.get() != this)
            haveDemage(SPIKE_DEMAGE * getDemage(), 0, DEMAGE_SUB_TYPE_SPIKE);
        // isCanDelete is tested again because the spikes just above may have removed the hero. The
        // item's splash is 30% of a separate roll.
        if (isHero && shopItem(6) > 0 && !isCanDelete) {
            GameEngine::bigBum(weapon.x, weapon.y, 40, 0.3 * getDemage(), 0, true, TEAM_PLAYER);
            EffectsEngine::createEffect(weapon.x, weapon.y, "manEffects/hero3/DeathDust", {}, {}, {}, backLayer());
        }
        if (auto now = currentTarget.lock(); now && hooks.pasivSkills) {
            for (const auto& [passive, level] : hooks.pasivSkills(type)) {
                if (level <= 0) continue;
                // The loss stays on the target and adds up over hits, down to -10: armour 3 at
                // level 2 becomes 1, and -9 at level 4 becomes -10.
                if (passive == MagicId::SUNDERING_TOUCH) now->armor = std::max(-10.0, now->armor - level);
                else if (hooks.pasivHit) hooks.pasivHit(self, passive, level);
            }
        }
    } else if (attackKind == 2) {
        kRangedBlows[type](blow);
    } else if (attackKind == 3) {
        kSpecialBlows[type](blow);
        freeBot();
    }
    // Lets go of a target that died from the blow, and of the unit itself when it was its own
    // target.
    if (auto now = currentTarget.lock(); now && (now->isDead || now.get() == this)) freeForAttack();
}
