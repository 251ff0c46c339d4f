// The battle unit: the one object behind every creature of a battle (wave
// enemies, defenders, hero bodies, summons, placed level objects). The battle
// engine makes every unit (GameEngine::createMan), keeps it in manArray and
// steps it once per game step; towers, heroes, traps, projectiles and level
// scripts reach it through its operations.
//
// A unit outlives its removal from manArray for as long as anything holds
// its shared pointer: a removed unit answers isDead (and isCanDelete) true,
// keeps its last position, and every operation on it is harmless.
//
// Its source is split by concern: GameUnitSetup.cpp (set-up, sprite,
// animation, HP counter, range picture, tap), GameUnitStep.cpp (step and
// attack cycle), GameUnitTargeting.cpp (targets, melee pairing, movement),
// GameUnitStatus.cpp, GameUnitDamage.cpp, GameUnitAttacks.cpp,
// GameUnitDeath.cpp and GameUnitSummons.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/ManData.h"
#include "combat/UnitPoint.h"
#include "core/GameTimersManager.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"

class GameUnit;
class Tower;
class HpCounter;
namespace Cues {
class AddText;
}
using GameUnitPtr = std::shared_ptr<GameUnit>;
using GameUnitWeak = std::weak_ptr<GameUnit>;

// Teams.
constexpr int TEAM_ENEMY = 0;
constexpr int TEAM_PLAYER = 1;
constexpr int TEAM_LEVEL = 2;
constexpr int TEAM_SCENARIO = 3;
constexpr int TEAM_NOBODY = 99;

// The road a unit walks. No unit changes its road's points, so units given
// equal roads share one copy of them: the walk along the road reads memory
// that the other walkers keep warm.
class UnitRoad {
public:
    UnitRoad();
    UnitRoad& operator=(const UnitPath& path);
    operator const UnitPath&() const { return *points_; }
    const UnitPath& points() const { return *points_; }
    size_t size() const { return points_->size(); }
    bool empty() const { return points_->empty(); }
    const UnitPoint& operator[](size_t i) const { return (*points_)[i]; }

private:
    std::shared_ptr<const UnitPath> points_;
};

// The spawn record a wave unit carries.
struct SpawnRecord {
    int level = 0, wave = 0, line = 0, num = 0, type = 0;
};

class GameUnit : public std::enable_shared_from_this<GameUnit> {
public:
    // ---- module constants ------------------------------------------------
    static constexpr int ANIM_STAY = 1, ANIM_RUN = 2, ANIM_DEATH = 3, ANIM_ATTACK1 = 4,
                         ANIM_ATTACK2 = 5, ANIM_ATTACK3 = 6, ANIM_ATTACK4 = 7, ANIM_ATTACK5 = 8,
                         ANIM_ATTACK6 = 9, ANIM_ATTACK_REPEAT = 99;
    static constexpr int COMMAND_WAIT = 0, COMMAND_RUN = 1, COMMAND_ATTACK = 2, COMMAND_ATTACK2 = 3,
                         COMMAND_ATTACK3 = 4, COMMAND_RUN_AND_ATTACK = 5;
    static constexpr int ARMOR_ALL = 0, ARMOR_LIGHT = 1, ARMOR_HARD = 2, ARMOR_MAGIC = 3;
    static constexpr int DEMAGE_SUB_TYPE_NINJA_HIT = 1, DEMAGE_SUB_TYPE_FLASH_LIGHT = 2,
                         DEMAGE_SUB_TYPE_POISON = 3, DEMAGE_SUB_TYPE_CREET = 4,
                         DEMAGE_SUB_TYPE_FIRE = 5, DEMAGE_SUB_TYPE_SPIKE = 6,
                         DEMAGE_SUB_TYPE_EAT = 7, DEMAGE_SUB_TYPE_ARROW = 8,
                         DEMAGE_SUB_TYPE_ANTIMAG_HIT = 9, DEMAGE_SUB_TYPE_BLOW = 10;
    static const std::vector<int> IMBA_UNITS_ARRAY;
    static const std::vector<int> notLifeUnitsArray;
    static const std::vector<int> combinateUnitsArray;
    static const std::vector<int> ANIMAL_PASIV_SPELL_UNITS_ARRAY;
    static constexpr double SPIKE_DIST = 100, ENGRY_DIST = 100;
    static constexpr int REGEN_TIME = 60, REGEN_HP_CONST = 2;
    static constexpr double SPIKE_DEMAGE_CONST = 0.2, ANGRY_DEMAGE_CONST = 1.2;
    // Process-wide aura numbers and arrow scatter (set at free units' set-up).
    static double SPIKE_DEMAGE, ANGRY_DEMAGE, ARCHERS_FISS_DIST;

