// The battle scene. One Battle object owns everything a battle has (its
// layers, object lists, wave and money state, timers, generators, level
// data, the states of its modules) from its constructor to its destructor;
// GameEngine is its face to the menu manager (showMenu, remove) and
// the one door through which units, towers, projectiles, traps and heroes
// reach the battle: factories, area effects and unit queries.
//
// Radii given to the area effects (bigBum, setStun, heelSomeOne, ...) are
// design-grid values that the operation multiplies by SCALE_CONST; the
// queries getUnits, getUnitInPos and getUnitInCube take screen values.
// Every operation walks manArray in creation order, up to the entry that was
// last when it began.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/LevelData.h"
#include "battle/TrapEntry.h"
#include "combat/GameUnit.h"
#include "combat/Projectile.h"
#include "combat/Tower.h"
#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"
#include "core/MedalManager.h"
#include "core/MenuManager.h"
#include "platform/Display.h"
#include "platform/StepClock.h"
#include "widgets/HpOut.h"

class UnitsInfoWindow;

namespace GameEngine {

// The modules that keep state for a battle. The battle holds one slot for
// each, so whatever a module keeps for a battle (its bar, pages, icons,
// bubbles, heroes, guns, trails) ends with the battle instead of waiting in
// a static for the next one.
enum class BattleModule {
    Scenario,
    HelpPages,
    WaveIcons,
    LevelLoader,
    TimeController,
    Hints,
    Heroes,
    MachineGuns,
    Trails,
    Count
};

class ModuleStates {
public:
    // The module's state in this battle, made on its first use. A slot holds
    // one type, its module's own `State`, which only the module's source
    // names (the heroes sit above this layer), so the battle needs no module
    // header; each module asks for its slot from one accessor.
    template <class State>
    State& get(BattleModule m) {
        std::shared_ptr<void>& slot = slots_[static_cast<size_t>(m)];
        if (!slot) slot = std::make_shared<State>();
        return *static_cast<State*>(slot.get());
    }

private:
    std::array<std::shared_ptr<void>, static_cast<size_t>(BattleModule::Count)> slots_;
};

// The battle's logic generator. Looks (blood, effect angles, fireworks) draw
// from the battle's looks generator instead, so visuals never change play.
class Rng {
public:
    void seed(std::uint64_t s) { eng_.seed(s); }
    // Uniform in [0, 1).
    double uniform();
    // A whole number from lo to hi, both included; an empty range (hi < lo)
    // answers lo, never undefined behaviour.
    int range(int lo, int hi);

private:
    std::mt19937_64 eng_;
};

// What a battle is built from: the level and mode it plays, the seed of its
// logic generator, the group its layers go in and the way back to the menus.
struct BattleSetup {
    int level = 1;
    int mode = 1;
    std::uint64_t seed = 1;
    plat::GroupPtr stage;
    MenuManager::BackFn onExit;
};

// One battle, from its start to its end. The constructor makes it the
// current battle and starts it (layers, level, bar, listeners, the level's
// own pieces); the destructor is its teardown and ends it being current.
// One battle is current at a time, and only while it lives. A battle never
// destroyed would keep its units, timers, listeners and module states alive,
// and they would leak into the next battle, answering taps and timers for a
// field that is gone; so the face (showMenu, remove) owns the battle it
// shows and drops it whole.
class Battle {
public:
    explicit Battle(const BattleSetup& setup);
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // The battle that is current, or null between battles.
    static Battle* shown() { return current_; }

    // ---- layers (inside zoomGroup/worldGroup, bottom to top) ---------------
    plat::GroupPtr stage, zoomGroup, worldGroup;
    plat::GroupPtr mcBackContainer, mcUnitsContainer, mcEffectsContainer, mcMaskContainer,
        mcFireBallsLevel, mcTowersContainer;
    plat::GroupPtr mcMenuContainer, mcTopMenuLevel;

    // ---- object lists (creation order) --------------------------------------
    std::vector<GameUnitPtr> manArray;
    std::vector<TowerPtr> towerArray;
    std::vector<TrapEntryPtr> trapsArray;
    std::vector<ProjectilePtr> fireballsArray;
    std::vector<HpOutPtr> hpOutArray;

