// One game step of a unit: its counters, the command machine of bots and
// free units, the road step, and the attack cycle from animation start to
// hit frame to cooldown.
#include <algorithm>
#include <cmath>

#include "combat/GameUnitInternal.h"
#include "core/MagicIds.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

using namespace unit_detail;

void GameUnit::doSome() {
    if (isDead || isCanDelete || paused()) return;
    auto self = shared_from_this();  // the step may delete the unit
    if (!isBot) doRegenTimer();
    doTimers();
    isDemaged = false;
    if (isDead || isCanDelete || isFreeze || isSleep) return;
    testSpike();
    if (isAttacking) return;
    loadSkin(wantedAnim);
    if (type == UnitType::OLD_GATE) return;

    if (isBot) {
        switch (currentCommand) {
            case COMMAND_RUN:
                if (isHaveSecondAttack) {
                    findTargets(col(attackDistanceArray, 2));
                    if (isTargetInRange) currentCommand = COMMAND_ATTACK2;
                }
                if ((type == UnitType::GHOUL && hp < 0.5 * maxHp) ||
                    (type == UnitType::CAVE_TROLL && hp < 0.8 * maxHp)) {
                    if (!findFriendToEat()) run();
                } else {
                    run();
                }
                break;
            case COMMAND_WAIT:
                ++waitSteps;
                break;
            case COMMAND_ATTACK2: {
                findTargets(col(attackDistanceArray, 2));
                if (!isTargetInRange) {
                    currentCommand = COMMAND_RUN;
                    loadSkin(ANIM_RUN);
                    break;
                }
                bool cast = false;
                if (type == UnitType::BONE_CALLER) cast = ageSteps > col(attackTimes, 1);
                if (type == UnitType::SWAMP_SHAMAN)
                    cast = ageSteps > col(attackTimes, 1) && GameEngine::isNeedHeel(x, y, col(attackDistanceArray, 2), team);
                if (cast) {
                    ageSteps = -90;
                    castOnSelf();
                } else {
                    attackKind = 2;
                    tryToAttack();
                }
                break;
            }
            case COMMAND_ATTACK:
            case COMMAND_ATTACK3:
                attackKind = 1;
                tryToAttack();
                break;
            default:
                break;
        }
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
    if (type == UnitType::HOARD_GOBLIN && waitSteps > col(attackTimes, 1)) {
        waitSteps = 0;
        EffectsEngine::createEffect(x + firePoint.x, y + firePoint.y, "MonetAnimation");
        const int coins = static_cast<int>(col(demageArray, 1));
        for (int i = 0; i < coins; ++i) GameEngine::createMonet(x, y);
        GameEngine::createHpOut(x, y + firePoint.y, std::to_string(static_cast<int>(std::floor(col(demageArray, 1) * 10))),
                                "MonetAnimation", {255, 213, 0});
    }
    if (((type == UnitType::GHOUL && hp < 0.5 * maxHp) || (type == UnitType::CAVE_TROLL && hp < 0.99 * maxHp)) &&
        findFriendToEat())
        return;
    if (type == UnitType::LAKE_HORROR) {
        findSprutEat();
        return;
    }

    const double R2 = col(attackDistanceArray, 2), R3 = col(attackDistanceArray, 3);
    auto slotOf = [](const GameUnitPtr& t) {
        return UnitPoint{t->x + col(t->attackDistanceArray, 4) * t->leftOrRight, t->y};
    };
    switch (currentCommand) {
        case COMMAND_WAIT:
        case COMMAND_RUN_AND_ATTACK: {
            if (currentCommand == COMMAND_WAIT) {
                pointToMove = pointToStay;
                if (doStayTimer()) return;
                heelAround();
                if (currentCommand == COMMAND_ATTACK3) return;
            }
            findTargetForMele();
            auto t = currentTarget.lock();
            if (isTargetInRange && t) {
                const double d = dist2(x, y, t->x, t->y);
                if (d > R2 * R2) {
                    const UnitPoint p = slotOf(t);
                    doMoveTo(p.x, p.y);
                } else if (d > R3 * R3 && d < R2 * R2) {
                    if (isHaveSecondAttack) {
                        currentCommand = COMMAND_ATTACK2;
                        attackKind = 2;
                        tryToAttack();
                    } else {
                        const UnitPoint p = slotOf(t);
                        doMoveTo(p.x, p.y);
                    }
                } else if (d < R3 * R3 && !isOnMeleAttackRange() && speed > 0) {
                    if (t->isFlying) {
                        currentCommand = COMMAND_ATTACK2;
                        attackKind = 2;
                        tryToAttack();
                    } else if (team == TEAM_SCENARIO && !t->isInMeleBattle && !t->isHaveSecondAttack) {
                        // holds its place
                    } else if (isHaveSecondAttack && team != TEAM_SCENARIO && t->isHaveSecondAttack) {
                        currentCommand = COMMAND_ATTACK2;
                        attackKind = 2;
                        tryToAttack();
                    } else if (isHaveSecondAttack && team != TEAM_SCENARIO && !t->isBot) {
                        // a shooter does not walk up to a free unit
                    } else {
                        const double off = col(t->attackDistanceArray, 4);
                        doMoveTo(t->x >= x ? t->x - off : t->x + off, t->y);
                    }
                    if (t->isBot) {
                        if (!t->isInMeleBattle && t->currentTarget.lock() != self && !t->isFlying && !isInMeleBattle) {
                            t->waitForAttack(self);
                            isInMeleBattle = true;
                        }
                    } else {
                        t->currentTarget = self;
                        isInMeleBattle = true;
                    }
                } else if (isOnMeleAttackRange()) {
                    currentCommand = COMMAND_ATTACK;
                    attackKind = 1;
                    if (turnsFreely) leftOrRight = -t->leftOrRight;
                    rotateUnit();
                    auto tt = t->currentTarget.lock();
                    if ((!t->isInMeleBattle && tt != self) || tt == self) {
                        isInMeleBattle = true;
                        t->attackMe(self);
                    }
                    tryToAttack();
                }
            } else if (dist2(x, y, pointToMove.x, pointToMove.y) > 16) {
                doMoveTo(pointToMove.x, pointToMove.y);
            } else {
                goStay();
            }
            break;
        }
        case COMMAND_RUN:
            if (dist2(x, y, pointToMove.x, pointToMove.y) > 16) doMoveTo(pointToMove.x, pointToMove.y);
            else goStay();
            break;
        case COMMAND_ATTACK2: {
            findTargetForMele();
            auto t = currentTarget.lock();
            if (isTargetInRange && t && dist2(x, y, t->x, t->y) < R2 * R2) {
                if (t->isFlying || dist2(x, y, t->x, t->y) > R3 * R3) tryToAttack();
                else goStay();
            } else {
                goStay();
            }
            break;
        }
        case COMMAND_ATTACK: {
            auto t = currentTarget.lock();
            if (t && isTargetInRange && isOnMeleAttackRange()) tryToAttack();
            else goStay();
            t = currentTarget.lock();
            if (!t || t->isDead || !isInMeleBattle) goStay();
            break;
        }
        case COMMAND_ATTACK3: {
            findTargetForMele();
            auto t = currentTarget.lock();
            if (isTargetInRange && t && t != self && dist2(x, y, t->x, t->y) < R3 * R3)
                currentCommand = COMMAND_RUN_AND_ATTACK;
            else
                tryToHeel();
            break;
        }
        default:
            break;
    }
}

void GameUnit::doTimers() {
    ++ageSteps;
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
        if (e.i <= 0) continue;
        --e.i;
        if (e.i == 1) {
            const int t = e.type;
            const std::string fx = e.effect;
            e.i = 0;
            createSomeFriends(t, 0, true, fx);
        }
    }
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
    if (isPoisoned && --poisonTimer <= 0) {
        haveDemage(poisonDemage, ARMOR_ALL, DEMAGE_SUB_TYPE_POISON);
        poisonTimer = poisonPeriod;
        if (--poisonTicks <= 0) setUnPoison();
    }
    if (isDead) return;
    if (isFire && --fireTimer <= 0) {
        haveDemage(fireDemage, ARMOR_ALL, DEMAGE_SUB_TYPE_FIRE);
        fireTimer = firePeriod;
        if (--fireTicks <= 0) setUnFire();
    }
}

