// The face (showMenu, remove), the battle's start (its constructor) and
// teardown (its destructor), its layers, and the battlefield tap.
#include <chrono>

#include "battle/EnemysShowIcon.h"
#include "battle/FindBestUnits.h"
#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "battle/LevelCheck.h"
#include "battle/LevelLoader.h"
#include "battle/SmallHelpManager.h"
#include "battle/TimeController.h"
#include "battle/UnitsInfoWindow.h"
#include "battle/Way.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/MedalManager.h"
#include "core/Observer.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "core/multitouch.h"
#include "battle/HeroService.h"
#include "platform/Runtime.h"
#include "widgets/MaskedBack.h"

namespace GameEngine {

namespace {

// The parent is handed over as a raw pointer; the returned handle is what the battle keeps, and
// its destructor detaches the layer through it.
plat::GroupPtr layer(const plat::GroupPtr& parent, const char* name, double x = 0, double y = 0) {
    auto g = plat::newGroup(parent.get());
    g->name = name;
    g->x = x;
    g->y = y;
    return g;
}

// A configured seed other than 0 makes a battle repeatable; 0 means none is set, and the clock's
// tick count gives each start its own.
std::uint64_t battleSeed() {
    const unsigned long long s = Config::seed();
    if (s != 0) return s;
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The top object is kept in tapTarget so that removeListeners unhooks the tap from the same object
// that got it.
void addListeners() {
    Battle& b = current();
    b.frameListener = plat::addFrameListener([] { eventEnterFrame(); });
    if (auto top = multitouch::topObject()) {
        b.tapTarget = top;
        b.tapListener = top->addTouchListener([](const plat::TouchEvent& ev) {
            eventUnitClick(ev);
            return false;
        });
    }
}

// Also runs for a battle refused before addListeners, so each removal is guarded by its own
// handle, and the handles are zeroed afterwards.
void removeListeners() {
    Battle& b = current();
    if (b.frameListener) plat::removeFrameListener(b.frameListener);
    if (b.tapTarget && b.tapListener) b.tapTarget->removeTouchListener(b.tapListener);
    b.frameListener = b.tapListener = 0;
    b.tapTarget.reset();
}

}  // namespace

// The old battle must be gone before the new one is built: make_unique would run the new
// constructor first, and the old destructor would then clear current_ and the shared services the
// new battle had just taken.
void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& onExit) {
    if (active()) remove();
    const GameData& gd = GameData::get();
    detail::shownBattle() =
        std::make_unique<Battle>(BattleSetup{gd.CurrentLevel, gd.gameMode, battleSeed(), parent, onExit});
}

// The whole teardown is in the destructor; with no battle shown this does nothing.
void remove() { detail::shownBattle().reset(); }

Battle::Battle(const BattleSetup& setup) : live_(true) {
    Battle& b = *this;
    GameData& gd = GameData::get();
    Observer::dispatchEvent("hideCursor");
    // Set before the loading below, because loadLevel and its helpers find the battle through
    // current(), and showMenu stores it only once this constructor has returned.
    current_ = this;
    b.level = setup.level;
    b.mode = setup.mode;
    // Two generators start from the one seed: rng for decisions and looks for visual variety, so
    // an extra draw for an effect never shifts the sequence of rng.
    b.rng.seed(setup.seed);
    b.looks = Utils::makeLooks(setup.seed);
    Utils::useLooks(&b.looks);
    // Has to come before the LevelEnemys lookup below, which would otherwise not see the waves set
    // here for a survival level.
    if (b.level > GameData::kSurvivalLevelBase) GameInfo::setLevelEnemys(b.level, FindBestUnits::getLevelEnemys());
    gd.score = 0;
    // Needed before the level checks, since a refused level leaves through it.
    b.onExit = setup.onExit;
    b.stage = setup.stage ? setup.stage : plat::stage();

    // The two offsets cancel out, so at scale 1 a world point keeps its stage position, while a
    // scale on zoomGroup works around (512, 384). At scale 2 the world point (600, 400) is (88,
    // 16) from that centre and lands on (688, 416).
    b.zoomGroup = layer(b.stage, "zoomGroup", 512, 384);
    b.worldGroup = layer(b.zoomGroup, "worldGroup", -512, -384);
    multitouch::addMListeners(b.zoomGroup);
    b.mcBackContainer = layer(b.worldGroup, "mcBackContainer");
    b.mcUnitsContainer = layer(b.worldGroup, "mcUnitsContainer");
    b.mcEffectsContainer = layer(b.worldGroup, "mcEffectsContainer");
    b.mcMaskContainer = layer(b.worldGroup, "mcMaskContainer");
    // Placed by its children's top-left corner, so the touch back's x of -300
    // lays its level part over the level picture and its bands beside it.
    b.mcMaskContainer->anchorChildren = true;
    b.mcMaskContainer->anchorX = b.mcMaskContainer->anchorY = 0;
    b.mcFireBallsLevel = layer(b.worldGroup, "mcFireBallsLevel");
    b.mcTowersContainer = layer(b.worldGroup, "mcTowersContainer");
    // The two menu layers hang on the stage and not on worldGroup, so zooming or dragging the
    // world leaves them in place.
    b.mcMenuContainer = layer(b.stage, "mcMenuContainer");
    b.mcTopMenuLevel = layer(b.stage, "mcTopMenuLevel");
    EffectsEngine::useStage(&b.effectsStage);
    EffectsEngine::setStage(b.mcEffectsContainer);
    // doGameStep advances this clock once per step, so whatever runs on it stops with a pause and
    // goes three times as fast at speed 3.
    b.clock = plat::makeStepClock();
    EffectsEngine::setStepClock(b.clock, b.worldGroup);
    // The set must be current before loadLevel, which already adds a timer to it.
    b.timers = std::make_shared<GameTimersManager::TimerSet>();
    GameTimersManager::setCurrent(b.timers.get());
    detail::installCombatServices();
    HelpShowIcon::init(b.mcMenuContainer);

    // A level without a single wave (a survival record whose pool could not
    // be read) would be won at once: it is as unplayable as a missing one.
    const WaveTable* waves = GameInfo::LevelEnemys(b.level);
    const LevelFile* file = LevelData::get(b.level);
    // A level the validator refuses is never played either: a road too long,
    // a unit type without a record (a wave that would never end).
    std::string refused = file ? LevelCheck::refusal(*file) : "";
    // The waves are checked only when the file gave no reason, so the first refusal found is the
    // one logged.
    if (refused.empty() && waves) refused = LevelCheck::unusableType(*waves);
    if (!file || !waves || waves->empty() || !refused.empty()) {
        // Nothing to play: say so and go back to the map rather than show an
        // empty field the player can't leave.
        if (!refused.empty()) plat::log("GameEngine: " + refused);
        plat::log("GameEngine: level " + std::to_string(b.level) + " has no playable level data or no waves; back to the map");
        b.isPause = true;
        // Delayed because the battle is still under construction here: onExit may remove the
        // screen, and showMenu has not stored the battle yet.
        plat::performWithDelay(0, [](int) { detail::leaveTo(GameConstants::LEVELS_MENU); });
        return;
    }
    // The level is complete before the listeners go in, so no frame or tap meets a half-built
    // field. The unpause after it is ignored while a help page is open.
    loadLevel();
    addListeners();
    pauseGame(false);
    GameScenario::loadLevelItems();
    // Per-battle medal flags are reset here.
    MedalManager::eventLevelStart();
}

// Fills in the play state first and then the displays that read it; money, lives and wave must be
// set before TimeController shows them.
void loadLevel() {
    Battle& b = current();
    GameData& gd = GameData::get();
    const int level = b.level;
    b.generationPause = false;
    // Wider than the tests below: a level listed in survivalLevels whose id is not above the base
    // gets the flag but keeps campaign money, lives and wave count.
    b.isSurvival = level >= GameData::kSurvivalLevelBase ||
                   std::find(survivalLevels.begin(), survivalLevels.end(), level) != survivalLevels.end();
    if (level > GameData::kSurvivalLevelBase) {
        b.money = Utils::toInt(gd.getSurvivalData(level).SurvivalLevelStartMoney);
        // monstersLeft is the player's lives, not a count of enemies: a win requires it to be
        // above 0 at the end.
        b.monstersLeft = b.monstersTotal = 10;
    } else {
        b.money = GameInfo::startMoney(level);
        b.monstersLeft = b.monstersTotal = GameInfo::monstersTotal(level);
    }
    // Must follow the starting money, as it adds the gold of skipped waves on top; the assignment
    // above would overwrite it.
    startGameFromWave(GameData::StartWave);
    b.waveStartTimer = 1800;
    const WaveTable* table = detail::waves();
    b.waveCount = level > GameData::kSurvivalLevelBase ? 200 : (table ? std::max<int>(1, table->size()) : 1);
    // Counted in game steps, so a pause holds it back and the higher speed brings it sooner.
    GameTimersManager::addTimer(60, [] {
        if (active()) tAddBonusMoney();
    });
    TimeController::init(b.mcMenuContainer);
    TimeController::setWave(b.currentWave, b.waveCount);
    TimeController::setLifeCount(b.monstersLeft);
    createLevelTowers();
    LevelLoader::loadLevel(level);
    EnemysShowIcon::showIcon(b.currentWave);
    b.unitsInfoWindow = std::make_shared<UnitsInfoWindow>(b.mcMenuContainer);
    gd.goldPointsLevel = 0;

}

void createLevelTowers() {
    Battle& b = current();
    const int kind = LevelData::mapLevel(b.level) == 12 ? 3 : 1;
    int made = 0;
    for (const UnitPoint& p : LevelLoader::getTowerPoints(b.level)) {
        createTower(p.x * GameData::SCALE_CONST, p.y * GameData::SCALE_CONST, kind);
        // The hint appears once the sixth tower stands but points at the third (index 2). Its
        // number 5 is the one eventUnitClick hides when a tower menu opens.
        if (++made == 6 && b.level == 1 && b.towerArray[2] && b.towerArray[2]->mcTower)
            SmallHelpManager::showHelp(5, b.towerArray[2]->mcTower,
                                       isWin() ? "smallHelps/ClickHereWin" : "smallHelps/ClickHere", "up",
                                       b.mcTowersContainer);
    }
}

// Starting late pays for the waves skipped: 10 times the coins of their units plus 10 per line.
// Two skipped lines with 8 units in total, worth 3 coins each, give 240 + 20 = 260. Wave 1 or
// lower adds nothing.
void startGameFromWave(int wave) {
    Battle& b = current();
    b.currentWave = wave;
    const WaveTable* table = detail::waves();
    if (!table || wave <= 1) return;
    std::map<int, int> merged;
    int lines = 0;
    // Bounded by the table too, so a start beyond its end pays only for waves that exist.
    for (int w = 1; w < wave && w <= static_cast<int>(table->size()); ++w)
        for (const WaveLine& l : (*table)[w - 1]) {
            // A line is counted by its first entry alone, while the units of each entry with a
            // positive type are added up below.
            if (!l.empty() && l.front().type > 0) ++lines;
            for (const WaveEntry& e : l)
                if (e.type > 0) merged[e.type] += e.count;
        }
    double coins = 0;
    for (const auto& [type, count] : merged) coins += GameUnit::getManData(type).coinsCount * count;
    addMoney(10 * coins);
    addMoney(10.0 * lines);
}

// Gives back in order what the constructor took. current_ stays set until nearly the end because
// the helpers called here, such as removeListeners and unLoadLevel, go through current().
Battle::~Battle() {
    if (!live_) return;
    Battle& b = *this;
    SoundManager::playMusic(SoundManager::MENU_MUSIC);
    multitouch::removeMListeners();
    SoundManager::stopLoopSounds();
    if (b.unitsInfoWindow) b.unitsInfoWindow->remove();
    b.unitsInfoWindow.reset();
    TimeController::remove();
    GameScenario::eventLevelEnds();
    EnemysShowIcon::remove();
    LevelLoader::unloadLevel();
    HeroService::eventEndGame();
    SoundManager::stopMusic();
    HelpShowIcon::remove();
    SmallHelpManager::clearIt();
    // What the rest of the teardown reads back (units leaving, listeners
    // going) finds a battle at rest.
    b.endHandled = false;
    b.enemysCount = 0;
    b.currentWave = 1;
    b.speedConst = 1;
    b.isLastWaveEnded = false;
    b.isGameOwer = false;
    b.isGoodEnd = true;
    b.isWaveGoTime = false;
    removeListeners();
    // After a battle played to its end the lists are already empty and this finds nothing to
    // remove; after an early exit it clears the field while the layers still exist.
    detail::unLoadLevel();
    EffectsEngine::clearAllEffects();
    EffectsEngine::updateAnimationSpeed(1);
    // Layers go before the groups that hold them: worldGroup and zoomGroup come last.
    for (auto* g : {&b.mcBackContainer, &b.mcUnitsContainer, &b.mcEffectsContainer, &b.mcMaskContainer,
                    &b.mcFireBallsLevel, &b.mcTowersContainer, &b.mcMenuContainer, &b.mcTopMenuLevel, &b.worldGroup,
                    &b.zoomGroup}) {
        if (*g) (*g)->removeSelf();
        g->reset();
    }
    EffectsEngine::setStage(nullptr);
    // Cleared while this battle's set is still the current one, and only then detached and
    // released.
    GameTimersManager::clearIt();
    GameTimersManager::setCurrent(nullptr);
    b.timers.reset();
    EffectsEngine::setStepClock(nullptr);
    EffectsEngine::useStage(nullptr);
    b.clock.reset();
    ProjectileTrails::clear();
    EffectsEngine::unloadTrash();
    b.onExit = nullptr;
    // looks is a member of this battle, so the pointer given out by the constructor must not
    // outlive it.
    Utils::useLooks(nullptr);
    current_ = nullptr;
    Observer::dispatchEvent("showCursor");
}

// The extra argument is ignored: the level and mode come from GameData and must be set there
// before the screen opens.
MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& p, const MenuManager::BackFn& back, const MenuManager::ScreenExtra&) {
                showMenu(p, back);
            },
            [] { remove(); }};
}

