// One game step of a unit: its counters, the command machine of bots and
// free units, the road step, and the attack cycle from animation start to
// hit frame to cooldown.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "combat/GameUnitInternal.h"
#include "core/IdTable.h"
#include "core/MagicIds.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

using namespace unit_detail;

namespace {

// ---- one step of a unit, by its command -------------------------------------
// Bots walk their road; free units (defenders, heroes, summons) hold a post.
// `self` keeps the unit alive through a step that may delete it.
using StepFn = void (*)(GameUnit& u, const GameUnitPtr& self);
// Both step tables are indexed directly by currentCommand, so the highest command must be
// COMMAND_RUN_AND_ATTACK; a command added above it needs a larger table.
constexpr std::size_t kCommandSlots = GameUnit::COMMAND_RUN_AND_ATTACK + 1;

// Step for commands that a table does not list: a bot under COMMAND_RUN_AND_ATTACK, for example,
// does nothing.
void idle(GameUnit&, const GameUnitPtr&) {}

// The road step still happens in the step that finds a target; the switch to COMMAND_ATTACK2 takes
// effect in the next step, through botShoot.
void botRun(GameUnit& u, const GameUnitPtr&) {
    if (u.isHaveSecondAttack) {
        u.findTargets(col(u.attackDistanceArray, 2));
        if (u.isTargetInRange) u.currentCommand = GameUnit::COMMAND_ATTACK2;
    }
    // Wounded eaters look for food before they walk: with maxHp 200 a ghoul starts below 100 and a
    // troll below 160. When findFriendToEat returns true it has used the step, so there is no road
    // step.
    if ((u.type == UnitType::GHOUL && u.hp < 0.5 * u.maxHp) ||
        (u.type == UnitType::CAVE_TROLL && u.hp < 0.8 * u.maxHp)) {
        if (!u.findFriendToEat()) u.run();
    } else {
        u.run();
    }
}
// A held bot does nothing by itself. It stands here after waitForAttack until its opponent calls
// attackMe or something sends it back to the road with freeForAttack.
void botWait(GameUnit& u, const GameUnitPtr&) { ++u.waitSteps; }
// Runs only between attack cycles, since doSome returns early while isAttacking is set. The search
// is repeated before each shot, so a bot whose targets have left goes back to its road.
void botShoot(GameUnit& u, const GameUnitPtr&) {
    u.findTargets(col(u.attackDistanceArray, 2));
    if (!u.isTargetInRange) {
        u.currentCommand = GameUnit::COMMAND_RUN;
        u.loadSkin(GameUnit::ANIM_RUN);
        return;
    }
    bool cast = false;
    if (u.type == UnitType::BONE_CALLER) cast = u.ageSteps > col(u.attackTimes, 1);
    if (u.type == UnitType::SWAMP_SHAMAN)
        cast = u.ageSteps > col(u.attackTimes, 1) &&
               GameEngine::isNeedHeel(u.x, u.y, col(u.attackDistanceArray, 2), u.team);
    if (cast) {
        // Starting below zero lengthens the pause before the next cast: with 300 in column 1 of
        // attackTimes, the count needs 391 steps to get from -90 to 301.
        u.ageSteps = -90;
        u.castOnSelf();
    } else {
        u.attackKind = 2;
        u.tryToAttack();
    }
}
// Also serves COMMAND_ATTACK3, which run() gives to a bot that has reached the gate, so the bot
// keeps striking instead of walking.
void botFight(GameUnit& u, const GameUnitPtr&) {
    u.attackKind = 1;
    u.tryToAttack();
}

constexpr IdTable<StepFn, kCommandSlots> kBotSteps(idle, {
    {{GameUnit::COMMAND_RUN}, botRun},
    {{GameUnit::COMMAND_WAIT}, botWait},
    {{GameUnit::COMMAND_ATTACK2}, botShoot},
    {{GameUnit::COMMAND_ATTACK, GameUnit::COMMAND_ATTACK3}, botFight},
});

// Where a free unit stands to fight t: beside it, at t's melee offset.
UnitPoint slotOf(const GameUnitPtr& t) {
    // The offset comes from the target's own array: a target at x 100 that faces right (1) with an
    // offset of 20 gives a slot at x 120.
    return UnitPoint{t->x + col(t->attackDistanceArray, 4) * t->leftOrRight, t->y};
}

// At its post (waiting) or on its way to a fight: look for a foe, close in,
// shoot, or engage.
void freeEngage(GameUnit& u, const GameUnitPtr& self) {
    // Distances are compared squared throughout, so an R2 of 100 is tested as 10000. Beyond R2 the
    // unit walks closer, between R3 and R2 it shoots if it can, and inside R3 it pairs up for
    // melee.
    const double R2 = col(u.attackDistanceArray, 2), R3 = col(u.attackDistanceArray, 3);
    if (u.currentCommand == GameUnit::COMMAND_WAIT) {
        // Must come before doStayTimer: an idle shuffle or way-back order given there writes its
        // own pointToMove, which this line would otherwise overwrite.
        u.pointToMove = u.pointToStay;
        // True means the unit is dead, possibly deleted by doStayTimer itself at the end of its
        // way back, so nothing more may be done with it.
        if (u.doStayTimer()) return;
        u.heelAround();
        // heelAround has just begun a heal with the unit as its own target; searching for a foe
        // now would replace that target.
        if (u.currentCommand == GameUnit::COMMAND_ATTACK3) return;
    }
    u.findTargetForMele();
    auto t = u.currentTarget.lock();
    if (u.isTargetInRange && t) {
        const double d = dist2(u.x, u.y, t->x, t->y);
        if (d > R2 * R2) {
            const UnitPoint p = slotOf(t);
            u.doMoveTo(p.x, p.y);
        } else if (d > R3 * R3 && d < R2 * R2) {
            if (u.isHaveSecondAttack) {
                u.currentCommand = GameUnit::COMMAND_ATTACK2;
                u.attackKind = 2;
                u.tryToAttack();
            } else {
                const UnitPoint p = slotOf(t);
                u.doMoveTo(p.x, p.y);
            }
        } else if (d < R3 * R3 && !u.isOnMeleAttackRange() && u.speed > 0) {
            // isOnMeleAttackRange is false for flyers, so a flying target is shot at even when it
            // is this close.
            if (t->isFlying) {
                u.currentCommand = GameUnit::COMMAND_ATTACK2;
                u.attackKind = 2;
                u.tryToAttack();
            } else if (u.team == TEAM_SCENARIO && !t->isInMeleBattle && !t->isHaveSecondAttack) {
                // holds its place
            } else if (u.isHaveSecondAttack && u.team != TEAM_SCENARIO && t->isHaveSecondAttack) {
                u.currentCommand = GameUnit::COMMAND_ATTACK2;
                u.attackKind = 2;
                u.tryToAttack();
            } else if (u.isHaveSecondAttack && u.team != TEAM_SCENARIO && !t->isBot) {
                // a shooter does not walk up to a free unit
            } else {
                // Aims at the near side of the target: with an offset of 20 and the target at x
                // 100, a unit at x 50 goes to 80 and one at x 150 goes to 120. This is the slot
                // that isOnMeleAttackRange checks.
                const double off = col(t->attackDistanceArray, 4);
                u.doMoveTo(t->x >= u.x ? t->x - off : t->x + off, t->y);
            }
            if (t->isBot) {
                // A bot is stopped on its road only if neither side is paired yet. Setting
                // isInMeleBattle on both keeps findTargetForMele from searching again, so the pair
                // holds while this unit walks up.
                if (!t->isInMeleBattle && t->currentTarget.lock() != self && !t->isFlying && !u.isInMeleBattle) {
                    t->waitForAttack(self);
                    u.isInMeleBattle = true;
                }
            } else {
                // A free foe is only made to aim back at this unit; unlike a bot it gets no
                // waiting command, so it can walk up from its own side.
                t->currentTarget = self;
                u.isInMeleBattle = true;
            }
        } else if (u.isOnMeleAttackRange()) {
            u.currentCommand = GameUnit::COMMAND_ATTACK;
            u.attackKind = 1;
            if (u.turnsFreely) u.leftOrRight = -t->leftOrRight;
            u.rotateUnit();
            auto tt = t->currentTarget.lock();
            // The foe is drawn into the duel if it is unpaired or already aims at this unit. A foe
            // busy with somebody else is still hit, but keeps its own opponent.
            if ((!t->isInMeleBattle && tt != self) || tt == self) {
                u.isInMeleBattle = true;
                t->attackMe(self);
            }
            u.tryToAttack();
        }
    } else if (dist2(u.x, u.y, u.pointToMove.x, u.pointToMove.y) > 16) {
        u.doMoveTo(u.pointToMove.x, u.pointToMove.y);
    } else {
        u.goStay();
    }
}
// A plain walk order looks for no foes on the way; only after goStay does freeEngage begin to
// search again.
void freeWalk(GameUnit& u, const GameUnitPtr&) {
    if (dist2(u.x, u.y, u.pointToMove.x, u.pointToMove.y) > 16) u.doMoveTo(u.pointToMove.x, u.pointToMove.y);
    else u.goStay();
}
void freeShoot(GameUnit& u, const GameUnitPtr&) {
    const double R2 = col(u.attackDistanceArray, 2), R3 = col(u.attackDistanceArray, 3);
    u.findTargetForMele();
    auto t = u.currentTarget.lock();
    if (u.isTargetInRange && t && dist2(u.x, u.y, t->x, t->y) < R2 * R2) {
        // A ground foe that has come inside R3 ends the shooting. goStay puts the unit back on
        // COMMAND_WAIT, and the next step's freeEngage can then choose melee.
        if (t->isFlying || dist2(u.x, u.y, t->x, t->y) > R3 * R3) u.tryToAttack();
        else u.goStay();
    } else {
        u.goStay();
    }
}
void freeFight(GameUnit& u, const GameUnitPtr&) {
    auto t = u.currentTarget.lock();
    if (t && u.isTargetInRange && u.isOnMeleAttackRange()) u.tryToAttack();
    else u.goStay();
    // The target is locked again because the attack above may have killed it or parted the pair;
    // in either case the unit returns to waiting.
    t = u.currentTarget.lock();
    if (!t || t->isDead || !u.isInMeleBattle) u.goStay();
}
void freeHeal(GameUnit& u, const GameUnitPtr& self) {
    const double R3 = col(u.attackDistanceArray, 3);
    u.findTargetForMele();
    auto t = u.currentTarget.lock();
    // While healing, the unit is its own target at distance 0, so without the test against self it
    // would break off every heal to fight itself. A real foe inside R3 does interrupt the healing.
    if (u.isTargetInRange && t && t != self && dist2(u.x, u.y, t->x, t->y) < R3 * R3)
        u.currentCommand = GameUnit::COMMAND_RUN_AND_ATTACK;
    else
        u.tryToHeel();
}

constexpr IdTable<StepFn, kCommandSlots> kFreeSteps(idle, {
    {{GameUnit::COMMAND_WAIT, GameUnit::COMMAND_RUN_AND_ATTACK}, freeEngage},
    {{GameUnit::COMMAND_RUN}, freeWalk},
    {{GameUnit::COMMAND_ATTACK2}, freeShoot},
    {{GameUnit::COMMAND_ATTACK}, freeFight},
    {{GameUnit::COMMAND_ATTACK3}, freeHeal},
});

}  // namespace