    // ---- module state --------------------------------------------------------
    int currentWave = 1;
    int waveCount = 1;
    int speedConst = 1;
    bool isPause = false;
    bool isSurvival = false;
    bool isWaveGoTime = false;
    int generateTime = 25;
    int generateTimer = 0;
    int enemysCount = 0;
    bool isLastWaveEnded = false;
    bool isGameOwer = false;
    bool isGoodEnd = true;
    int monstersLeft = 10, monstersTotal = 10;
    int money = 0;
    bool generationPause = false;

    // Set by towers, units, traps, the grave and heroes; read by the win panel.
    MedalManager::LevelFlags medalFlags;
    Rng rng;
    // Its looks generator, handed to Utils while the battle lives.
    std::mt19937 looks;
    // The battle's own clocks: its sprites advance once per game step on
    // `clock`, and its game-step timers live in `timers`; teardown drops both.
    plat::StepClockPtr clock;
    std::shared_ptr<GameTimersManager::TimerSet> timers;
    // Where its effects go by default and the clock they keep, handed to the
    // effects service while the battle lives.
    EffectsEngine::Stage effectsStage;
    // The states of the modules that keep some for the battle.
    ModuleStates modules;

    // ---- private to the battle's own files -----------------------------------
    MenuManager::BackFn onExit;  // used once, then forgotten
    int level = 1;               // CurrentLevel at the start
    int mode = 1;                // gameMode at the start
    int waveStartTimer = 1800;
    struct GoldCarrier {
        int type = 0, count = 0, rand = 0;
    } goldCarrier;
    int goldCarrierCount = 0;
    bool endHandled = false;
    int frameListener = 0;
    int tapListener = 0;
    plat::GroupPtr tapTarget;
    std::shared_ptr<UnitsInfoWindow> unitsInfoWindow;
    long long stepCount = 0;  // game steps run by this battle

    // ---- fast walks (polish) -----------------------------------------------------
    // Bumped by every change the battle makes to manArray's membership;
    // anything else that adds, removes or replaces an entry bumps it too.
    std::uint64_t manArrayStamp = 0;
    // The units of each type in manArray order, rebuilt when manArray changes,
    // so a search for one type walks only its units.
    struct UnitsByType {
        std::uint64_t stamp = ~0ull;
        size_t size = 0;
        const void* data = nullptr;
        static constexpr int kFlat = 512;
        std::vector<std::vector<GameUnit*>> flat;                // types 0 to kFlat - 1
        std::unordered_map<int, std::vector<GameUnit*>> lists;  // any other
    } unitsByType;
    // A uniform grid of manArray's units by position, for the searches by
    // distance: rebuilt when manArray changes or a step begins, and kept in
    // step by unitMoved between those. A search takes the candidates of the
    // cells its circle touches in manArray order and tests each as the walk
    // over manArray would, so it finds the same units in the same order.
    struct UnitGrid {
        static constexpr int kCols = 36, kRows = 28;
        static constexpr double kCell = 64, kLeft = -256, kTop = -256;
        std::uint64_t stamp = ~0ull;
        size_t size = 0;
        const void* data = nullptr;
        long long step = -1;
        std::uint32_t generation = 0;  // the units' gridGeneration while they are binned here
        std::uint64_t version = 0;     // bumped by every rebuild and every change of cell
        std::vector<std::vector<std::uint32_t>> cells;
    } unitGrid;
    // The unit last found in a melee fight, and its place in manArray.
    struct {
        GameUnit* unit = nullptr;
        size_t index = 0;
    } meleeSoundHint;

private:
    friend void resetStandIn();
    // The stand-in: never current, it starts and tears down nothing.
    Battle() = default;
    bool live_ = false;
    static inline Battle* current_ = nullptr;
};

// Result of a battle as the command line and the balance check read it.
struct Outcome {
    bool over = false, won = false;
    int lives = 0, money = 0, wave = 0;
    long long steps = 0;
};

inline const std::vector<int> survivalLevels = {10, 16, 101};
// The trap kind of the necro totem (the traps answer it from getType).
inline constexpr int TRAP_TYPE_NIKRO = 3;
double DEMAGE_RANGE();  // 15 x SCALE_CONST

// The running battle; active() tells whether there is one. Between battles
// current() answers an empty stand-in that is never shown, so code that
// asks late (a callback after the end, a fixture) finds empty lists rather
// than a battle that is gone.
namespace detail {
Battle& standInBattle();
}
// Inline: every query, factory and area effect asks for the battle.
inline Battle& current() {
    Battle* b = Battle::shown();
    return b ? *b : detail::standInBattle();
}
inline bool active() { return Battle::shown() != nullptr; }
// A fresh stand-in, for tests that fill its lists without a level.
void resetStandIn();

// ---- screen module ---------------------------------------------------------
// Builds the battle of GameData's level and mode over parent (the stage when
// null), ending the one shown before; remove ends the one shown.
void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& onExit);
void remove();
MenuManager::ScreenModule module();