    // ---- module operations -------------------------------------------------
    static GameUnitPtr create();  // `new`: defaults only; initMan follows
    static const ManData& getManData(int type);
    static int getManCost(int type);
    static bool isLifeUnit(int type);
    static void playMeeleSound();
    static void stopMeeleSound();

    // ---- public fields (defaults at `new`) --------------------------------
    double x = 0, y = 0;
    int type = 0;
    int team = TEAM_ENEMY;
    bool isBot = true;
    std::string Name;
    double hp = 0, maxHp = 0;
    double speed = 1;
    std::vector<double> demageArray, randomDemageArray, attackDistanceArray;
    bool isHaveSecondAttack = false;
    int armorType = 0;
    double armor = 0;
    bool isFlying = false;
    int coinsCount = 0;
    int timeToAttack = 10;
    std::vector<int> timeToAttackArray = std::vector<int>(6, 10);
    UnitPoint hartPoint, firePoint;
    double unitWidth = 20 * 1.28, unitHeight = 20 * 1.28;
    int leftOrRight = 1;
    double radius = 0;
    int currentAnim = -1;
    double currentPoint = 0;
    UnitRoad pointToGo;
    double pointsLeft = 0;
    UnitPoint randomPoint;
    UnitPoint pointToMove, pointToStay;
    GameUnitWeak currentTarget;
    bool isMainTarget = false;
    bool isTargetInRange = false;
    bool isInMeleBattle = false;
    int attackTimer = 0;
    double freezeConst = 1;
    bool isFreeze = false, isSleep = false, isInvisible = false, isHypnosed = false;
    bool isFire = false;
    int trueTeam = 0;
    bool isDemaged = false;
    bool isDead = false, isCanDelete = false;
    bool isHero = false;
    int callTime = 0;
    int goldCount = 0;
    SpawnRecord logData;
    std::weak_ptr<Tower> parentTower;
    GameUnitWeak friendParent;
    std::vector<GameUnitPtr> friendChildsArray;
    std::vector<GameTimerPtr> friendTimerArray;
    bool isRestartable = false;
    int magicUseCount = 0;
    plat::GroupPtr mcGuyContainer;

    // ---- operations other subsystems call ----------------------------------
    // The rest of the unit's operations are declared with their concern below.
    // Without a random point one is drawn; a given one, (0, 0) included, is kept.
    void initMan(int unitType, const UnitPath& path, double startPoint = 1, int unitTeam = TEAM_ENEMY,
                 bool bot = true, std::optional<UnitPoint> random = std::nullopt);
    void doSome();
    // Removes the unit at once, without a death; harmless when repeated.
    void deleteIt();
    void haveDemage(double demage, int armorKind, int subKind = 0);
    void death(int armorKind, int subKind = 0);
    void addHp(double amount, bool showEffect = true);
    void stun(int steps, bool flag = false, int stunKind = 2);
    void setFire(double demage, int interval, int ticks = 999999);
    // Poison of demage every `steps` game steps, `interval` times.
    void setPoison(double demage, int steps, int interval = 999999);
    void slaw(double factor, int steps);
    void setFear(int steps);
    void setSleep(int steps);
    void setUnAll();
    void eventManClick();
    bool isPlayMeeleSound() const;
    void moveTo(double toX, double toY, bool attackOnTheWay, bool setPost);
    void attackTarget(const GameUnitPtr& target);
    void goStay();
    void goWayPoints(int line = 0);
    UnitPoint getNextPosition(int steps) const;
    // Heart point: position plus the heart offset mirrored by the facing.
    UnitPoint heart() const { return {x + hartPoint.x * leftOrRight, y + hartPoint.y}; }
    EffectSpritePtr addEffect(double ex, double ey, const std::string& sheet, bool toBack = false);
    void removeEffect(const std::string& sheet);
    void setSelected();
    void setUnSelected();
    void sayText(const std::string& text);
    GameUnitPtr createSomeFriends(int unitType, int lifetime = 900, bool recreated = false,
                                  const std::string& effect = "");
    void changeChildrensParent(const GameUnitPtr& newParent);
    void castMagic(double toX, double toY, int slot);
    int getDemage(int kind = -1);
    void addDemage(double delta);