// Timers run before the freeze and sleep test, so stuns, poison and attack cycles go on counting
// in a unit that cannot act. A command step is taken only when no attack cycle is running.
void GameUnit::doSome() {
    if (isDead || isCanDelete || paused()) return;
    auto self = shared_from_this();  // the step may delete the unit
    if (!isBot) doRegenTimer();
    doTimers();
    isDemaged = false;
    // Tested a second time because doTimers may have killed the unit through its lifetime, poison
    // or fire.
    if (isDead || isCanDelete || isFreeze || isSleep) return;
    testSpike();
    if (isAttacking) return;
    loadSkin(wantedAnim);
    if (type == UnitType::OLD_GATE) return;

    if (isBot) {
        kBotSteps[currentCommand](*this, self);
        return;
    }

    // Free units: their type first.
    if (type >= UnitType::STORM_TOTEM && type <= UnitType::FIRE_TOTEM && ageSteps > col(attackTimes, 1)) {
        ageSteps = 0;
        const int coins = static_cast<int>(col(demageArray, 1));
        for (int i = 0; i < coins; ++i) GameEngine::createMonet(x, y);
        GameEngine::setEffectsElectric(x, -10, x, y + firePoint.y);
        GameEngine::createHpOut(x, y + firePoint.y, std::to_string(static_cast<int>(std::floor(col(demageArray, 1) * 10))),
                                "MonetAnimation", {255, 213, 0});
    }
    // Counts waitSteps, not ageSteps: these grow in doStayTimer and are cleared by goStay when a
    // new wait begins, so a goblin called away from its post starts its count again.
    if (type == UnitType::HOARD_GOBLIN && waitSteps > col(attackTimes, 1)) {
        waitSteps = 0;
        EffectsEngine::createEffect(x + firePoint.x, y + firePoint.y, "MonetAnimation");
        const int coins = static_cast<int>(col(demageArray, 1));
        for (int i = 0; i < coins; ++i) GameEngine::createMonet(x, y);
        GameEngine::createHpOut(x, y + firePoint.y, std::to_string(static_cast<int>(std::floor(col(demageArray, 1) * 10))),
                                "MonetAnimation", {255, 213, 0});
    }
    // A free troll eats much earlier than a bot: with maxHp 1000 it starts below 990, not 800. If
    // nothing can be eaten, the normal command step follows.
    if (((type == UnitType::GHOUL && hp < 0.5 * maxHp) || (type == UnitType::CAVE_TROLL && hp < 0.99 * maxHp)) &&
        findFriendToEat())
        return;
    // The lake monster never reaches the command table; seizing prey near its firePoint is its
    // whole step.
    if (type == UnitType::LAKE_HORROR) {
        findSprutEat();
        return;
    }

    kFreeSteps[currentCommand](*this, self);
}