// ---- scene -----------------------------------------------------------------
void loadLevel();
void createLevelTowers();
void startGameFromWave(int wave);
// The battlefield tap, in world coordinates; only Ended counts.
void eventUnitClick(const plat::TouchEvent& ev);

// ---- loop, speed and pause ---------------------------------------------------
// The per-frame callback: speedConst game steps unless paused; no step runs
// once a step has paused or ended the battle.
void eventEnterFrame();
// One game step in its fixed order.
void doGameStep();
void pauseGame(bool paused);
void setSpeed(int speedConst);
void depthSort(const plat::GroupPtr& group);

// ---- waves (private to the battle, public for tests) ----------------------
void generateMans();
int enemyCountNum(int level, int wave, int line);
int enemyByNumber(int level, int wave, int n, int line);
Battle::GoldCarrier getEvilOne(int level, int wave);
void addBonusMonets();
void tAddBonusMoney();
void checkNicromantTotem(double x, double y, int facing, int unitType);
int earlyCallStreak();
void setEarlyCallStreak(int n);  // tests

// ---- end of battle -----------------------------------------------------------
void testGameOwer();
void tEvenEndPausePast();
void showFireWorks();
bool isAllTowersFull();
void showPauseMenu();
void eventWinLoseMenuClosed(const std::string& word);
Outcome outcome();

// ---- waves, lives and money ------------------------------------------------
void startNextWave();
void eventMonsterPass(int lives = 0);
void addMoney(double n);
// What addMoney(n) would change the money by (its mode factor, its floor at 0).
int moneyChange(double n);
void createMonet(double x, double y, int kind = 0);
void addGold(int n);
void eventManDie(const GameUnitPtr& unit);
void createSkeletomWhithAnim(int unitType, int effectSteps, const std::string& effectSheet, int startPoint,
                             const UnitPath& road, double x, double y, int team, int facing, UnitPoint offset,
                             int delay, bool isBot = true, int life = 0,
                             std::optional<SpawnRecord> spawn = std::nullopt);

// ---- factories -------------------------------------------------------------
// Without a random point the unit draws its own; createManInPos gives (0, 0).
GameUnitPtr createMan(const UnitPath& road, int unitType, double startPoint, int team, bool isBot,
                      std::optional<UnitPoint> randomPoint = std::nullopt);
GameUnitPtr createManInPos(double x, double y, int unitType, int team, UnitPoint randomPoint = {});
TowerPtr createTower(double x, double y, int kind = 1);
HpOutPtr createHpOut(double x, double y, const std::string& value, const std::string& iconSheet = "",
                     const std::vector<double>& rgb = {});
void fireBallFall(double fromX, double fromY, double toX, double toY, double radius, double damage, int kind,
                  int steps, const plat::GroupPtr& layer = nullptr, int damageClass = 3, int team = 1);
void createRocket(double damage, double radius, double x, double y, int kind, const GameUnitPtr& target,
                  double angle, double targetX = 0, double targetY = 0, int damageClass = 0, int team = 1);
void addTrap(const TrapEntryPtr& trap);  // appends to trapsArray (createLevelTrap, createMagicItem)

// ---- area effects ------------------------------------------------------------
bool bigBum(double x, double y, double radius, double damage, int armorKind = 0, bool all = true,
            int team = 1);