void GameUnit::doAttack() {
    if (!isAttacking) return;
    attackClock += 1 / std::max(freezeConst, 1e-9);
    attackTimer = Utils::toInt(attackClock);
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
    const int frame = event.phase == plat::SpritePhase::Loop ? frames : guySprite->frame();
    if (frame >= frames) {
        guySprite->setFrame(1);
        guySprite->pause();
        if (attackListener) guySprite->removeSpriteListener(attackListener);
        attackListener = 0;
    }
    if (!hitDone && frame >= std::min(timeToAttack, frames)) {
        hitDone = true;
        auto keep = shared_from_this();
        timeToDoAttck();
    }
}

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
    pointsLeft = n - std::floor(currentPoint);
    if (currentPoint >= n - 2) {
        if (coinsCount > 0) GameEngine::addMoney(coinsCount * 10);
        GameEngine::eventMonsterPass(std::max(coinsCount, 1));
        deleteIt();
        return;
    }
    if (isFeared && currentPoint < 2) eventFearEnds();
    const size_t i = static_cast<size_t>(std::floor(currentPoint));  // 1-based road point
    if (i < 1 || i >= pointToGo.size()) return;
    const UnitPoint& a = pointToGo[i - 1];
    const UnitPoint& b = pointToGo[i];
    if (turnsFreely) {
        if (b.x < a.x) leftOrRight = -1;
        else if (b.x > a.x) leftOrRight = 1;
    }
    rotateUnit(speed < 0 ? -1 : 1);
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
            currentCommand = COMMAND_ATTACK3;
        }
    }
}

UnitPoint GameUnit::getNextPosition(int steps) const {
    const int n = std::max(steps, 0);
    if (isBot && !pointToGo.empty()) {
        const int count = static_cast<int>(pointToGo.size());
        int k = static_cast<int>(std::floor(currentPoint + speed / freezeConst * n));
        if (k >= count - 1) k = count - 1;
        if (k < 2) k = 2;
        k = std::clamp(k, 1, count);
        const UnitPoint& p = pointToGo[static_cast<size_t>(k - 1)];
        return {S * p.x + randomPoint.x, S * p.y + randomPoint.y};
    }
    if (!isBot && currentAnim == ANIM_RUN && !isFreeze && !isSleep) {
        const double len = speed / freezeConst * n;
        const double rad = (heading - 90) * M_PI / 180;
        return {x + std::cos(rad) * len, y + std::sin(rad) * len};
    }
    return {x, y};
}

void GameUnit::castMagic(double toX, double toY, int slot) {
    if (isDead) return;
    freeForAttack();
    lastTarget.reset();
    isAttacking = false;
    if (toX != 0) {
        leftOrRight = toX < x ? -1 : 1;
        rotateUnit();
    }
    (void)toY;
    attackKind = 2 + slot;
    currentAnim = ANIM_ATTACK_REPEAT;
    loadSkin(ANIM_ATTACK2 + slot);
    isAttacking = true;
    attackTimer = 0;
    attackClock = 0;
}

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

void GameUnit::setUnAll() {
    setUnFire();
    setUnPoison();
    setUnSlow();
    setUnStun();
    setUnSleep();
}