void GameUnit::doTimers() {
    ++ageSteps;
    // A callTime of 0 means no time limit. With 300, the unit dies when ageSteps reaches 301.
    if (callTime > 0 && ageSteps > callTime) {
        death(0, 0);
        return;
    }
    if (isHero && ageSteps % 30 == 0) {
        const auto& skins = UnitTypes::HERO_SKINS;
        if (type == skins[3] && hooks.pasivTimer && magicPower(MagicId::ROCKFALL) > 0)
            hooks.pasivTimer(shared_from_this(), MagicId::ROCKFALL, magicPower(MagicId::ROCKFALL));
        if (type == skins[5] && hooks.pasivTimer && magicPower(MagicId::MANA_WELL) > 0)
            hooks.pasivTimer(shared_from_this(), MagicId::MANA_WELL, magicPower(MagicId::MANA_WELL));
    }
    // Walked by index: a comeback may add entries.
    for (size_t i = 0; i < friendRespawns.size(); ++i) {
        auto& e = friendRespawns[i];
        // Finished entries stay in the list with a count of 0 and are passed over here.
        if (e.i <= 0) continue;
        --e.i;
        // The child returns when the count reaches 1, not 0, so a delay of 5 takes four steps.
        if (e.i == 1) {
            // Type and effect are copied and the entry is closed before the call, because entries
            // added during it may move the list's storage and leave e dangling.
            const int t = e.type;
            const std::string fx = e.effect;
            e.i = 0;
            createSomeFriends(t, 0, true, fx);
        }
    }
    // Advances the attack cycle before the effects below, so a frozen unit's cycle keeps running
    // too.
    doAttack();
    if (isFreeze) {
        stunTimer -= 1;
        if (stunTimer <= 0) setUnStun();  // also ends a stun of fractional length
    }
    if (isSlowed && --slowTimer <= 0) setUnSlow();
    if (isInvisible && --invisTimer <= 0) {
        isInvisible = false;
        fadeGuyTo(1);
    }
    if (isSelfSpell && --selfSpellTimer <= 0) {
        spellSpell(selfSpellPeriod);
        spellMagicSpell();
    }
    if (isDead) return;
    // The timer spaces the hits and poisonTicks counts them: a period of 30 with 3 ticks deals
    // damage every 30 steps and ends after the third hit. Fire below works the same way.
    if (isPoisoned && --poisonTimer <= 0) {
        haveDemage(poisonDemage, ARMOR_ALL, DEMAGE_SUB_TYPE_POISON);
        poisonTimer = poisonPeriod;
        if (--poisonTicks <= 0) setUnPoison();
    }
    // A unit killed by the poison must not take fire damage as well.
    if (isDead) return;
    if (isFire && --fireTimer <= 0) {
        haveDemage(fireDemage, ARMOR_ALL, DEMAGE_SUB_TYPE_FIRE);
        fireTimer = firePeriod;
        if (--fireTicks <= 0) setUnFire();
    }
}

