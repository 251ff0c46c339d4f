/*
 * Checks and carries out the player's battle commands. Queries test the state of the battle first,
 * then the post or the arguments, and return at the first refusal, so the order of the tests
 * decides which reason the caller gets. Post commands, the wave call, speed and pause run their
 * own query before acting, while hero orders and magic hand both check and action to HeroService.
 * Hires and upgrades share the same lock and price test and the same purchase step.
 */
#include "battle/PlayerActions.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "battle/HelpShowIcon.h"
#include "battle/HeroService.h"
#include "core/GameData.h"

namespace PlayerActions {

namespace {

namespace R = Refusal;

// A battle that takes the player's actions. While the end of a won or lost
// battle plays out, the battle runs on and the posts and the speed still
// answer; the call and the pause do not (their buttons are disabled then).
// Under the result panel nothing does.
Result battleState(bool whileEnding) {
    // The end is tested before the pause, so a battle paused under its result panel answers kOver,
    // not kPaused.
    const GameEngine::Battle& b = GameEngine::current();
    if (b.endHandled && (b.isPause || !whileEnding)) return {R::kOver};
    if (b.isPause) return {R::kPaused};
    return {};
}

Result inBattle(bool whileEnding = true) {
    if (!GameEngine::active()) return {R::kNoBattle};
    return battleState(whileEnding);
}

// A post that stands belongs to a battle (the battle's end removes them all).
Result atPost(const TowerPtr& tower) {
    if (!tower || tower->removed) return {R::kNoPost};
    return battleState(true);
}

bool has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// The lock and the price of a defender the post would take.
Result priced(const Tower& tower, int unitType) {
    if (!Tower::isNotLocked(unitType, GameData::get().CurrentLevel)) return {R::kLocked};
    const int price = Tower::priceOf(unitType);
    // A refusal for lack of gold still carries the price; a locked defender reports cost 0.
    if (!tower.isCanPay(unitType)) return {R::kNoGold, price};
    return {"", price};
}

// The post takes the price and the defender, as its menu does on a buy.
void buy(Tower& tower, int price, int unitType) {
    tower.moneySpent += price;
    GameEngine::addMoney(-price);
    tower.eventIconClick(unitType);
}

// Types above 80 are looked up by their offset: 83 gives 3, while 80 stays 80.
int gradeIndex(int unitType) { return unitType > 80 ? unitType - 80 : unitType; }

}  // namespace

Result Hire::query() const {
    if (Result r = atPost(tower); !r.ok()) return r;
    const Tower& t = *tower;
    // Clamping keeps the index within 0 to 3 for whatever type the post has.
    const size_t kind = static_cast<size_t>(std::clamp(t.type, 1, 4) - 1);
    if (!has(Tower::startMansArray[kind], unitType)) return {R::kNotOffered};
    if (t.statuesCount() >= t.maxMans || t.occupiedSlots() >= t.maxMans) return {R::kPostFull};
    // With one slot occupied, slot 1 is taken, slot 2 passes, and 0 or 3 falls through to
    // kSlotOrder.
    if (slot >= 1 && slot <= t.occupiedSlots()) return {R::kSlotTaken};
    if (slot != t.occupiedSlots() + 1) return {R::kSlotOrder};
    return priced(t, unitType);
}

Result Hire::execute() const {
    const Result r = query();
    if (r.ok()) buy(*tower, r.cost, unitType);
    return r;
}

Result Upgrade::query() const {
    if (Result r = atPost(tower); !r.ok()) return r;
    const Tower& t = *tower;
    if (t.type != 1 && t.type != 3) return {R::kNoGrades};
    if (t.statuesCount() < t.maxMans) return {R::kNotFull};
    // The range test must come first, since the next lines index mansArray with slot - 1.
    if (slot < 1 || slot > t.occupiedSlots() || !t.mansArray[static_cast<size_t>(slot - 1)]) return {R::kEmptySlot};
    const int now = t.mansArray[static_cast<size_t>(slot - 1)]->type;
    if (toType <= 0 || !has(Tower::gradesOf(t.type, gradeIndex(now)), toType)) return {R::kNotAGrade};
    return priced(t, toType);
}

Result Upgrade::execute() const {
    const Result r = query();
    if (!r.ok()) return r;
    // eventIconClick receives only the new type, so the slot has to be selected before buy runs.
    tower->selectedSlot = slot;
    buy(*tower, r.cost, toType);
    return r;
}

Result Sell::query() const {
    if (Result r = atPost(tower); !r.ok()) return r;
    if (tower->statuesCount() < 1) return {R::kNothingToSell};
    // The sign turns income into a cost: a money change of 50 is reported as -50.
    return {"", -GameEngine::moneyChange(tower->saleRefund())};
}

Result Sell::execute() const {
    const Result r = query();
    if (r.ok()) tower->sellTower();
    return r;
}

Result Rally::query() const {
    if (Result r = atPost(tower); !r.ok()) return r;
    if (tower->occupiedSlots() == 0) return {R::kNoDefenders};
    // Whether an enemy stands at the point is passed on to the reach test.
    const bool enemy = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, false) != nullptr;
    if (!tower->isInAttackRange(x, y, enemy)) return {R::kOutOfReach};
    return {};
}

