// Whom a unit fights, how two units pair up in melee and part again, and
// how free units move: steps towards points, posts, idle shuffles, orders,
// the walk back along a road; healers, eaters, the lake monster and
// regeneration.
#include <algorithm>
#include <cmath>

#include "combat/GameUnitInternal.h"
#include "combat/Tower.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

using namespace unit_detail;

namespace {
// Reused between searches, so a search allocates nothing once warm. A search
// never runs inside another (nothing in it calls back into the units).
struct Found {
    // Place in manArray, used to settle equal keys.
    std::uint32_t index;
    // Squared distance at first; for bots it is replaced by pointsLeft before sorting.
    double d;
    GameUnit* unit;
};
// Three separate lists are needed because findTargets reads the found units while filling the
// other two. They keep their old contents between searches and must be cleared before use.
std::vector<Found>& scratchFound() {
    static std::vector<Found> v;
    return v;
}
std::vector<Found>& scratchBots() {
    static std::vector<Found> v;
    return v;
}
std::vector<Found>& scratchFrees() {
    static std::vector<Found> v;
    return v;
}
}  // namespace

// Fills targets, drops the current opponent and takes the first entry as currentTarget. With
// enemies false it searches the unit's own side, as the eaters need. Even an empty search ends the
// present pairing.
void GameUnit::findTargets(double searchRadius, bool enemies) {
    targets.clear();
    freeTargets.clear();
    auto& list = GameEngine::current().manArray;
    const size_t count = list.size();
    const bool barrel = type >= UnitType::BARREL_THROWER && type <= UnitType::DEMOLISHER;
    const double r2 = searchRadius * searchRadius;
    // Raw pointers while sorting: the list holds every unit for the whole walk.
    std::vector<Found>& bots = scratchBots(), & frees = scratchFrees();
    // The hottest walk of a step: nothing below changes the list or the
    // units' places, so entries are read in place (no reference counting),
    // and the tests that reject most units (side, reach) come first; they
    // have no side effects, so their order changes nothing of what is found.
    // The grid's candidates come in no order: the units found are put back
    // in manArray order, so the stable sorts break ties as the walk did.
    std::vector<Found>& found = scratchFound();
    found.clear();
    auto consider = [&](std::uint32_t i) {
        GameUnit* u = list[i].get();
        if (!u || u == this) return;
        if (enemies ? u->team == team : u->team != team) return;
        const double d = combatDist2(u->x, u->y, x, y);
        // Written as a negation so that a distance that is not a number is rejected too.
        if (!(d < r2)) return;
        // Flyers can be found only by units with a second attack that are outside the barrel range
        // of types.
        if (u->isFlying && !(isHaveSecondAttack && !barrel)) return;
        if (u->isDead || u->isCanDelete || u->isInvisible || u->isSleep) return;
        if (barrel && (u->type == UnitType::EMBER_DRAKE || u->type == UnitType::GORGER)) return;
        found.push_back({i, d, u});
    };
    const GameEngine::NearCells near = GameEngine::cellsNear(x, y, searchRadius);
    // Without usable cells the whole list is walked. The cells only narrow the candidates;
    // consider still tests each one's distance.
    if (near.whole) {
        for (size_t i = 0; i < count; ++i) consider(static_cast<std::uint32_t>(i));
    } else {
        // The inner loop variable hides the col() helper, so array columns cannot be read by that
        // name inside it.
        for (int row = near.row0; row <= near.row1; ++row)
            for (int col = near.col0; col <= near.col1; ++col)
                for (const std::uint32_t i : near.cells[row * GameEngine::Battle::UnitGrid::kCols + col]) consider(i);
    }
    // Each side in the order of its key, ties in manArray order: what a
    // stable sort of the walk's list gives, in one sort. A key that is not a
    // number orders nothing, so then the walk's own two sorts are made.
    bots.clear();
    frees.clear();
    bool numbers = true;
    for (Found& f : found) {
        if (f.unit->isBot) {
            f.d = f.unit->pointsLeft;
            bots.push_back(f);
        } else {
            // For free units pointsLeft holds the squared distance to the latest searcher, not a
            // place on a road.
            f.unit->pointsLeft = f.d;
            frees.push_back(f);
        }
        numbers = numbers && !std::isnan(f.d);
    }
    auto byIndex = [](const Found& a, const Found& b) { return a.index < b.index; };
    auto byKey = [](const Found& a, const Found& b) { return a.d < b.d; };
    for (auto* side : {&bots, &frees}) {
        if (numbers) {
            // With keys 5, 3, 5 at indexes 2, 7, 1 the order becomes 7, 1, 2.
            std::sort(side->begin(), side->end(),
                      [](const Found& a, const Found& b) { return a.d < b.d || (a.d == b.d && a.index < b.index); });
        } else {
            std::sort(side->begin(), side->end(), byIndex);
            std::stable_sort(side->begin(), side->end(), byKey);
        }
    }
    for (const Found& f : bots) targets.push_back(f.unit->weak_from_this());
    for (const Found& f : frees) freeTargets.push_back(f.unit->weak_from_this());
    sortTargets();
    // Must come before the new currentTarget is set, since it releases and clears whichever target
    // is there.
    freeFromTarget();
    isTargetInRange = !targets.empty();
    if (isTargetInRange) currentTarget = targets.front();
}