void GameUnit::doAttack() {
    if (!isAttacking) return;
    // A larger freezeConst stretches the cycle: at 2 the clock gains 0.5 a step, so a cycle of 60
    // ends after 121 steps. The lower bound prevents division by zero.
    attackClock += 1 / std::max(freezeConst, 1e-9);
    attackTimer = Utils::toInt(attackClock);
    // Each attack kind has its own cycle length, one column further on: kind 1 reads column 2.
    // Clearing isAttacking lets doSome run the unit's command again.
    if (attackClock > col(attackTimes, attackKind + 1)) {
        isAttacking = false;
        attackClock = 0;
        attackTimer = 0;
    }
}

// The hit lands on its own frame, whatever the sprite's time scale: frames
// are reported one by one, so counting them is the same at either speed.
void GameUnit::eventSprite(const plat::SpriteEvent& event) {
    if (isCanDelete || !guySprite || currentAnim <= 3) return;
    const int frames = guySprite->numFrames();
    // On a loop event the sprite may already be back at its start, so the event is counted as the
    // last frame.
    const int frame = event.phase == plat::SpritePhase::Loop ? frames : guySprite->frame();
    if (frame >= frames) {
        guySprite->setFrame(1);
        guySprite->pause();
        if (attackListener) guySprite->removeSpriteListener(attackListener);
        attackListener = 0;
    }
    // Clamped so that short animations still hit: with timeToAttack 20 and 12 frames, the blow
    // lands on frame 12. hitDone allows one hit per animation, and keep holds the unit alive if
    // that hit deletes it.
    if (!hitDone && frame >= std::min(timeToAttack, frames)) {
        hitDone = true;
        auto keep = shared_from_this();
        timeToDoAttck();
    }
}