Result Rally::execute() const {
    const Result r = query();
    if (r.ok()) tower->placeMoveOrder(x, y);
    return r;
}

Result OrderHero::query() const {
    if (Result r = inBattle(); !r.ok()) return r;
    // The last argument separates the two calls: false here only checks, true in execute also
    // gives the order.
    return HeroService::orderHero(hero, x, y, false);
}

Result OrderHero::execute() const {
    if (Result r = inBattle(); !r.ok()) return r;
    return HeroService::orderHero(hero, x, y, true);
}

Result CallWave::query() const {
    if (Result r = inBattle(false); !r.ok()) return r;
    const GameEngine::Battle& b = GameEngine::current();
    if (b.isWaveGoTime) return {R::kWaveOut};
    // With waveCount 10, currentWave 10 can still be called and 11 is refused.
    if (b.isLastWaveEnded || b.currentWave > b.waveCount) return {R::kNoWaveLeft};
    return {};
}

Result CallWave::execute() const {
    const Result r = query();
    if (r.ok()) GameEngine::startNextWave();
    return r;
}

Result CastMagic::query() const {
    if (Result r = inBattle(); !r.ok()) return r;
    return HeroService::castMagic(magicType, x, y, false);
}

Result CastMagic::execute() const {
    if (Result r = inBattle(); !r.ok()) return r;
    return HeroService::castMagic(magicType, x, y, true);
}

Result SetSpeed::query() const {
    if (Result r = inBattle(); !r.ok()) return r;
    if (speedConst != 1 && speedConst != 3) return {R::kBadSpeed};
    return {};
}

Result SetSpeed::execute() const {
    const Result r = query();
    if (r.ok()) GameEngine::setSpeed(speedConst);
    return r;
}

Result SetPause::query() const {
    // inBattle would refuse a paused battle, which is the very state resuming needs, so the tests
    // are written out here.
    if (!GameEngine::active()) return {R::kNoBattle};
    const GameEngine::Battle& b = GameEngine::current();
    if (b.endHandled) return {R::kOver};
    if (paused) return b.isPause ? Result{R::kAlreadyPaused} : Result{};
    if (!b.isPause) return {R::kNotPaused};
    // The page resumes the battle itself when it closes.
    if (HelpShowIcon::isWindowShowed()) return {R::kHelpPage};
    return {};
}

Result SetPause::execute() const {
    const Result r = query();
    if (!r.ok()) return r;
    if (paused) GameEngine::showPauseMenu();
    else GameEngine::pauseGame(false);
    return r;
}

}  // namespace PlayerActions