    // ---- private state (other files of the unit use it) --------------------
    int currentCommand = COMMAND_WAIT;
    int attackKind = 1;
    bool isAttacking = false;
    std::vector<int> attackTimes;
    int wantedAnim = -1;
    bool turnsFreely = false;
    EffectSpritePtr guySprite;
    std::shared_ptr<HpCounter> hpCounter;
    int hpBarTimer = 0;
    plat::ObjectPtr rangeCircle;
    GameUnitWeak lastTarget;
    std::vector<GameUnitWeak> targets, freeTargets;
    UnitPoint lastPosition;
    double heading = 0;
    int ageSteps = 0, waitSteps = 0;
    int stayTimer = 0, regenTimer = 0;
    UnitPath wayBackPoints;
    bool isPotionUsed = false;

    // ---- further module values --------------------------------------------
    // Status icon sheets.
    static inline const std::string AURA_RED = "manEffects/mcAuraRed", AURA_STAR = "manEffects/mcAuraStar",
                                    MAN_FIRE_ANIMATION = "manEffects/mcFireManAnimation",
                                    MAN_POISON_ANIMATION = "manEffects/PoisonAnimation",
                                    MAN_SLOW_ANIMATION = "manEffects/SlowAnimation",
                                    MAN_ICE_ANIMATION = "manEffects/StunAnimation3",
                                    MAN_STUN_TREE_ANIMATION = "manEffects/StunAnimation2",
                                    MAN_STUN_ELECTRIC_ANIMATION = "casts/ElectricEffect",
                                    MAN_STUN_ANIMATION = "manEffects/StunAnimation1",
                                    HYPNOS = "manEffects/HypnoseAnimation",
                                    SLEEP_ANIMATION = "manEffects/SleepAnimation",
                                    MAN_PARASITE_ANIMATION = "manEffects/hero2/ParasiteAnimation",
                                    MAN_BOMB_ANIMATION = "manEffects/hero2/PoisonBombAnimation";
    static constexpr int RESPAWN_DELAY = 300;
    static int getPlusDemage(double d);
    static int getMinusDemage(double d);
    static int getArmorBonus(double d, double armorPoints);
    static void setDopDemageTotarget(const GameUnitWeak& target, double demage, int armorKind);

    // What the unit needs of the heroes, the level and the help pages that no
    // shared face offers: their owners set these, tests fake them. An unset
    // hook reads as "nothing there".
    struct Hooks {
        std::function<void(const GameUnitPtr&)> eventHeroDie, eventHpChanged, castEffect;
        std::function<int(int magicType)> magicPower;  // learned level of a hero magic
        // {passive magicType, learned level} of the hero whose body type it is.
        std::function<std::vector<std::pair<int, int>>(int unitType)> pasivSkills;
        std::function<GameUnitPtr()> firstHeroBody;
        // Way points back to the start of the nearest road (line 0) or of road
        // `line`, from (x, y), in screen units, ending with the start twice.
        std::function<UnitPath(double x, double y, int line)> wayBack;
        std::function<GameUnitPtr()> gateForLevel;
        std::function<void()> addScenarioMonsters;
        std::function<void(int id)> showHelp;
        std::function<void(double score)> setScore;
        // The boss casts of the hero subsystem (133, 134, 136), the triple
        // shot of type 124, the hero passives after a melee hit and those
        // of a hero body's 30-step beat.
        std::function<void(const GameUnitPtr& unit)> bossCast, tripleShot;
        std::function<void(const GameUnitPtr& unit, int passive, int level)> pasivHit, pasivTimer;
        std::function<void(double x, double y)> iceBallTrap;
    };
    static Hooks hooks;