// Target and kind are set first because tryToAttack works from them. The command is written last,
// so a bot does not simply walk on after the cast.
void GameUnit::castOnSelf() {
    currentTarget = weak_from_this();
    attackKind = 3;
    tryToAttack();
    isInMeleBattle = true;
    currentCommand = COMMAND_ATTACK;
}

void GameUnit::run() {
    if (currentCommand == COMMAND_ATTACK3 || isCanDelete) return;
    const double n = static_cast<double>(pointToGo.size());
    if (type == UnitType::BROODMOTHER) {
        const double period = col(demageArray, 1);
        // With a period of 100 this is true at ageSteps 100, 200 and so on; the first test keeps
        // out 0, which is also a multiple. The unit then moves on to the next whole road point,
        // 7.4 becoming 8.
        if (period > 0 && ageSteps > period / 2 && std::fmod(ageSteps, period) == 0) {
            currentTarget = weak_from_this();
            tryToAttack();
            currentPoint = std::floor(currentPoint) + 1;
            currentCommand = COMMAND_ATTACK;
        }
    }
    double t = static_cast<double>(col(attackTimes, 1));
    if ((type == UnitType::THE_MIREWIGHT || type == UnitType::SANDWORM_TYRANT || type == UnitType::FROST_TYRANT ||
         type == UnitType::THE_PALE_QUEEN || type == UnitType::THE_PALE_KING) &&
        hp > 0 && maxHp > 0) {
        // Hurt bosses cast sooner: with 600 in the column, half health gives 300. A quarter would
        // give 150 but is raised to 240, and the result never exceeds the column itself.
        t = std::floor(col(attackTimes, 1) / (maxHp / hp));
        t = std::min(std::max(t, 240.0), static_cast<double>(col(attackTimes, 1)));
    }
    auto self = shared_from_this();  // the walk off the road below may delete the unit
    if (UnitTypes::has(UnitTypes::castUnitsArray, type) && ageSteps > t) {
        ageSteps = 0;
        castOnSelf();
    }
    if (type == UnitType::SWAMP_SHAMAN && ageSteps > col(attackTimes, 1) &&
        GameEngine::isNeedHeel(x, y, col(attackDistanceArray, 2), team)) {
        ageSteps = -90;
        castOnSelf();
    }
    currentPoint += speed / freezeConst;
    if (isFeared) currentPoint = std::max(currentPoint, 1.0);  // never off the start of the road
    // findTargets sorts bots by this value, so it must be kept up to date with currentPoint.
    pointsLeft = n - std::floor(currentPoint);
    // The road ends two points early: with 100 points, the bot passes at 98. A coinsCount of 0
    // adds no money but is still reported as 1.
    if (currentPoint >= n - 2) {
        if (coinsCount > 0) GameEngine::addMoney(coinsCount * 10);
        GameEngine::eventMonsterPass(std::max(coinsCount, 1));
        deleteIt();
        return;
    }
    if (isFeared && currentPoint < 2) eventFearEnds();
    const size_t i = static_cast<size_t>(std::floor(currentPoint));  // 1-based road point
    // The step needs both point i and the one after it, so anything outside the road's segments
    // leaves the unit where it is.
    if (i < 1 || i >= pointToGo.size()) return;
    const UnitPoint& a = pointToGo[i - 1];
    const UnitPoint& b = pointToGo[i];
    if (turnsFreely) {
        if (b.x < a.x) leftOrRight = -1;
        else if (b.x > a.x) leftOrRight = 1;
    }
    rotateUnit(speed < 0 ? -1 : 1);
    // Fraction of the way from a to b: at currentPoint 7.25, a is pointToGo[6], b is pointToGo[7]
    // and f is 0.25. randomPoint then shifts the unit off the exact line.
    const double f = currentPoint - static_cast<double>(i);
    x = S * a.x + (S * b.x - S * a.x) * f + randomPoint.x;
    y = S * a.y + (S * b.y - S * a.y) * f + randomPoint.y;
    GameEngine::unitMoved(*this);
    if (mcGuyContainer) {
        mcGuyContainer->x = x;
        mcGuyContainer->y = y;
    }
    if (GameData::get().CurrentLevel == 23 && std::floor(currentPoint) > n - 48 && y < 250 * S && !isFlying &&
        hooks.gateForLevel) {
        auto gate = hooks.gateForLevel();
        if (alive(gate)) {
            attackKind = 1;
            currentTarget = gate;
            gate->loadSkin(ANIM_STAY);
            gate->loadSkin(ANIM_ATTACK1);
            loadSkin(ANIM_ATTACK1);
            tryToAttack();
            // Under this command run() returns at once, so the bot stays at the gate and botFight
            // repeats the attack.
            currentCommand = COMMAND_ATTACK3;
        }
    }
}

