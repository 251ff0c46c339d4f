// Waves, lives, money, gold, and what the battle does when a unit dies.
#include <cmath>

#include "battle/GameEngine.h"
#include "battle/EnemysShowIcon.h"
#include "battle/GameEngineInternal.h"
#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "battle/SmallHelpManager.h"
#include "battle/TimeController.h"
#include "battle/Way.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "platform/Runtime.h"
#include "widgets/AnimTextField.h"

namespace GameEngine {

namespace {

// Raised or cleared by addBonusMonets at the start of a wave; nothing in the battle start or end
// here resets it, so callers wanting a fresh streak use setEarlyCallStreak.
int g_earlyCallStreak = 0;  // carries over from one battle to the next

// Puts one slot of a wave on its road. Types 34 and 32 come up through a casting effect first, the
// others appear at once, and both ways hand rec to the unit as its logData.
void releaseSlot(int lineNo, int type, const SpawnRecord& rec) {
    Battle& b = current();
    const UnitPath& road = Way::getWay(b.level, lineNo);
    // A line without a road releases nothing, yet generateMans still counts the slot, so the other
    // lines keep their timing.
    if (road.empty()) return;
    const UnitPoint p = Way::getPoint(b.level, lineNo, 2);
    const double S = GameData::SCALE_CONST;
    if (type == 34 || type == 32) {
        createSkeletomWhithAnim(type, type == 34 ? 14 : 7, type == 34 ? "casts/SkeletonRice" : "casts/MonsterRice", 2,
                                road, p.x * S, p.y * S, TEAM_ENEMY, -1, {0, 0}, 0, true, 0, rec);
        return;
    }
    if (GameUnitPtr u = createMan(road, type, 2, TEAM_ENEMY, true)) u->logData = rec;
}

}  // namespace

namespace detail {

double levelGold(int level) {
    if (level < 1) return 0;
    static const double first[] = {70, 100, 100, 150};
    return level <= 4 ? first[level - 1] : 200;
}

const WaveTable* waves() { return GameInfo::LevelEnemys(current().level); }

// Wave and line numbers count from 1. The result points into the table itself, and null stands for
// any number out of range, which the callers treat as an empty line.
const WaveLine* line(int level, int wave, int lineNo) {
    const WaveTable* t = GameInfo::LevelEnemys(level);
    if (!t || wave < 1 || wave > static_cast<int>(t->size())) return nullptr;
    const Wave& w = (*t)[wave - 1];
    if (lineNo < 1 || lineNo > static_cast<int>(w.size())) return nullptr;
    return &w[lineNo - 1];
}

}  // namespace detail

int earlyCallStreak() { return g_earlyCallStreak; }
void setEarlyCallStreak(int n) { g_earlyCallStreak = n; }

// Counts slots, not monsters: entries with type 0 are pauses and take up slots too. A negative
// count adds nothing.
int enemyCountNum(int level, int wave, int lineNo) {
    const WaveLine* l = detail::line(level, wave, lineNo);
    if (!l) return 0;
    int n = 0;
    for (const WaveEntry& e : *l) n += std::max(0, e.count);
    return n;
}

// Finds the type in slot n, counted from 0, by taking off the length of each entry passed. With
// entries of type 5 x3, type 0 x2 and type 7 x1, slot 3 gives 0 (a pause) and slot 5 gives 7.
// Slots past the end give 0 as well, so callers check enemyCountNum to tell the two apart.
int enemyByNumber(int level, int wave, int n, int lineNo) {
    const WaveLine* l = detail::line(level, wave, lineNo);
    if (!l || n < 0) return 0;
    for (const WaveEntry& e : *l) {
        if (n < e.count) return e.type;
        n -= std::max(0, e.count);
    }
    return 0;
}

bool isEnemyHere() {
    for (const GameUnitPtr& u : current().manArray)
        if (u && u->team == TEAM_ENEMY) return true;
    return false;
}

// Draws which unit of the wave carries the gold and restarts the battle's goldCarrierCount, so a
// call in mid-wave would upset the count. A wave with no positive type returns before the random
// draw.
Battle::GoldCarrier getEvilOne(int level, int wave) {
    Battle& b = current();
    b.goldCarrierCount = 0;
    Battle::GoldCarrier c;
    const WaveTable* t = GameInfo::LevelEnemys(level);
    if (!t || wave < 1 || wave > static_cast<int>(t->size())) return c;
    // The toughest type of the wave carries the gold; of equals, the last met.
    double best = -1;
    for (const WaveLine& l : (*t)[wave - 1])
        for (const WaveEntry& e : l) {
            if (e.type <= 0) continue;
            const double hp = GameUnit::getManData(e.type).maxHp;
            if (hp >= best) {
                best = hp;
                c.type = e.type;
            }
        }
    if (c.type == 0) return c;
    for (const WaveLine& l : (*t)[wave - 1])
        for (const WaveEntry& e : l)
            if (e.type == c.type) c.count += e.count;
    // Gives a place from 1 to count: with 4 such units and a draw of 0.6, floor(2.4 + 1) is 3.
    c.rand = static_cast<int>(std::floor(b.rng.uniform() * c.count + 1));
    return c;
}

// Runs the waves one step per call, in one of three states: last wave released and waiting for the
// field to clear, releasing a wave, or counting down to the next. The order of the tests matters,
// because isWaveGoTime stays true after the last wave.
void generateMans() {
    Battle& b = current();
    if (b.isLastWaveEnded) {
        if (!isEnemyHere()) {
            b.isGameOwer = true;
            b.isGoodEnd = true;
        }
        return;
    }
    if (b.isWaveGoTime) {
        if (++b.generateTimer < b.generateTime) return;
        b.generateTimer = 0;
        // Drawn on the first tick of the wave, before its first slot is released.
        if (b.enemysCount == 0) b.goldCarrier = getEvilOne(b.level, b.currentWave);
        const int lines = Way::getLinesCount(b.level);
        bool any = false;
        for (int k = 1; k <= lines; ++k) {
            // All lines share enemysCount as their slot number, so they release side by side and a
            // shorter line just drops out.
            if (enemyCountNum(b.level, b.currentWave, k) <= b.enemysCount) continue;
            any = true;
            const int t = enemyByNumber(b.level, b.currentWave, b.enemysCount, k);
            if (t > 0) releaseSlot(k, t, SpawnRecord{b.level, b.currentWave, k, b.enemysCount, t});
        }
        // Goes up even on a tick that finds no slot left. A wave whose longest line has 3 slots
        // thus takes 4 ticks: slots 0 to 2, then an empty one that closes the wave.
        ++b.enemysCount;
        if (any) return;
        b.enemysCount = 0;
        // In test mode the number stays put, so the same wave comes again.
        if (!GameData::TestMode) ++b.currentWave;
        if (b.currentWave <= b.waveCount) {
            // Must be cleared before startNextWave, which returns at once while a wave is being
            // released.
            b.isWaveGoTime = false;
            if (b.isSurvival) {
                EnemysShowIcon::checkHelp(b.currentWave);
                startNextWave();
            } else {
                EnemysShowIcon::showIcon(b.currentWave);
                TimeController::unlockAttack();
            }
        } else {
            b.isLastWaveEnded = true;
        }
        return;
    }
    // The countdown stands still before the starting wave, which therefore waits for a call to
    // startNextWave from elsewhere.
    if (b.currentWave != GameData::StartWave) b.waveStartTimer -= 1;
    EnemysShowIcon::showProgress(std::max(0, b.waveStartTimer) / 1800.0);
    if (b.waveStartTimer <= 0) {
        b.waveStartTimer = 0;
        startNextWave();
    }
}

// Starts the wave in currentWave, either when the countdown runs out, straight after the previous
// wave in survival, or on an early call. Calls during a release or after the last wave do nothing.
void startNextWave() {
    if (!active()) return;
    Battle& b = current();
    if (b.isWaveGoTime || b.isLastWaveEnded || b.currentWave > b.waveCount) return;
    if (b.level == 1 && b.currentWave == 1) SmallHelpManager::hideHelp(91);
    EffectsEngine::unloadTrash();
    // Has to come before waveStartTimer is set back to 1800, since the bonus is worked out from
    // the time still left on it.
    if (!b.isSurvival) addBonusMonets();
    b.isWaveGoTime = true;
    EnemysShowIcon::remove();
    TimeController::setWave(b.currentWave, b.waveCount);
    b.generateTimer = 0;
    TimeController::lockAttack();
    b.waveStartTimer = 1800;
    const double S = GameData::SCALE_CONST;
    if (b.currentWave == b.waveCount && !b.isSurvival) {
        EffectsEngine::createEffect(400 * S, 300 * S, "LastWaveEffect", {}, {}, {}, b.mcEffectsContainer);
        SoundManager::playMusic(SoundManager::BOSS_MUSIC);
        SoundManager::playSound("sndLastWave");
    } else if (b.isSurvival && b.currentWave % 10 == 0) {
        SoundManager::playMusic(SoundManager::BOSS_MUSIC);
    }
    if (b.level == 2 && b.currentWave == 5) HelpShowIcon::showHelp(190);
    // Runs while currentWave is still the number of the wave now starting; the level scripts
    // compare against that number.
    GameScenario::addScenarioMonsters();
}

// Pays for calling a wave early: 1 coin for each full 60 steps left, once per line that opens with
// a monster. With 1500 steps left and two such lines, addMoney(25) runs twice. The first wave pays
// nothing and leaves the streak alone.
void addBonusMonets() {
    Battle& b = current();
    if (b.currentWave == 1) return;
    const int bonus = b.waveStartTimer / 60;
    const double factor = GameData::moneyFactor(GameData::get().gameMode);
    for (int k = 1; k <= Way::getLinesCount(b.level); ++k) {
        const WaveLine* l = detail::line(b.level, b.currentWave, k);
        if (!l || l->empty() || l->front().type <= 0 || bonus <= 0) continue;
        addMoney(bonus);
        const UnitPoint p = Way::getPoint(b.level, k, 10);
        // addMoney applies the money factor itself, so the floating text must apply the same
        // factor and rounding to show what was paid.
        createHpOut(p.x * GameData::SCALE_CONST, p.y * GameData::SCALE_CONST,
                    std::to_string(static_cast<int>(std::floor(bonus * factor + 0.5))), "MonetAnimation",
                    {255, 213, 0});
        SoundManager::playSound("sndMonet");
    }
    // Tests the time left and not the bonus: 30 steps left earn no coins but still lengthen the
    // streak.
    if (b.waveStartTimer > 0) {
        ++g_earlyCallStreak;
        // Per-wave medal counts.
        if (g_earlyCallStreak == 5) MedalManager::addOne(9);
        if (g_earlyCallStreak == 10) MedalManager::addOne(10);
    } else {
        g_earlyCallStreak = 0;
    }
}

void eventMonsterPass(int lives) {
    Battle& b = current();
    // Clamped so that a monster worth more lives than remain ends on exactly 0, the value tested
    // for defeat below.
    b.monstersLeft = std::max(0, b.monstersLeft - lives);
    TimeController::setLifeCount(b.monstersLeft);
    SoundManager::playSound("sndStoneBossAttack");
    if (b.monstersLeft == 0) {
        b.isGameOwer = true;
        b.isGoodEnd = false;
    }
}

// Works out what a payment would really do to the purse without touching it. Only income is scaled
// by the mode's factor; costs are cut to whole coins. The result keeps the purse between 0 and
// 1e9, so asking for -50 with 30 coins gives -30.
int moneyChange(double n) {
    const Battle& b = current();
    if (!std::isfinite(n)) return 0;
    if (n > 0) n = std::floor(n * GameData::moneyFactor(GameData::get().gameMode) + 0.5);
    const double after = std::max(0.0, std::min(1e9, b.money + std::trunc(n)));
    return static_cast<int>(after) - b.money;
}

void addMoney(double n) {
    Battle& b = current();
    if (!std::isfinite(n)) return;
    const int before = b.money;
    b.money += moneyChange(n);
    // Walks a copy of the list, so a tower that changes towerArray in its callback can't break the
    // loop. Towers are told even when the sum did not change.
    for (const TowerPtr& t : std::vector<TowerPtr>(b.towerArray))
        if (t) t->eventBalanceChanged();
    // The text counts by what the purse really changed, so it never shows
    // less than 0.
    if (auto txt = TimeController::txtMoney(); txt && b.money != before)
        AnimTextField::create(txt, b.money - before, 10);
}

// Kind 0 is worth 10 and kind 10 is worth 100, both before the money factor; other kinds pay
// nothing.
void createMonet(double, double, int kind) {
    if (kind == 0) addMoney(10);
    else if (kind == 10) addMoney(100);
}

void tAddBonusMoney() {
    Battle& b = current();
    GameData& gd = GameData::get();
    const double start = b.level > GameData::kSurvivalLevelBase ? gd.getSurvivalData(b.level).SurvivalLevelStartMoney
                                                                : GameInfo::startMoney(b.level);
    const int skill = gd.skillLevel(12);
    // Each level of skill 12 adds 5% of the starting money: 600 coins at level 3 give 90, which
    // addMoney then scales.
    if (skill > 0) addMoney(start * skill * 0.05);
}

void addGold(int n) {
    GameData& gd = GameData::get();
    SavedCount::add(gd.goldPoints, n);
    SavedCount::add(gd.goldPointsLevel, n);
}

// The level script hears of every death passed in, while only units that don't fly and aren't
// listed as lifeless can be raised by a totem.
void eventManDie(const GameUnitPtr& unit) {
    if (!unit) return;
    GameScenario::eventManDie(unit->type, unit->team);
    const auto& dead = GameUnit::notLifeUnitsArray;
    if (!unit->isFlying && std::find(dead.begin(), dead.end(), unit->type) == dead.end())
        checkNicromantTotem(unit->x, unit->y, unit->leftOrRight, unit->type);
}

void checkNicromantTotem(double x, double y, int facing, int) {
    Battle& b = current();
    const std::vector<TrapEntryPtr> traps = b.trapsArray;
    for (const TrapEntryPtr& t : traps) {
        if (!t || t->getType() != TRAP_TYPE_NIKRO) continue;
        const UnitPoint p = t->getPoint();
        // Squared distance, so the reach is 100. Each totem in reach raises its own skeleton from
        // the same body.
        if (dist2(p.x, p.y, x, y) >= 10000) continue;
        const bool small = t->getPower() == 1;
        createSkeletomWhithAnim(small ? 115 : 107, small ? 14 : 11,
                                small ? "manEffects/hero2/CreateSmallSkeleton" : "manEffects/hero2/CreateBigSkeleton", 1,
                                {{x, y}}, x, y, TEAM_PLAYER, facing, {-1, -1}, 8, false, 1350);
        EffectsEngine::createEffect(x, y, "effects/MonsterGraveEffect", {}, {}, {}, b.mcUnitsContainer);
        // Per-death medal count.
        MedalManager::addOne(53);
    }
}

// Works in two timed stages: after 15 * delay steps the effect plays, and effectSteps later the
// unit appears. With a delay of 8 and 11 effect steps the unit comes after 131. The timers hold
// copies of the road and the record, so the caller's own may go away meanwhile.
void createSkeletomWhithAnim(int unitType, int effectSteps, const std::string& effectSheet, int startPoint,
                             const UnitPath& road, double x, double y, int team, int facing, UnitPoint offset,
                             int delay, bool isBot, int life, std::optional<SpawnRecord> spawn) {
    Battle& b = current();
    // A shift of up to 15 either way, drawn once and used for both the effect and the unit so that
    // they meet.
    const double dx = (0.5 - b.rng.uniform()) * 30;
    const double dy = (0.5 - b.rng.uniform()) * 30;
    // Held weakly so a waiting timer doesn't keep the layer alive after its battle. For the same
    // reason each stage asks active() again.
    std::weak_ptr<plat::Group> units = b.mcUnitsContainer;
    GameTimersManager::addTimer(15 * std::max(0, delay), [=] {
        if (!active()) return;
        if (auto layer = units.lock())
            EffectsEngine::createEffect(x + dx, y + dy, effectSheet, 0.0, static_cast<double>(facing), 1.0, layer);
        GameTimersManager::addTimer(std::max(0, effectSteps), [=] {
            if (!active()) return;
            GameUnitPtr u = createMan(road, unitType, startPoint, team, isBot, UnitPoint{offset.x + dx, offset.y + dy});
            if (!u) return;
            u->callTime = life;
            if (spawn) u->logData = *spawn;
            if (unitType == 107 || unitType == 115) u->goWayPoints();
        });
    });
}

}  // namespace GameEngine