    // ---- the rest of the unit's operations, by concern ---------------------
    // set-up and display
    void loadTypeSettings(int unitType);
    void loadGuy();
    void loadSkin(int anim);
    void tryToAttack();
    void rotateToTarget();
    void showHp(bool withCircle = false);
    void hideHp();
    void eventHpHided();
    void showCircle();
    void hideCircle();
    // targeting and movement
    void findTargets(double radius, bool enemies = true);
    void sortTargets();
    GameUnitPtr findFirsForMele();
    void findTargetForMele(bool enemies = true);
    bool isEnemyAway();
    bool isOnMeleAttackRange();
    void waitForAttack(const GameUnitPtr& attacker);
    void attackMe(const GameUnitPtr& attacker);
    void freeForAttack();
    void freeFromTarget();
    int findClosedPoint(double px, double py) const;
    bool findFriendToEat();
    void removeTargetsFromArray(int unitType);
    void findSprutEat();
    void heelAround();
    void tryToHeel();
    void doRegenTimer();
    bool doStayTimer();
    void doMoveTo(double toX, double toY);
    void friendNeedHelp(double toX, double toY);
    // status
    void spellSpell(int period);
    void spellMagicSpell();
    void invis(int steps);
    void fadeGuyTo(double alpha);  // the invisibility fade, either way
    void testSpike();
    void setSpike(bool on);
    void setAngry(bool on);
    bool getSpike() const { return isSpike; }
    void setUnFire();
    void setUnPoison();
    void setUnSlow();
    void setAnimationSpeed(double factor);
    // The sprite's pace on the battle's step clock: 1 / freezeConst of a
    // frame per game step, counted exactly.
    void paceSprite();
    void setUnStun();
    bool setHypnosis(int steps, int newTeam);
    void eventHypEnd();
    void setUnHypnosed();
    void eventSleepEnd();
    void setUnSleep();
    void eventFearEnds();
    // step and attack cycle
    void doTimers();
    void doAttack();
    void eventSprite(const plat::SpriteEvent& event);
    void castOnSelf();  // a caster's spell on itself; the caller sets the next cast's age
    void run();
    void copyMansPosition(const GameUnitPtr& other);
    void rotateUnit(int sign = 1);
    void freeBot();
    // attacks
    void timeToDoAttck();
    int getMinDemage(int kind = -1);
    int getMaxDemage(int kind = -1);
    double getSkillCoef() const;
    // death
    void createDeathMan();
    void infectUnit(int unitType, int infTeam, bool bot, int lifeTime, int count, double demage);
    void eventAddBlood();
    void removeAllEffects();
    // summons and speech
    void removeChildrens();
    void friendIsDead(const GameUnitPtr& child);
    void friendParentIsDead();
    void saySomeText();
    void eventSayTextHide();

    // ---- further state -------------------------------------------------------
    std::vector<EffectSpritePtr> effects;
    bool isSelfSpell = false;
    int selfSpellTimer = 0, selfSpellPeriod = 0;
    int invisTimer = 0;
    bool isSpike = false, isAngry = false;
    double fireDemage = 0;
    int fireTimer = 0, firePeriod = 0, fireTicks = 0;
    bool isPoisoned = false;
    double poisonDemage = 0;
    int poisonTimer = 0, poisonPeriod = 0, poisonTicks = 0;
    bool isSlowed = false;
    int slowTimer = 0;
    double stunTimer = 0;
    // Hypnosis and fear are kept apart; the speed is always worked out from
    // baseSpeed, so neither can leave the other's change behind.
    bool isFeared = false;
    double baseSpeed = 1;
    double speedBeforeHypnosis = 0;
    GameTimerPtr hypnosisTimer, sleepTimer, fearTimer;
    struct Infection {
        bool isInfected = false;
        int infectedType = 0, team = 0;
        bool isBot = false;
        int infLifeTime = 0, infCount = 0;
        double infDemageCount = 0;
        bool isHeelSelf = false;
    } infection;
    // A child's comeback: {countdown, type, arrival effect}.
    struct FriendRespawn {
        int i = 0;
        int type = 0;
        std::string effect;
    };
    std::vector<FriendRespawn> friendRespawns;
    std::string effect;  // arrival effect of a summoned child, kept for its comeback
    std::shared_ptr<Cues::AddText> speechBubble;
    int bossTextIndex = 1;
    double attackClock = 0;  // cooldown progress; attackTimer is its whole part
    bool hitDone = false;    // the current attack animation has struck
    int attackListener = 0, deathListener = 0, teleportListener = 0;
    int hpHideTimer = 0;
    bool hpFading = false;
    bool isSelectedTint = false;
    // Where the battle's unit grid holds the unit (see GameEngine::unitMoved).
    std::uint32_t gridGeneration = 0, gridIndex = 0;
    int gridCell = -1;
};