// Bots nearest their exit first, then free units nearest first.
void GameUnit::sortTargets() {
    // Any bot in reach therefore comes before every free unit, however near that unit is.
    targets.insert(targets.end(), freeTargets.begin(), freeTargets.end());
}

// Null means that every target is already paired; the caller then keeps the first of the list.
GameUnitPtr GameUnit::findFirsForMele() {
    for (auto& w : targets)
        if (auto u = w.lock(); u && !u->isInMeleBattle) return u;
    return nullptr;
}

void GameUnit::findTargetForMele(bool enemies) {
    auto main = currentTarget.lock();
    // An ordered target is kept without searching while it lives and stays within the leash.
    // Otherwise the order is dropped, the unit's goal becomes its post again, and the normal
    // search follows.
    if (isMainTarget && main) {
        if (alive(main) && !isEnemyAway()) return;
        pointToMove = pointToStay;
        isMainTarget = false;
    }
    // A search would break up the pair, because findTargets lets go of the current opponent.
    if (isInMeleBattle) return;
    findTargets(col(attackDistanceArray, 1), enemies);
    if (!isTargetInRange) return;
    // Prefers an unpaired foe to the first in the list, so that defenders spread over several
    // bots.
    if (auto first = findFirsForMele()) {
        freeFromTarget();
        currentTarget = first;
    }
}

bool GameUnit::isEnemyAway() {
    auto tower = parentTower.lock();
    auto t = currentTarget.lock();
    if (!tower || !t) return false;
    double leash = tower->attackDistance;
    if (isHaveSecondAttack) leash += col(attackDistanceArray, 1);
    // The factor applies to the square: a leash of 100 gives 16000, or about 126 in distance. A
    // unit without a tower has no leash, so its target is never away.
    return dist2(t->x, t->y, tower->x, tower->y) >= 1.6 * leash * leash;
}

bool GameUnit::isOnMeleAttackRange() {
    auto t = currentTarget.lock();
    if (!t || t->isFlying) return false;
    // Picks the slot on this unit's side of the target. Being within 5 of it counts as in place,
    // since 25 is a squared distance.
    const double s = t->x >= x ? -1 : 1;
    const double sx = t->x + col(t->attackDistanceArray, 4) * s;
    return dist2(x, y, sx, t->y) < 25;
}

// First half of pairing with a bot: it stops on the road and faces no blow until the attacker
// arrives and calls attackMe.
void GameUnit::waitForAttack(const GameUnitPtr& attacker) {
    isInMeleBattle = true;
    currentTarget = attacker;
    currentCommand = COMMAND_WAIT;
    loadSkin(ANIM_STAY);
}

// Second half of pairing: the attacked unit turns to its attacker and takes up the fight itself.
void GameUnit::attackMe(const GameUnitPtr& attacker) {
    if (!attacker) return;
    attackKind = 1;
    currentTarget = attacker;
    if (turnsFreely) {
        leftOrRight = attacker->x > x ? 1 : -1;
        rotateUnit();
    }
    currentCommand = COMMAND_ATTACK;
    loadSkin(ANIM_ATTACK1);
    isInMeleBattle = true;
}

