// A unit's death and what hangs on it (tower, hero, level events, gold,
// coins, score, kill word, medals, the end of a boss fight, the sound), its
// body or burst, its blood, and its removal from the battle.
#include <algorithm>
#include <cmath>

#include "battle/Cues.h"
#include "combat/GameUnitInternal.h"
#include "combat/Tower.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "widgets/HpCounter.h"

using namespace unit_detail;

namespace {

// The class of the killing blow is looked at first and the subtype only within it, so the fire,
// poison and eat words appear only when the class is none of the three armour kinds.
std::string killWord(int armorKind, int subKind) {
    switch (armorKind) {
        case GameUnit::ARMOR_LIGHT:
            return subKind == GameUnit::DEMAGE_SUB_TYPE_ARROW ? "texts/TextArrow" : "texts/TextBang";
        case GameUnit::ARMOR_HARD:
            return subKind == GameUnit::DEMAGE_SUB_TYPE_NINJA_HIT ? "texts/TextNinja" : "texts/TextSword";
        case GameUnit::ARMOR_MAGIC:
            if (subKind == GameUnit::DEMAGE_SUB_TYPE_ANTIMAG_HIT) return "texts/TextAntimage";
            if (subKind == GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT) return "texts/TextElectric";
            return "texts/TextMage";
        default:
            if (subKind == GameUnit::DEMAGE_SUB_TYPE_FIRE) return "texts/TextFire";
            if (subKind == GameUnit::DEMAGE_SUB_TYPE_POISON) return "texts/TextPoison";
            if (subKind == GameUnit::DEMAGE_SUB_TYPE_EAT) return "texts/TextEat";
            return "texts/TextBang";
    }
}

// Returns 0 for a type without a medal of its own, and death tests for that before adding one.
int typeMedal(int type) {
    switch (type) {
        case UnitType::WRAITH_LORD: return MedalId::BEHEMOTH_FELLED;
        case UnitType::MIRE_HEART: return MedalId::NEST_BURNER;
        case UnitType::OGRE_CHIEFTAIN: return MedalId::COLOSSUS_TOPPLED;
        case UnitType::OGRE_WARLORD: return MedalId::HYDRA_SLAIN;
        case UnitType::FROST_TYRANT: return MedalId::THE_FEN_FALLS_SILENT;
        case UnitType::SANDWORM_TYRANT: return MedalId::MOUNTAIN_BREAKER;
        case UnitType::THE_PALE_QUEEN: return MedalId::BONEBREAKER_BROKEN;
        case UnitType::THE_PALE_KING: return MedalId::BROTHERS_IN_RUIN;
        case UnitType::THE_MIREWIGHT: return MedalId::THORNBREAKER;
        case UnitType::BROODLING: return MedalId::SLINGER_SLAYER;
        default: return 0;
    }
}

void deathSound(int type) {
    static const std::vector<int> silent = {UnitType::BROODLING, UnitType::RISEN_BONES, UnitType::LAKE_HORROR,
                                            UnitType::MIRE_HEART, UnitType::GREY_WOLF, UnitType::PARASITE,
                                            UnitType::DIRE_LIZARD, UnitType::CAVE_BEAR, UnitType::GIANT_BOAR,
                                            UnitType::WRAITH_LORD, UnitType::FIRE_BEETLE, UnitType::ACID_SLUG,
                                            UnitType::STONE_TORTOISE, UnitType::CINDER_IMP, UnitType::SKELETON};
    // The silent types leave before any of the tests below, so listing a type there overrides the
    // other sounds.
    if (UnitTypes::has(silent, type)) return;
    if (type == UnitType::GORGER || type == UnitType::BROODMOTHER || type == UnitType::WYVERN ||
        type == UnitType::STORM_DRAKE)
        return SoundManager::playSound("sndDeathFly");
    // A range test: it holds as long as the totem types keep consecutive numbers from STORM_TOTEM
    // to FIRE_TOTEM.
    if (type >= UnitType::STORM_TOTEM && type <= UnitType::FIRE_TOTEM) return SoundManager::playSound("sndTotemFall");
    if (type == UnitType::EMBER_DRAKE || type == UnitType::GHOUL || type == UnitType::CAVE_TROLL ||
        type == UnitType::OGRE_CHIEFTAIN || type == UnitType::OGRE_WARLORD)
        return SoundManager::playSound("sndDeathOgr");
    if (type == UnitType::OLD_GATE) return SoundManager::playSound("sndDeathGate");
    // The variant is drawn with looksInt and not with rng(), which the battle's own rolls use.
    if (!paused()) SoundManager::playSound("sndDeath" + std::to_string(Utils::looksInt(1, 6)));
}

void addBlood(double x, double y, int facing) {
    EffectsEngine::createEffect(x, y, "effects/DeathBlood" + std::to_string(Utils::looksInt(1, 3)), {},
                                static_cast<double>(facing), {}, backLayer());
}

}  // namespace