void detail::unLoadLevel() {
    Battle& b = current();
    // Each list is taken whole first, so an object removed here that reaches
    // back into the lists finds them empty.
    auto hp = std::move(b.hpOutArray);
    auto balls = std::move(b.fireballsArray);
    auto men = std::move(b.manArray);
    auto towers = std::move(b.towerArray);
    auto traps = std::move(b.trapsArray);
    b.hpOutArray.clear();
    b.fireballsArray.clear();
    b.manArray.clear();
    // The new stamp marks the unit grid as stale, so its next search rebuilds it instead of using
    // indexes into the old list.
    ++b.manArrayStamp;
    b.towerArray.clear();
    b.trapsArray.clear();
    for (auto it = hp.rbegin(); it != hp.rend(); ++it)
        if (*it) (*it)->remove();
    for (auto it = balls.rbegin(); it != balls.rend(); ++it)
        if (*it) (*it)->remove();
    for (auto it = men.rbegin(); it != men.rend(); ++it)
        if (*it) (*it)->deleteIt();
    for (auto it = towers.rbegin(); it != towers.rend(); ++it)
        if (*it) (*it)->remove();
    for (auto it = traps.rbegin(); it != traps.rend(); ++it)
        if (*it) (*it)->clearIt();
}

// A tap is offered to towers first, then to units; a tap on neither closes the information window.
void eventUnitClick(const plat::TouchEvent& ev) {
    if (!active() || ev.phase != plat::TouchPhase::Ended) return;
    Battle& b = current();
    // A copy, so the loop stays valid if a handler changes towerArray.
    const std::vector<TowerPtr> towers = b.towerArray;
    for (const TowerPtr& t : towers) {
        // 2025 is 45 squared, and the edge is outside: a tap 27 across and 36 down from a tower
        // gives 729 + 1296 = 2025 and misses.
        if (!t || dist2(t->x, t->y, ev.x, ev.y) >= 2025) continue;
        HeroService::unselect();
        if (b.unitsInfoWindow) b.unitsInfoWindow->hide();
        SoundManager::playSound("sndIconShow");
        if (t->isMenuShown()) {
            // Closing a menu does not use up the tap: the search goes on to other towers in reach
            // and then to the units.
            t->hideTweenMenu();
            continue;
        }
        for (const TowerPtr& o : b.towerArray)
            if (o) o->hideMenu();
        t->showMenu();
        SmallHelpManager::hideHelp(5);
        return;
    }
    // With a hero selected, a tap that opened no tower menu leaves units and the information
    // window alone.
    if (HeroService::getSelectedHero()) return;
    if (GameUnitPtr u = getUnitInCube(ev.x, ev.y, TEAM_NOBODY)) {
        if (b.unitsInfoWindow) b.unitsInfoWindow->setMan(u);
        u->eventManClick();
        // A unit whose friendParent is a hero's body selects that hero; lock() gives null when the
        // parent is gone.
        GameUnitPtr parent = u->friendParent.lock();
        if (HeroService::isHeroBody(u)) HeroService::eventHyroSelected(u);
        else if (parent && HeroService::isHeroBody(parent)) HeroService::eventHyroSelected(parent);
    } else if (b.unitsInfoWindow) {
        b.unitsInfoWindow->hide();
    }
}

}  // namespace GameEngine