void GameUnit::freeFromTarget() {
    // Cleared before the opponent is released: the opponent's freeForAttack calls this method in
    // turn, and finding the flag off here is what stops the two from calling each other without
    // end.
    isInMeleBattle = false;
    if (auto t = currentTarget.lock()) {
        // Only an opponent that is fighting this very unit is released; one engaged with somebody
        // else fights on.
        if (t->isInMeleBattle && t->currentTarget.lock().get() == this) t->freeForAttack();
        if (!UnitTypes::isHealer(type)) lastTarget = t;
        currentTarget.reset();
    }
    stopMeeleSound();
}

void GameUnit::freeForAttack() {
    if (isBot) {
        currentCommand = COMMAND_RUN;
        // Melee may have taken the bot off its road, so it resumes at the nearest road point.
        currentPoint = findClosedPoint(x, y);
        const size_t i = static_cast<size_t>(std::max(1.0, currentPoint));
        // Makes the present distance from that point the bot's road offset, so run() continues
        // from where it stands without a jump: 8 to the right of the point becomes an offset of 8.
        if (i >= 1 && i <= pointToGo.size())
            randomPoint = {x - pointToGo[i - 1].x * S, y - pointToGo[i - 1].y * S};
        loadSkin(ANIM_RUN);
    } else if (currentCommand != COMMAND_WAIT) {
        goStay();
    } else if (team == TEAM_SCENARIO) {
        if (auto t = currentTarget.lock(); t && !t->isHaveSecondAttack) goStay();
    }
    // Comes last because it clears currentTarget, which the branch above still reads.
    freeFromTarget();
}