// Runs once: a unit already dying or removed has had its death, so coins,
// gold, score, medals and level events are never counted twice.
void GameUnit::death(int armorKind, int subKind) {
    if (isDead || isCanDelete) return;
    auto self = shared_from_this();
    auto& g = GameData::get();
    setUnAll();
    if (auto t = parentTower.lock()) t->youWariorDied(self);
    if (isHero && hooks.eventHeroDie) hooks.eventHeroDie(self);
    if (type >= UnitType::STORM_TOTEM && type <= UnitType::FIRE_TOTEM && g.CurrentLevel == 11) {
        GameEngine::unlockTower(UnitType::THUNDERLORD);
        if (hooks.showHelp) hooks.showHelp(UnitType::THUNDERLORD);
    }
    if (type == UnitType::MIRE_HEART && team == TEAM_SCENARIO) GameEngine::createTower(620 * S, 145 * S, 4);
    if (type == UnitType::OLD_GATE && hooks.addScenarioMonsters) hooks.addScenarioMonsters();
    if (type == UnitType::VILLAGE_ELDER || type == UnitType::CARAVAN) GameEngine::eventMonsterPass(coinsCount);
    if (goldCount > 0) {
        GameEngine::createHpOut(x, y + hartPoint.y, std::to_string(goldCount) + " Gold", "", {255, 213, 0});
        GameEngine::addGold(goldCount);
    }
    // Units of other teams that are not bots drop no coins and add no score. On levels above the
    // survival base a coin is worth 10 points, so 3 coins add 30.
    if (isBot || team == TEAM_LEVEL) {
        for (int i = 0; i < coinsCount; ++i) GameEngine::createMonet(x, y);
        if (g.CurrentLevel > GameData::kSurvivalLevelBase) {
            g.score += coinsCount * 10;
            if (hooks.setScore) hooks.setScore(g.score);
        }
    }
    const bool eaten = subKind == DEMAGE_SUB_TYPE_EAT;
    if (!eaten) {
        // The powder throwers blow up when they fall, using column 3 as the unrolled damage, but
        // not when they are eaten. The test relies on their types being numbered in one run.
        if (type >= UnitType::BARREL_THROWER && type <= UnitType::DEMOLISHER)
            GameEngine::bigBum(x, y, 40, col(demageArray, 3), armorType, true, team);
        createDeathMan();
    } else {
        isDead = true;  // eaten: gone at once, without a body
    }
    // Only a bot rises again, and only once.
    if (type == UnitType::REVENANT && isBot && rng().uniform() > 0.5 && magicUseCount < 1) {
        // Everything the new unit needs is copied, since this one may be gone when the timer runs.
        // The copy starts with magicUseCount at 1, which fails the test above when it dies in
        // turn.
        const UnitPath road = pointToGo;
        const int t = type, tm = team;
        const double at = std::floor(currentPoint);
        const UnitPoint off = randomPoint;
        GameTimersManager::addTimer(50, [road, t, tm, at, off] {
            if (auto u = GameEngine::createMan(road, t, at, tm, true, off)) u->magicUseCount = 1;
        });
    }
    EffectsEngine::createEffect(x, y - 2 * radius - 2, killWord(armorKind, subKind), {}, {}, {}, effectsLayer());
    if (type == UnitType::WALKING_ENT || type == UnitType::VILLAGE_ELDER || type == UnitType::OLD_GATE) {
        GameEngine::current().medalFlags.isEntDie = true;
    }
    if (team != TEAM_PLAYER) {
        for (int m : {MedalId::THINNING_THE_HORDE, MedalId::WALL_OF_THORNS, MedalId::SCOURGE_OF_RAIDERS,
                      MedalId::LEGEND_OF_THORNVALE})
            MedalManager::addOne(m);
        // A type's own medal comes on top of the four general ones, and neither is given for the
        // player's own units.
        if (const int m = typeMedal(type)) MedalManager::addOne(m);
    }
    if (UnitTypes::has(UnitTypes::bossTypes, type)) {
        // Below the survival base a boss's death ends the last wave, and a blast of 10000 over a
        // radius of 800 strikes for the player's team at what is left. In survival the fight goes
        // on and the music changes back.
        if (g.CurrentLevel < GameData::kSurvivalLevelBase) {
            GameEngine::current().isLastWaveEnded = true;
            GameEngine::bigBum(400, 300, 800, 10000, 0, true, TEAM_PLAYER);
        } else {
            SoundManager::playMusic(SoundManager::GAME_MUSIC);
        }
    }
    if (!eaten) deathSound(type);
    // Comes last because the steps above still use the unit's place, type and team. A unit with a
    // body is not removed here, and an infected one has already been removed by createDeathMan.
    if (eaten) deleteIt();
}