// Foretells where the unit will be after the given steps, without moving it. A bot at 10.5 with
// speed 0.5 and freezeConst 1 is expected at road point 20 after 20 steps.
UnitPoint GameUnit::getNextPosition(int steps) const {
    const int n = std::max(steps, 0);
    if (isBot && !pointToGo.empty()) {
        const int count = static_cast<int>(pointToGo.size());
        int k = static_cast<int>(std::floor(currentPoint + speed / freezeConst * n));
        if (k >= count - 1) k = count - 1;
        if (k < 2) k = 2;
        // Guards very short roads: with a single point, the limits above yield 2, and this brings
        // it back to 1.
        k = std::clamp(k, 1, count);
        const UnitPoint& p = pointToGo[static_cast<size_t>(k - 1)];
        return {S * p.x + randomPoint.x, S * p.y + randomPoint.y};
    }
    if (!isBot && currentAnim == ANIM_RUN && !isFreeze && !isSleep) {
        const double len = speed / freezeConst * n;
        // Heading 0 points up the screen while angle 0 points right, hence the turn by 90 degrees;
        // doMoveTo uses the same rule.
        const double rad = (heading - 90) * M_PI / 180;
        return {x + std::cos(rad) * len, y + std::sin(rad) * len};
    }
    return {x, y};
}

void GameUnit::castMagic(double toX, double toY, int slot) {
    if (isDead) return;
    // Ends any melee first, so an opponent paired with this unit is released and not left waiting
    // through the cast.
    freeForAttack();
    lastTarget.reset();
    isAttacking = false;
    if (toX != 0) {
        leftOrRight = toX < x ? -1 : 1;
        rotateUnit();
    }
    (void)toY;
    // Kind and animation both shift by slot and must stay in step. doAttack then times the cast by
    // the kind: slot 1 gives kind 3 and column 4 of attackTimes.
    attackKind = 2 + slot;
    currentAnim = ANIM_ATTACK_REPEAT;
    loadSkin(ANIM_ATTACK2 + slot);
    isAttacking = true;
    attackTimer = 0;
    attackClock = 0;
}

// Unlike freeForAttack, this neither releases the opponent nor looks up the nearest road point.
void GameUnit::freeBot() {
    currentTarget.reset();
    isInMeleBattle = false;
    if (isBot) {
        lastTarget.reset();
        currentCommand = COMMAND_RUN;
        loadSkin(ANIM_RUN);
    } else {
        goStay();
    }
}

// Invisibility, fear and the self spell are not touched here.
void GameUnit::setUnAll() {
    setUnFire();
    setUnPoison();
    setUnSlow();
    setUnStun();
    setUnSleep();
}