// Returns a 1-based point, the earliest one on equal distance. An empty road also gives 1, so
// callers must check the size before using it.
int GameUnit::findClosedPoint(double px, double py) const {
    int best = 1;
    double bestD = -1;
    for (size_t i = 0; i < pointToGo.size(); ++i) {
        const double d = dist2(pointToGo[i].x * S, pointToGo[i].y * S, px, py);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

void GameUnit::removeTargetsFromArray(int unitType) {
    // Units that no longer exist are dropped along with the given type.
    std::erase_if(targets, [unitType](const GameUnitWeak& w) {
        auto u = w.lock();
        return !u || u->type == unitType;
    });
}

// True means the step was spent on walking to the food or biting it; false leaves the caller free
// to do its usual step.
bool GameUnit::findFriendToEat() {
    findTargetForMele(false);
    auto self = shared_from_this();
    auto f = currentTarget.lock();
    // Eaters do not eat each other: if the best choice is one, both kinds are struck from the list
    // and the next unit in order is taken.
    if (isTargetInRange && f && UnitTypes::isEater(f->type)) {
        removeTargetsFromArray(UnitType::GHOUL);
        removeTargetsFromArray(UnitType::CAVE_TROLL);
        if (targets.empty()) {
            isTargetInRange = false;
            currentTarget.reset();
            return false;
        }
        currentTarget = targets.front();
        f = currentTarget.lock();
    }
    if (!isTargetInRange || !f) return false;
    // findTargetForMele may return early and leave an older target, such as a melee foe, so the
    // side must be checked here.
    if (f->team != team) return false;
    const double R3 = col(attackDistanceArray, 3);
    const double d = dist2(x, y, f->x, f->y);
    if (d >= R3 * R3) return false;
    if (!isOnMeleAttackRange()) {
        doMoveTo(f->x + col(f->attackDistanceArray, 4) * f->leftOrRight, f->y);
        // The prey is held in place, as a bot is in freeEngage, so that it does not walk away from
        // the eater.
        if (!f->isInMeleBattle && f->currentTarget.lock() != self && !isInMeleBattle && !f->isFlying) {
            isInMeleBattle = true;
            f->waitForAttack(self);
        }
        return true;
    }
    currentCommand = COMMAND_ATTACK;
    attackKind = 3;
    if (turnsFreely) leftOrRight = -f->leftOrRight;
    rotateUnit();
    auto ft = f->currentTarget.lock();
    if ((!f->isInMeleBattle && ft != self) || ft == self) {
        isInMeleBattle = true;
        f->attackMe(self);
    }
    tryToAttack();
    return true;
}

// Takes the first unit in manArray order within reach of the firePoint, not the nearest one,
// whatever its side.
void GameUnit::findSprutEat() {
    auto& list = GameEngine::current().manArray;
    const size_t count = list.size();
    const double px = x + firePoint.x, py = y + firePoint.y;
    const double r = col(attackDistanceArray, 1);
    for (size_t i = 0; i < count; ++i) {
        GameUnitPtr u = list[i];
        if (!alive(u) || u.get() == this || u->isInvisible) continue;
        if (dist2(u->x, u->y, px, py) < r * r) {
            currentTarget = u;
            attackKind = 2;
            tryToAttack();
            return;
        }
    }
    loadSkin(ANIM_STAY);
}

// Starts a heal from the waiting state, using the radius in column 2. COMMAND_ATTACK3 then hands
// the unit to freeHeal, which goes on through tryToHeel until nobody in the column 1 radius needs
// it.
void GameUnit::heelAround() {
    if (!UnitTypes::isHealer(type) || isInMeleBattle) return;
    if (GameEngine::isNeedHeel(x, y, col(attackDistanceArray, 2), team)) {
        attackKind = 2;
        currentTarget = weak_from_this();
        tryToAttack();
        currentCommand = COMMAND_ATTACK3;
    }
}

void GameUnit::tryToHeel() {
    if (GameEngine::isNeedHeel(x, y, col(attackDistanceArray, 1), team)) {
        attackKind = 2;
        currentTarget = weak_from_this();
        tryToAttack();
    } else {
        goStay();
    }
}

void GameUnit::doRegenTimer() {
    if (regenTimer > 0) {
        --regenTimer;
        return;
    }
    // A heal comes every REGEN_TIME + 1 steps, as the step that heals does not count down. The
    // excluded types restart the timer but gain nothing.
    regenTimer = REGEN_TIME;
    if (type == UnitType::GHOUL || type == UnitType::CAVE_TROLL || type == UnitType::MIRE_HEART) return;
    addHp(REGEN_HP_CONST + skill(4), false);
}

void GameUnit::goStay() {
    // The timers are set only on entering the wait, so repeated calls do not put off the idle
    // shuffle. It comes after 181 to 540 steps.
    if (currentCommand != COMMAND_WAIT) {
        currentCommand = COMMAND_WAIT;
        stayTimer = 180 + rng().range(1, 360);
        waitSteps = 0;
    }
    loadSkin(ANIM_STAY);
}

bool GameUnit::doStayTimer() {
    ++waitSteps;
    if (stayTimer > 0) --stayTimer;
    if (stayTimer == 0) {
        // Below zero means the shuffle of this wait is used up. The shuffle changes the command,
        // so the goStay on arrival sets a new timer. It leaves the post alone, so the unit does
        // not drift away over time.
        stayTimer = -1;
        if (!UnitTypes::has(UnitTypes::noIdleWalkUnitsArray, type))
            moveTo(pointToStay.x + rng().range(-20, 20), pointToStay.y + rng().range(-20, 20), true, false);
    }
    if (!wayBackPoints.empty()) {
        const UnitPoint first = wayBackPoints.front();
        // Within 50 of the point counts as reached, which leaves room for the random shift of up
        // to 20 each way in the orders below.
        if (dist2(x, y, first.x, first.y) < 2500) {
            if (wayBackPoints.size() >= 2) {
                const UnitPoint next = wayBackPoints[1];
                moveTo(next.x + rng().range(-20, 20), next.y + rng().range(-20, 20), true, true);
            }
            wayBackPoints.erase(wayBackPoints.begin());
            // The last point is never walked to: with A, B and C, reaching A orders the walk to B,
            // and reaching B leaves only C and deletes the unit.
            if (wayBackPoints.size() <= 1) deleteIt();
        } else {
            moveTo(first.x + rng().range(-20, 20), first.y + rng().range(-20, 20), true, true);
        }
    }
    return isDead;
}

void GameUnit::goWayPoints(int line) {
    if (!hooks.wayBack || isDead) return;
    wayBackPoints = hooks.wayBack(x, y, line);
}

// attackOnTheWay decides whether the unit fights as it goes; setPost makes the goal its new post,
// so it no longer returns to the old one.
void GameUnit::moveTo(double toX, double toY, bool attackOnTheWay, bool setPost) {
    if (isDead) return;
    pointToMove = {toX, toY};
    if (!attackOnTheWay) {
        freeFromTarget();
        // Needed after freeFromTarget, which has just stored the old target in lastTarget.
        lastTarget.reset();
        currentTarget.reset();
        goStay();
    }
    // Replaces the COMMAND_WAIT that goStay set; that call matters for restarting the wait timers.
    currentCommand = attackOnTheWay ? COMMAND_RUN_AND_ATTACK : COMMAND_RUN;
    if (setPost) {
        pointToStay = {toX, toY};
        // Children follow only when the post moves. Each gets a scattered post of its own and
        // passes the order on to its own children.
        for (size_t i = 0; i < friendChildsArray.size(); ++i) {
            auto c = friendChildsArray[i];
            if (!c) continue;
            c->moveTo(toX + (0.5 - rng().uniform()) * 40 * S, toY + (0.5 - rng().uniform()) * 40 * S, false, true);
        }
    }
    // A hero with the teleport item jumps long distances; the jump alone
    // sounds and counts, an order it walks does not.
    if (isHero && type != UnitType::RANGER_CAPTAIN && type != UnitType::LORD_COMMANDER && !isFreeze &&
        shopItem(5) > 0) {
        const double d = std::sqrt(dist2(x, y, toX, toY));
        const double R3 = col(attackDistanceArray, 3), R2 = col(attackDistanceArray, 2);
        bool jumped = false;
        auto tpEffect = [this] {
            EffectsEngine::createEffect(x + hartPoint.x * leftOrRight, y + hartPoint.y, "manEffects/TPEffect",
                                        Utils::looksInt(1, 360));
        };
        if (setPost && d > R3) {
            tpEffect();
            x = toX;
            y = toY;
            GameEngine::unitMoved(*this);
            jumped = true;
        } else if (!setPost && d > R2 && d > 0) {
            tpEffect();
            // Lands R2 short of the goal: with d 300 and R2 100, k is 2/3 and the hero covers 200.
            // The rest is walked, since pointToMove still holds the goal.
            const double k = (d - R2) / d;
            x += (toX - x) * k;
            y += (toY - y) * k;
            GameEngine::unitMoved(*this);
            jumped = true;
        }
        if (jumped) {
            tpEffect();
            // Otherwise doMoveTo would judge the next step's facing against the place before the
            // jump.
            lastPosition = {x, y};
            if (mcGuyContainer) {
                mcGuyContainer->x = x;
                mcGuyContainer->y = y;
            }
            SoundManager::playSound("sndTp");
            MedalManager::addOne(MedalId::WAYFARER);
        }
    }
}

// Takes one step straight towards the point, with no stop at the goal; callers decide when it is
// reached. Heading 90 is right, and getNextPosition reads it to predict the path.
void GameUnit::doMoveTo(double toX, double toY) {
    loadSkin(ANIM_RUN);
    double angle = std::atan2(toY - y, toX - x) * 180 / M_PI + 90;
    while (angle < 0) angle += 360;
    while (angle >= 360) angle -= 360;
    heading = angle;
    const double step = speed / freezeConst;
    const double rad = (heading - 90) * M_PI / 180;
    x += std::cos(rad) * step;
    y += std::sin(rad) * step;
    GameEngine::unitMoved(*this);
    if (turnsFreely) {
        if (x < lastPosition.x) leftOrRight = -1;
        else if (x > lastPosition.x) leftOrRight = 1;
    }
    rotateUnit();
    if (mcGuyContainer) {
        mcGuyContainer->x = x;
        mcGuyContainer->y = y;
    }
    lastPosition = {x, y};
}

void GameUnit::attackTarget(const GameUnitPtr& target) {
    if (!alive(target) || UnitTypes::isHealer(type)) return;
    attackTimer = timeToAttack + 1;
    attackClock = attackTimer;
    // Must precede the new target, because it clears currentTarget.
    freeForAttack();
    currentTarget = target;
    isTargetInRange = true;
    // Makes findTargetForMele keep this target instead of searching, until it dies or leaves the
    // tower's leash.
    isMainTarget = true;
    // Needs attackOnTheWay true: a plain walk order would clear the target just set.
    moveTo(target->x, target->y, true, false);
    for (size_t i = 0; i < friendChildsArray.size(); ++i) {
        auto c = friendChildsArray[i];
        // Children without a second attack cannot hit a flyer, so they are not sent after one.
        if (!c || (target->isFlying && !c->isHaveSecondAttack)) continue;
        c->attackTarget(target);
    }
}

void GameUnit::friendNeedHelp(double toX, double toY) {
    // Only a waiting unit answers. Its post is unchanged, so it walks back once it has stopped
    // there and found no foe.
    if (!isDead && currentCommand == COMMAND_WAIT) moveTo(toX, toY, true, false);
}