// Ends in one of two ways: an infected unit bursts, releases its brood and is deleted at once,
// while any other plays its death animation and leaves a body.
void GameUnit::createDeathMan() {
    auto self = shared_from_this();
    GameEngine::eventManDie(self);
    if (infection.isInfected) {
        // Set before the bursts below, so that haveDemage turns away any damage they would do to
        // this unit.
        isDead = true;
        for (int i = 0; i < infection.infCount; ++i) {
            // Spreads the brood around the dead unit's own offset, by up to 17 each way: a draw of
            // 0 gives +17 and one near 1 gives -17.
            const UnitPoint off{randomPoint.x + std::round((0.5 - rng().uniform()) * 34),
                                randomPoint.y + std::round((0.5 - rng().uniform()) * 34)};
            if (auto u = GameEngine::createManInPos(x, y, infection.infectedType, infection.team, off)) {
                u->callTime = infection.infLifeTime;
                u->goWayPoints();
            }
        }
        // Uses the same test as infectUnit did when it chose the mark, so the effect taken off is
        // the one that was put on. A bomb deals its stored damage; a parasite deals a fixed 100 in
        // a smaller radius and slows.
        if (infection.infDemageCount > 0) {
            removeEffect(MAN_BOMB_ANIMATION);
            GameEngine::bigBum(x, y, 75, infection.infDemageCount, 0, true, TEAM_PLAYER);
            EffectsEngine::createEffect(x, y, "manEffects/hero2/ToxicBang", {}, {}, {}, unitsLayer());
        } else {
            removeEffect(MAN_PARASITE_ANIMATION);
            GameEngine::bigBum(x, y, 50, 100, 0, true, TEAM_PLAYER);
            GameEngine::setSlow(x, y, 50, 3, 150, true, TEAM_PLAYER);
        }
        EffectsEngine::createEffect(x, y, "manEffects/hero2/PoisonBrutalDeath", {}, {}, {}, unitsLayer());
        SoundManager::playSound("sndBrutalDeath");
        deleteIt();
        return;
    }
    isAttacking = false;
    loadSkin(ANIM_DEATH);
    isDead = true;
    removeAllEffects();
    if (!isFlying && isLifeUnit(type)) {
        // The body usually leaves before its blood is due, so the timer keeps
        // the place and facing (a body lies still) rather than the unit.
        const double bx = x, by = y;
        const int facing = leftOrRight;
        GameTimersManager::addTimer(20, [bx, by, facing] { addBlood(bx, by, facing); });
    }
}

void GameUnit::eventAddBlood() { addBlood(x, y, leftOrRight); }

void GameUnit::infectUnit(int unitType, int infTeam, bool bot, int lifeTime, int count, double demage) {
    // The first infection holds: a later one is ignored and changes neither the brood nor the
    // damage.
    if (infection.isInfected || isDead) return;
    infection.isInfected = true;
    infection.infectedType = unitType;
    infection.team = infTeam;
    infection.isBot = bot;
    infection.infLifeTime = lifeTime;
    infection.infCount = count;
    infection.infDemageCount = demage;
    addEffect(hartPoint.x, hartPoint.y - radius - 10, demage > 0 ? MAN_BOMB_ANIMATION : MAN_PARASITE_ANIMATION);
}

void GameUnit::removeAllEffects() {
    for (auto& e : effects)
        if (e) EffectsEngine::removeAnimation(e);
    effects.clear();
}

// Takes the unit out of the battle without going through death, so a direct call pays no gold,
// coins, score or medals. A second call does nothing.
void GameUnit::deleteIt() {
    if (isCanDelete) return;
    // Keeps the object in existence while the links below are cut, as one of them might be its
    // last owner.
    auto self = shared_from_this();
    isCanDelete = true;  // first, so nothing below comes back into the unit
    removeAllEffects();
    if (speechBubble) speechBubble->remove();
    speechBubble.reset();
    // These three timers belong to the unit and must not run once it has been taken apart.
    GameTimersManager::removeTimer(hypnosisTimer);
    GameTimersManager::removeTimer(sleepTimer);
    GameTimersManager::removeTimer(fearTimer);
    freeFromTarget();
    hideCircle();
    removeChildrens();
    // The parent is told while the link to it still exists, and is handed self to know which
    // friend has gone.
    if (auto p = friendParent.lock()) p->friendIsDead(self);
    friendParent.reset();
    if (guySprite) {
        // The listeners come off before the sprite is given up, so it cannot call back into a
        // removed unit. An id of 0 means no listener was set.
        for (int* id : {&attackListener, &deathListener, &teleportListener}) {
            if (*id) guySprite->removeSpriteListener(*id);
            *id = 0;
        }
        EffectsEngine::removeAnimation(guySprite);
        guySprite.reset();
    }
    if (hpCounter) hpCounter->clearIt();
    hpCounter.reset();
    if (mcGuyContainer) mcGuyContainer->removeSelf();
    mcGuyContainer.reset();
    parentTower.reset();
    // Needed for a unit removed without dying, so that code testing only isDead leaves it alone as
    // well.
    isDead = true;
    currentTarget.reset();
    lastTarget.reset();
}