void setStun(double x, double y, double radius, int steps, bool all = true, int stunKind = 1, int team = 1);
void setPoison(double x, double y, double radius, double damage, bool all = true, int team = 1);
void setSlow(double x, double y, double radius, double factor = 2, int steps = 90, bool all = true,
             int team = 1);
void setFire(double x, double y, double radius, double damage, bool all = true, int team = 1);
void setFear(double x, double y, double radius, int steps, bool all = true, int team = 1);
void setSleep(double x, double y, double radius, int steps, bool all = true, int team = 1);
bool heelSomeOne(double x, double y, double radius, double amount, int team = 1, bool all = true,
                 bool sameTeam = true, bool percent = false);
bool isNeedHeel(double x, double y, double radius, int team = 1);
bool testDistToUnitType(double x, double y, double radius, int team, int unitType);
bool setDemage(double damage, int armorKind, double x, double y, int team, int subKind = 0);
void setEffectMultiLight(double x, double y, int jumps, double damage, int team = 1);
void setEffectsElectric(double x1, double y1, double x2, double y2);

// ---- queries -----------------------------------------------------------------
std::vector<GameUnitPtr> getUnits(double x, double y, double radius, int team = 1, bool sameTeam = false);
GameUnitPtr getUnitInPos(double x, double y, double radius, int team = 1, bool sameTeam = false);
GameUnitPtr getUnitInCube(double x, double y, int team = 1, bool sameTeam = false);
GameUnitPtr findFirstTarget(double x, double y, int team = 1);
bool isInCube(double x, double y, double cx, double cy, double halfW, double halfH);
// Combat distance: dx^2 + (1.33 dy)^2.
double dist2(double x1, double y1, double x2, double y2);
bool isPlayMeeleSound();
bool isEnemyHere();

// ---- small operations ----------------------------------------------------------
void unlockTower(int unitType);
// Into 0..360 (both ends kept); NaN and infinities answer 0.
double normRotation(double angle);
void animateMoneys();
std::vector<GameUnitPtr> concat(const std::vector<GameUnitPtr>& a, const std::vector<GameUnitPtr>& b);

// ---- determinism (polish) ---------------------------------------------------------
// A digest of the play state: money, lives, wave, and every live unit's type,
// health and position rounded to whole pixels, in manArray order. Two runs of
// the same level, mode, seed and inputs give the same value at every step.
std::uint64_t stateHash();
// The units of one type in manArray order (the type index of Battle).
const std::vector<GameUnit*>& unitsOfType(int unitType);
// The manArray indices of every unit that may stand within radius (screen
// units, either metric) of (x, y): a superset that the caller tests unit by
// unit, ascending when `ordered`. Fills `out`, which the caller owns, so
// searches may nest.
void unitsNear(double x, double y, double radius, std::vector<std::uint32_t>& out, bool ordered = true);
// The grid's cells that may hold a unit within radius of (x, y), for a
// search that needs its candidates in no order: the cells hold manArray
// indices. Empty when the search must walk manArray whole (a radius over
// most of the field, or a point that is not a number).
struct NearCells {
    const std::vector<std::uint32_t>* cells = nullptr;  // row-major, kCols to a row
    int col0 = 0, col1 = -1, row0 = 0, row1 = -1;
    bool whole = true;
};
NearCells cellsNear(double x, double y, double radius);
// Whether pred holds for any unit near (x, y); pred has no side effects.
template <class Pred>
bool anyNear(double x, double y, double radius, Pred pred) {
    const auto& list = current().manArray;
    const NearCells c = cellsNear(x, y, radius);
    if (c.whole) {
        for (const auto& u : list)
            if (u && pred(*u)) return true;
        return false;
    }
    for (int row = c.row0; row <= c.row1; ++row)
        for (int col = c.col0; col <= c.col1; ++col)
            for (const std::uint32_t i : c.cells[row * Battle::UnitGrid::kCols + col])
                if (pred(*list[i])) return true;
    return false;
}
// Changes whenever the grid is rebuilt or a unit changes cell: a walk whose
// actions may move units compares it to know its candidates still hold.
std::uint64_t unitGridVersion();
// Every change of a unit's position calls this, so the grid follows it.
void unitMoved(GameUnit& u);

}  // namespace GameEngine
