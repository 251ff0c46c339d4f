// Burning, poison, slow, stun, hypnosis, sleep, fear, invisibility, the
// auras and the self-spells, with the icons that show them.
#include <algorithm>
#include <cmath>
#include <utility>

#include "combat/GameUnitInternal.h"
#include "core/SoundManager.h"
#include "platform/Runtime.h"

using namespace unit_detail;

// The icon is a child of the unit's group and so moves with it. It is also kept in effects, where
// removeEffect later finds it by sheet name, so the same string must be used for both.
EffectSpritePtr GameUnit::addEffect(double ex, double ey, const std::string& sheet, bool toBack) {
    if (isCanDelete || !mcGuyContainer) return nullptr;
    auto fx = EffectsEngine::createAnimation(ex, ey, sheet, mcGuyContainer);
    if (!fx) return nullptr;
    if (toBack) fx->toBack();
    effects.push_back(fx);
    return fx;
}

void GameUnit::removeEffect(const std::string& sheet) {
    // Searches from the newest and removes one match only; two icons of the same sheet need two
    // calls. A miss is logged, which is why callers check their state flag first.
    for (size_t i = effects.size(); i-- > 0;) {
        if (effects[i] && effects[i]->type == sheet) {
            EffectsEngine::removeAnimation(effects[i]);
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    plat::log("ERR: NO MAN EFFECT " + sheet);
}

void GameUnit::setAnimationSpeed(double factor) {
    // Factors multiply, so a change is undone by its inverse: 1/2 for a slow of 2, then 2 to
    // restore it.
    if (guySprite) guySprite->timeScale *= factor;
}

namespace {

// A slow factor as whole ticks per whole frames, so that a slowed sprite
// falls behind by exactly its factor: exact for any factor of up to three
// decimals, which covers every slow in play (2 and 3).
std::pair<int, int> framesPerTicks(double factor) {
    // Looks for the fewest frames that take a whole number of ticks: a factor of 2 gives 1 frame
    // per 2 ticks, 1.5 gives 2 frames per 3. The tolerance grows with the frame count, as the
    // rounding error does.
    for (int frames = 1; frames <= 1000; ++frames) {
        const double ticks = factor * frames;
        if (std::abs(ticks - std::round(ticks)) < 1e-9 * frames)
            return {frames, std::max(1, static_cast<int>(std::lround(ticks)))};
    }
    // Factors that never come out whole are rounded to thousandths, and ticks never drop below 1.
    return {1000, std::max(1, static_cast<int>(std::lround(factor * 1000)))};
}

}  // namespace

// Reads freezeConst, so that must be set first. With 1 it yields one frame per tick, the normal
// pace.
void GameUnit::paceSprite() {
    if (!guySprite) return;
    // The time scale paces a sprite on the display clock; on the battle's
    // step clock only whole ticks count.
    const auto [frames, ticks] = framesPerTicks(freezeConst);
    guySprite->setStepPace(frames, ticks);
}

void GameUnit::spellSpell(int period) {
    isSelfSpell = true;
    // The countdown starts at a full period, not at zero.
    selfSpellTimer = selfSpellPeriod = period;
}

void GameUnit::spellMagicSpell() {
    // Column 4 is counted in units of 30 steps: a value of 2 hides a SHADE for 60.
    if (type == UnitType::SHADE) invis(static_cast<int>(30 * col(demageArray, 4)));
    if (type == UnitType::BOG_TROLL) addHp(col(demageArray, 3), true);
}

void GameUnit::invis(int steps) {
    if (isDead) return;
    isInvisible = true;
    invisTimer = steps;
    fadeGuyTo(0.2);
    freeForAttack();
}

// Fades the whole group, so the HP counter and the effect icons grow faint along with the sprite.
void GameUnit::fadeGuyTo(double alpha) {
    if (!mcGuyContainer) return;
    plat::Tween t;
    t.time = 1000;
    t.alpha = alpha;
    plat::transitionTo(mcGuyContainer, t);
}

// Turns the auras on or off by whether a unit of the giving type is near. The drummer is looked
// for only when no priest was found; otherwise its negative answer would clear the anger the
// priest had just given.
void GameUnit::testSpike() {
    if (type != UnitType::THORNWARDEN)
        setSpike(GameEngine::testDistToUnitType(x, y, SPIKE_DIST, team, UnitType::THORNWARDEN));
    if (type != UnitType::WAR_PRIEST) {
        if (GameEngine::testDistToUnitType(x, y, ENGRY_DIST, team, UnitType::WAR_PRIEST)) setAngry(true);
        else if (type != UnitType::WAR_DRUMMER)
            setAngry(GameEngine::testDistToUnitType(x, y, ENGRY_DIST, team, UnitType::WAR_DRUMMER));
    }
}

void GameUnit::setSpike(bool on) {
    // Acting only on a change keeps one icon per aura, however often the test is repeated.
    if (on == isSpike) return;
    isSpike = on;
    if (on) addEffect(0, 0, AURA_STAR, true);
    else removeEffect(AURA_STAR);
}

void GameUnit::setAngry(bool on) {
    if (on == isAngry) return;
    isAngry = on;
    if (on) addEffect(0, 0, AURA_RED, true);
    else removeEffect(AURA_RED);
}

void GameUnit::setFire(double demage, int interval, int ticks) {
    if (isDead || type == UnitType::BERSERKER || type == UnitType::MIRE_HEART) return;
    // The stronger damage wins while the timing restarts: a fire of 3 on top of one of 5 keeps 5
    // but gets the new interval and ticks.
    fireDemage = std::max(fireDemage, demage);
    firePeriod = fireTimer = interval;
    fireTicks = ticks;
    if (!isFire) {
        addEffect(0, 0, MAN_FIRE_ANIMATION);
        isFire = true;
    }
}

void GameUnit::setUnFire() {
    if (!isFire) return;
    fireTimer = 0;
    isFire = false;
    removeEffect(MAN_FIRE_ANIMATION);
}

void GameUnit::setPoison(double demage, int steps, int interval) {
    if (isDead || UnitTypes::has(UnitTypes::poisonImmuneUnitsArray, type)) return;
    poisonDemage = std::max(poisonDemage, demage);
    poisonPeriod = poisonTimer = steps;
    poisonTicks = interval;
    // Icon, sound and opening effect belong to the first dose; a further one only renews the
    // numbers above.
    if (!isPoisoned) {
        addEffect(hartPoint.x, hartPoint.y + 10, MAN_POISON_ANIMATION);
        isPoisoned = true;
        SoundManager::playSound("sndPoison");
        if (mcGuyContainer)
            EffectsEngine::createEffect(hartPoint.x, hartPoint.y, "manEffects/StartPoisonEffect", {}, {}, {}, mcGuyContainer);
    }
}

void GameUnit::setUnPoison() {
    if (!isPoisoned) return;
    poisonTimer = 0;
    // Cleared because setPoison keeps the larger value: a later poison of 2 would otherwise still
    // hurt like an old one of 5.
    poisonDemage = 0;
    isPoisoned = false;
    removeEffect(MAN_POISON_ANIMATION);
}

void GameUnit::slaw(double factor, int steps) {
    if (isDead || type == UnitType::SPELLBREAKER) return;
    // A second slow can only lengthen the first: 20 steps on top of 30 left keeps 30. Its factor
    // is ignored, since applying it would multiply the time scale again and setUnSlow undoes just
    // one factor.
    slowTimer = std::max(slowTimer, steps);
    if (isSlowed) return;
    // The factor is divided by below, so zero or a negative one becomes 1, no slowing.
    freezeConst = factor > 0 ? factor : 1;
    setAnimationSpeed(1 / freezeConst);
    paceSprite();
    addEffect(0, 0, MAN_SLOW_ANIMATION);
    isSlowed = true;
    if (mcGuyContainer)
        EffectsEngine::createEffect(hartPoint.x, hartPoint.y, "manEffects/MageSlowBang", {}, {}, {}, mcGuyContainer);
}

void GameUnit::setUnSlow() {
    if (!isSlowed) return;
    isSlowed = false;
    removeEffect(MAN_SLOW_ANIMATION);
    slowTimer = 0;
    // The old factor is saved to undo the time scale, while freezeConst must be back at 1 before
    // paceSprite reads it.
    const double factor = freezeConst;
    freezeConst = 1;
    setAnimationSpeed(factor);
    paceSprite();
}

void GameUnit::stun(int steps, bool, int stunKind) {
    if (isDead || UnitTypes::has(IMBA_UNITS_ARRAY, type) || isFlying || type == UnitType::EMBER_DRAKE ||
        type == UnitType::GORGER || type == UnitType::SPELLBREAKER)
        return;
    if (guySprite) {
        guySprite->pause();
        guySprite->isPaused = true;
    }
    // The longer stun wins, and a request for 0 steps still lasts 1. If the unit is already
    // frozen, the icon of the first stun stays.
    stunTimer = std::max(stunTimer, static_cast<double>(std::max(steps, 1)));
    if (isFreeze) return;
    isFreeze = true;
    if (stunKind == 2) {
        addEffect(0, 0, MAN_ICE_ANIMATION);
        SoundManager::playSound("sndIceStun");
    } else if (stunKind == 3) {
        addEffect(0, 0, MAN_STUN_TREE_ANIMATION);
    } else if (stunKind == 4) {
        addEffect(hartPoint.x, hartPoint.y, MAN_STUN_ELECTRIC_ANIMATION);
    } else {
        addEffect(hartPoint.x, hartPoint.y - radius - 5, MAN_STUN_ANIMATION);
    }
}

void GameUnit::setUnStun() {
    if (!isFreeze) return;
    stunTimer = 0;
    if (guySprite) {
        guySprite->play();
        guySprite->isPaused = false;
    }
    isFreeze = false;
    // The kind of stun isn't stored, so each of the four icons is tried. The check beforehand
    // avoids removeEffect's error entry for those not attached.
    for (const std::string* s : {&MAN_ICE_ANIMATION, &MAN_STUN_TREE_ANIMATION, &MAN_STUN_ELECTRIC_ANIMATION,
                                 &MAN_STUN_ANIMATION}) {
        const bool attached = std::any_of(effects.begin(), effects.end(),
                                          [s](const EffectSpritePtr& e) { return e && e->type == *s; });
        if (attached) removeEffect(*s);
    }
}

namespace {
// The one icon of hypnosis and fear: shown while either holds.
void syncHypnosIcon(GameUnit& u, bool wasShown) {
    // wasShown has to be read before the caller changes a flag. When fear ends under hypnosis both
    // values are true and the icon stays.
    const bool want = u.isHypnosed || u.isFeared;
    if (want && !wasShown) u.addEffect(u.hartPoint.x, u.hartPoint.y - u.radius - 5, GameUnit::HYPNOS);
    if (!want && wasShown) u.removeEffect(GameUnit::HYPNOS);
}
// The speed without hypnosis and fear, read back from the current speed so
// that changes other code made meanwhile (magics) are kept.
void captureBase(GameUnit& u) {
    // Must run while the flags still match the speed: with both states on, a speed of -2 gives
    // abs(-2) / 0.5 = 4. Called after a flag change, it would store a wrong base.
    u.baseSpeed = std::abs(u.speed) / (u.isHypnosed ? 0.5 : 1);
}
// Speed from the base: halved under hypnosis, turned round by fear.
void syncSpeed(GameUnit& u) {
    u.speed = u.baseSpeed * (u.isHypnosed ? 0.5 : 1) * (u.isFeared ? -1 : 1);
}
}  // namespace

// Returns true only when hypnosis begins. A unit already under it gets a fresh timer and keeps its
// present team, and a dead one is refused.
bool GameUnit::setHypnosis(int steps, int newTeam) {
    GameUnitWeak self = weak_from_this();
    auto end = [self] {
        if (auto u = self.lock()) u->eventHypEnd();
    };
    if (isHypnosed) {
        // The old timer must go, or it would end the renewed hypnosis too early.
        GameTimersManager::removeTimer(hypnosisTimer);
        hypnosisTimer = GameTimersManager::addTimer(steps, end);
        return false;
    }
    if (isDead) return false;
    const bool shown = isHypnosed || isFeared;
    captureBase(*this);
    hypnosisTimer = GameTimersManager::addTimer(steps, end);
    isHypnosed = true;
    syncHypnosIcon(*this, shown);
    // The real team is saved before it is replaced, so that setUnHypnosed can give it back.
    trueTeam = team;
    team = newTeam;
    speedBeforeHypnosis = speed;
    syncSpeed(*this);
    // The target was chosen for the old team, so it is dropped with the change of side.
    freeFromTarget();
    return true;
}

void GameUnit::eventHypEnd() {
    if (isHypnosed) setUnHypnosed();
}

void GameUnit::setUnHypnosed() {
    if (!isHypnosed) return;
    GameTimersManager::removeTimer(hypnosisTimer);
    hypnosisTimer.reset();
    // The base is read while isHypnosed is still true, so the halving is taken out: a speed of 2
    // gives back 4.
    captureBase(*this);
    isHypnosed = false;
    if (!isCanDelete) syncHypnosIcon(*this, true);
    team = trueTeam;
    syncSpeed(*this);
    // A unit about to be deleted gets its team and speed back but is not sent looking for work.
    if (isCanDelete) return;
    freeForAttack();
    lastTarget.reset();
    currentTarget.reset();
}

void GameUnit::setSleep(int steps) {
    if (isDead) return;
    GameUnitWeak self = weak_from_this();
    auto end = [self] {
        if (auto u = self.lock()) u->eventSleepEnd();
    };
    if (isSleep) {
        // Sleeping again only restarts the clock; a second icon would be left behind on waking.
        GameTimersManager::removeTimer(sleepTimer);
        sleepTimer = GameTimersManager::addTimer(steps, end);
        return;
    }
    if (guySprite) guySprite->pause();
    sleepTimer = GameTimersManager::addTimer(steps, end);
    freeFromTarget();
    isSleep = true;
    addEffect(hartPoint.x, hartPoint.y - radius - 5, SLEEP_ANIMATION);
}

void GameUnit::eventSleepEnd() { setUnSleep(); }

void GameUnit::setUnSleep() {
    if (isSleep) {
        GameTimersManager::removeTimer(sleepTimer);
        sleepTimer.reset();
        if (!isCanDelete) {
            removeEffect(SLEEP_ANIMATION);
            // A stun may outlast the sleep, so a frozen unit's sprite stays paused until
            // setUnStun.
            if (guySprite && !isFreeze) guySprite->play();
            if (!isBot && !isDead) goStay();
        }
    }
    isSleep = false;
}

// A unit that stands still or already moves backwards can't be frightened. The isFeared check also
// keeps the armor loss to a single 5, which eventFearEnds returns.
void GameUnit::setFear(int steps) {
    if (isDead || isFeared || speed <= 0) return;
    const bool shown = isHypnosed || isFeared;
    captureBase(*this);
    isFeared = true;
    syncSpeed(*this);
    armor -= 5;
    GameUnitWeak self = weak_from_this();
    fearTimer = GameTimersManager::addTimer(steps, [self] {
        if (auto u = self.lock()) u->eventFearEnds();
    });
    syncHypnosIcon(*this, shown);
}

void GameUnit::eventFearEnds() {
    if (!isFeared) return;
    // Dropping the timer matters when the end is called directly, so that it can't fire later and
    // cut short a new fear.
    GameTimersManager::removeTimer(fearTimer);
    fearTimer.reset();
    // The base is taken before the flag falls; syncSpeed then turns the unit forward again, still
    // at half speed if hypnosis holds.
    captureBase(*this);
    isFeared = false;
    syncSpeed(*this);
    armor += 5;
    if (!isCanDelete) syncHypnosIcon(*this, true);
}
