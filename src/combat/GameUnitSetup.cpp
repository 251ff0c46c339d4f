// The unit's set-up from its record, its sprite and animation switching,
// the start of an attack, the HP counter, the range picture and the tap.
#include <algorithm>
#include <cstring>
#include <cmath>

#include "battle/Cues.h"
#include "combat/GameUnitInternal.h"
#include "combat/Tower.h"
#include "core/MagicIds.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "platform/Runtime.h"
#include "widgets/HpCounter.h"

using namespace unit_detail;

namespace {
// The roads in use, by weak reference: an equal road given to a new unit
// is shared, and a road nobody walks any more goes.
std::vector<std::weak_ptr<const UnitPath>>& roadsInUse() {
    // Built on the first call, so the list is there whenever the first road is assigned. It holds
    // no road alive; the units' own shared pointers do that.
    static std::vector<std::weak_ptr<const UnitPath>> v;
    return v;
}

bool sameRoad(const UnitPath& a, const UnitPath& b) {
    // Bit for bit: a shared road must give each unit the very numbers its own would.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(UnitPoint)) == 0);
}
}  // namespace

// Units without a road share one empty path, so points_ is not null even before the first
// assignment.
UnitRoad::UnitRoad() {
    static const auto none = std::make_shared<const UnitPath>();
    points_ = none;
}

UnitRoad& UnitRoad::operator=(const UnitPath& path) {
    // The path may be the very vector this road already holds; then there is nothing to look up or
    // copy.
    if (&path == points_.get()) return *this;
    auto& roads = roadsInUse();
    // Dead entries are swept on each assignment, which keeps the search below short over a long
    // battle.
    std::erase_if(roads, [](const std::weak_ptr<const UnitPath>& w) { return w.expired(); });
    for (const auto& w : roads) {
        // The lock takes a strong reference before the comparison, so the road can't be freed
        // between being found and being stored.
        if (auto r = w.lock(); r && sameRoad(*r, path)) {
            points_ = std::move(r);
            return *this;
        }
    }
    auto made = std::make_shared<const UnitPath>(path);
    roads.push_back(made);
    points_ = std::move(made);
    return *this;
}

// The order matters: team and isBot must be set before loadTypeSettings, which picks the bonuses
// by them, and the settings must be in place before loadGuy, which uses hartPoint and may change
// the radius. hp is filled only once maxHp has its final value.
void GameUnit::initMan(int unitType, const UnitPath& path, double startPoint, int unitTeam, bool bot,
                       std::optional<UnitPoint> random) {
    team = unitTeam;
    trueTeam = unitTeam;
    isBot = bot;
    currentPoint = startPoint;
    type = unitType;
    // A caller's offset wins over the dice. Level 23 uses one roll for both axes, so its units
    // spread along a diagonal instead of over a square.
    if (random) {
        randomPoint = *random;
    } else if (GameData::get().CurrentLevel == 23) {
        const int r = rng().range(-20, 20);
        randomPoint = {static_cast<double>(r), static_cast<double>(r)};
    } else {
        randomPoint.x = rng().range(-20, 20);
        randomPoint.y = rng().range(-20, 20);
    }
    loadTypeSettings(unitType);
    pointToGo = path;
    if (!pointToGo.empty()) {
        // currentPoint counts from 1 and may have a fraction: 3.7 gives point 3, so index 2.
        // Starts below 1 use the first point and starts past the end use the last one.
        const size_t i = std::clamp<size_t>(static_cast<size_t>(std::max(1.0, std::floor(currentPoint))), 1,
                                            pointToGo.size()) - 1;
        // A bot's road is scaled by S here, while a free unit's path is used as it comes. The
        // random offset is added after scaling, so it is the same size for both.
        const double k = isBot ? S : 1;
        x = pointToGo[i].x * k + randomPoint.x;
        y = pointToGo[i].y * k + randomPoint.y;
        GameEngine::unitMoved(*this);
    }
    loadGuy();
    pointToMove = pointToStay = {x, y};
    hp = maxHp;
    // On a road of 10 points a start at 3.7 leaves 10 - 3 = 7.
    pointsLeft = static_cast<double>(pointToGo.size()) - std::floor(currentPoint);
    if (type == UnitType::BOG_TROLL) spellSpell(30);
    if (isBot) {
        // As an index from 0, the floored currentPoint already names the next point, so a start at
        // 3.7 compares index 3 with index 2. At the last point there is no next one and the facing
        // stays as it was.
        const size_t i = static_cast<size_t>(std::max(1.0, std::floor(currentPoint)));
        if (turnsFreely && i < pointToGo.size()) leftOrRight = pointToGo[i].x < pointToGo[i - 1].x ? -1 : 1;
        currentCommand = COMMAND_RUN;
        loadSkin(ANIM_RUN);
        run();
    } else {
        goStay();
        if (turnsFreely && type != UnitType::WALKING_ENT) leftOrRight = rng().uniform() < 0.5 ? 1 : -1;
    }
    // A REVENANT begins with attack kind 3 aimed at itself. This comes after run or goStay, so
    // that their animation doesn't get in the way of the attack's.
    if (type == UnitType::REVENANT) {
        currentTarget = weak_from_this();
        attackKind = 3;
        tryToAttack();
    }
    // Facing was only stored so far; this applies it to the container.
    rotateUnit();
}

// Copies the record into the unit, converts its distances by S, then applies the level, skill and
// magic bonuses on top. Only this unit's copies are changed, so the shared record stays as loaded.
void GameUnit::loadTypeSettings(int unitType) {
    const ManData& r = ManDataStore::get(unitType);
    attackTimes.clear();
    for (double v : r.attackTimeArray) attackTimes.push_back(Utils::toInt(v));
    // attackTimes is padded to at least 7 entries and keeps any extra ones, while the three arrays
    // below are made exactly 4 long, so columns 1 to 4 can be read and written.
    attackTimes.resize(std::max<size_t>(attackTimes.size(), 7), 0);
    demageArray = r.demageArray;
    randomDemageArray = r.randomDemageArray;
    attackDistanceArray = r.attackDistanceArray;
    demageArray.resize(4, 0);
    randomDemageArray.resize(4, 0);
    attackDistanceArray.resize(4, 0);
    isHaveSecondAttack = r.isHaveSecondAttack;
    armorType = r.armorType;
    armor = r.armor;
    isFlying = r.isFlying;
    speed = r.speed;
    maxHp = r.maxHp;
    coinsCount = r.coinsCount;
    timeToAttack = r.timeToAttack;
    Name = r.Name;
    // loadSkin picks one of six slots by attack animation, so a record with a single time gets it
    // repeated six times.
    if (r.timeToAttackArray) {
        timeToAttackArray = *r.timeToAttackArray;
        timeToAttack = timeToAttackArray.front();
    } else {
        timeToAttackArray.assign(6, timeToAttack);
    }
    hartPoint = {r.hartPoint.x * S, r.hartPoint.y * S};
    firePoint = {r.firePoint.x * S, r.firePoint.y * S};
    for (double& d : attackDistanceArray) d *= S;
    unitWidth = r.unitWidth * S;
    unitHeight = r.unitHeight * S;
    // A record that names a facing fixes it: turnsFreely goes false and the code that turns the
    // unit towards a target or its road leaves it alone.
    turnsFreely = !r.leftOrRight.has_value();
    if (r.leftOrRight) leftOrRight = *r.leftOrRight;

    auto& g = GameData::get();
    const bool free = !isBot;
    // Fixed and random damage grow by the same factor, so their proportion is kept. Columns count
    // from 1, and a column that doesn't exist is passed over.
    auto scaleCols = [this](std::initializer_list<int> cols, double f) {
        for (int c : cols) {
            setCol(demageArray, c, col(demageArray, c) * f);
            setCol(randomDemageArray, c, col(randomDemageArray, c) * f);
        }
    };
    // In game mode 3 these two have less health, rounded down: 1000 becomes 714.
    if ((unitType == UnitType::OGRE_CHIEFTAIN || unitType == UnitType::OGRE_WARLORD) && g.gameMode == 3)
        maxHp = std::floor(maxHp / 1.4);
    if (g.CurrentLevel > GameData::kSurvivalLevelBase && team != TEAM_PLAYER) {
        // Health grows in a straight line with the wave, not compounded: with SurvivalManHpUp at
        // 0.1, wave 5 turns 200 into 300. Types in bosesArray keep their own health.
        const auto& bosses = g.getSurvivalData().bosesArray;
        if (!UnitTypes::has(bosses, unitType))
            maxHp += maxHp * g.getSurvivalData().SurvivalManHpUp * GameEngine::current().currentWave;
    }
    // For the player's free units each level of skill 16 adds a tenth: level 2 gives 10 * 1.2 = 12
    // times the record's speed. Bots keep the record's speed.
    if (free && team == TEAM_PLAYER) speed *= 10 * (1 + 0.1 * skill(16));
    else if (free) speed *= 4;
    if (free && unitType >= UnitType::FOOTMAN && unitType <= UnitType::WARCHIEF) {
        // At level 3 of skill 9 column 2 is multiplied by 1.3, whereas skill 1 adds its level to
        // armor as a flat number.
        scaleCols({2}, 1 + 0.1 * skill(9));
        armor += skill(1);
        // Drill shortens the melee cooldown, never below the hit frame.
        const double cd = col(attackTimes, 2);
        // A cooldown of 45 at skill level 2 becomes floor(45 * 0.9) = 40. If timeToAttackArray[0]
        // is 42, the result is held at 43, so the hit still comes before the cooldown ends. That
        // array must be filled before this line.
        setCol(attackTimes, 2, Utils::toInt(std::max(std::floor(cd * (1 - 0.05 * skill(13))), timeToAttackArray[0] + 1.0)));
    }
    if (free && unitType >= UnitType::ARCHER && unitType <= UnitType::DEMOLISHER) {
        scaleCols({2, 3}, 1 + 0.1 * skill(2));
        // Each level takes a tenth off the base of 30, so level 2 gives 24.
        ARCHERS_FISS_DIST = 30 * (1 - 0.1 * skill(14));
        // Both distance columns get the same factor, so their ratio doesn't change with the skill.
        setCol(attackDistanceArray, 1, col(attackDistanceArray, 1) * (1 + 0.1 * skill(6)));
        setCol(attackDistanceArray, 2, col(attackDistanceArray, 2) * (1 + 0.1 * skill(6)));
    }
    if (free && unitType >= UnitType::APPRENTICE && unitType <= UnitType::GROVE_BEAST) {
        scaleCols({2, 3}, 1 + 0.1 * skill(11));
        setCol(attackDistanceArray, 1, col(attackDistanceArray, 1) * (1 + 0.1 * skill(3)));
        setCol(attackDistanceArray, 2, col(attackDistanceArray, 2) * (1 + 0.1 * skill(3)));
    }
    if (free) {
        // Both values are worked out from their constants, so loading the settings again doesn't
        // pile the bonus up.
        SPIKE_DEMAGE = SPIKE_DEMAGE_CONST + 0.05 * skill(15);
        ANGRY_DEMAGE = ANGRY_DEMAGE_CONST + 0.05 * skill(15);
    }
    if (free && UnitTypes::has(ANIMAL_PASIV_SPELL_UNITS_ARRAY, unitType)) {
        // The power is 0 when no magic hook is set. A power of 2 gives 1.2 times the damage in
        // column 2 and 2 more armor, on top of any bonus the unit's group received above.
        const int p = magicPower(MagicId::PACK_LEADER);
        if (p > 0) {
            scaleCols({2}, 1 + 0.1 * p);
            armor += p;
        }
    }
    if (Name.empty()) Name = "An evil enemy";
    // Taken last, so the base that hypnosis and fear work from includes every speed bonus.
    baseSpeed = speed;
}

// Puts the sprite and the HP counter into one group at the unit's position. Their coordinates are
// relative to that group, so moving or mirroring it carries them along.
void GameUnit::loadGuy() {
    ManDataStore::installAnimArrayProvider();
    auto layer = unitsLayer();
    mcGuyContainer = plat::newGroup(layer.get());
    mcGuyContainer->x = x;
    mcGuyContainer->y = y;
    // These types have a separate sheet for each animation and start on the first; the others keep
    // one sprite and switch sequences on it.
    if (UnitTypes::has(combinateUnitsArray, type)) {
        guySprite = EffectsEngine::createAnimation(0, 0, "units/unit" + std::to_string(type) + "Move1", mcGuyContainer);
    } else {
        guySprite = EffectsEngine::createUnitAnimation(0, 0, type, mcGuyContainer);
        if (guySprite) guySprite->setFrame(1);
    }
    // An enemy copy of a tower unit is told apart from the player's own by its reddish cast.
    if (guySprite && type < UnitType::EMBER_DRAKE && team == TEAM_ENEMY) guySprite->tint = {0.8, 0.7, 0.7, 1};
    if (guySprite) guySprite->isPaused = false;
    lastPosition = {x, y};
    loadSkin(ANIM_STAY);
    // The mean of half the width and half the height: a sprite of 80 by 60 gives 35. It is
    // measured after loadSkin, which may have replaced the sprite.
    radius = guySprite ? (guySprite->width() + guySprite->height()) / 4 : 20;
    // These types get a fixed radius instead of the measured one. It has to be settled before the
    // counter is placed, as the counter's height depends on it.
    if (type == UnitType::STORM_TOTEM || type == UnitType::BONE_TOTEM || type == UnitType::FIRE_TOTEM ||
        type == UnitType::MIRE_HEART || type == UnitType::BLINKER)
        radius = 40;
    hpCounter = HpCounter::create(mcGuyContainer);
    if (hpCounter->sprite) {
        hpCounter->sprite->x = hartPoint.x * leftOrRight;
        hpCounter->sprite->y = hartPoint.y - radius - 10;
        // The counter starts unseen; showHp brings it up.
        hpCounter->sprite->alpha = 0;
    }
}

// Switches the animation if the unit's state allows it, and hooks up the listeners that the new
// one needs. A dead unit is refused at once, so the death animation has to be asked for before
// isDead is set.
void GameUnit::loadSkin(int anim) {
    if (isDead) return;
    // The request is noted even when the checks below turn it down, so wantedAnim can differ from
    // what is on screen.
    wantedAnim = anim;
    if (isAttacking) return;
    // A frozen unit may only be switched to standing.
    if (isFreeze && anim != ANIM_STAY) return;
    if (anim == currentAnim) return;
    // The attack listener goes when the attack animation does, or it would go on reporting events
    // from the next one.
    if (guySprite && currentAnim > 3 && attackListener) {
        guySprite->removeSpriteListener(attackListener);
        attackListener = 0;
    }
    if (guySprite && type == UnitType::BLINKER && currentAnim == ANIM_RUN && teleportListener) {
        guySprite->removeSpriteListener(teleportListener);
        teleportListener = 0;
    }
    int shown = anim;
    // A WALKING_ENT gets a transition in place of the plain switch: one when it halts from a run
    // to wait, another when it sets off after more than 15 wait steps. The transition is run as an
    // attack, so isAttacking holds off other animations meanwhile.
    if (type == UnitType::WALKING_ENT) {
        if (anim == ANIM_STAY && currentAnim == ANIM_RUN && currentCommand == COMMAND_WAIT) {
            shown = ANIM_ATTACK3;
            attackKind = 3;
        } else if (anim == ANIM_RUN && currentAnim == ANIM_STAY && waitSteps > 15) {
            shown = ANIM_ATTACK2;
            attackKind = 2;
        }
        if (shown != anim) {
            isAttacking = true;
            attackTimer = 0;
            attackClock = 0;
        }
    }
    // currentAnim records what is really shown, which for a transition is not what was asked for.
    // It is set before the hook runs, so the hook sees the new state.
    currentAnim = shown;
    if (hooks.castEffect) hooks.castEffect(shared_from_this());
    const std::string seq = "move" + std::to_string(shown);
    if (UnitTypes::has(combinateUnitsArray, type)) {
        // The new sheet keeps the tint of the one it replaces (enemy cast, selection).
        const plat::Color tint = guySprite ? guySprite->tint : plat::Color{};
        if (guySprite) EffectsEngine::removeAnimation(guySprite);
        guySprite = EffectsEngine::createAnimation(
            0, 0, "units/unit" + std::to_string(type) + "Move" + std::to_string(shown), mcGuyContainer);
        if (guySprite) {
            guySprite->tint = tint;
            // A new sprite would otherwise lie over the HP counter and the effect icons already in
            // the group.
            guySprite->toBack();
            // A slow outlasts the sheet it began on.
            if (isSlowed) {
                setAnimationSpeed(1 / freezeConst);
                paceSprite();
            }
        }
    } else if (guySprite) {
        guySprite->setSequence(seq);
        guySprite->setFrame(1);
        guySprite->play();
    }
    if (guySprite) guySprite->isPaused = false;
    GameUnitWeak self = weak_from_this();
    if (shown > 3) {
        if (turnsFreely && (shown == ANIM_ATTACK1 || shown == ANIM_ATTACK2)) rotateToTarget();
        // Animation 4 reads slot 0 and animation 9 slot 5; the clamp sends higher numbers to slot
        // 5 as well.
        timeToAttack = timeToAttackArray[static_cast<size_t>(std::clamp(shown - 4, 0, 5))];
        hitDone = false;
        if (guySprite) {
            if (attackListener) guySprite->removeSpriteListener(attackListener);
            // The unit holds the sprite and the sprite holds this listener, so a strong pointer
            // here would keep all of them alive for good.
            attackListener = guySprite->addSpriteListener([self](const plat::SpriteEvent& e) {
                if (auto u = self.lock()) u->eventSprite(e);
            });
        }
    }
    if (shown == ANIM_DEATH && guySprite) {
        // The first Loop event means the death animation has played through once. The listener
        // removes itself before deleteIt, so the deletion is not started twice.
        deathListener = guySprite->addSpriteListener([self](const plat::SpriteEvent& e) {
            auto u = self.lock();
            if (!u || e.phase != plat::SpritePhase::Loop || u->isCanDelete) return;
            if (u->guySprite) u->guySprite->removeSpriteListener(u->deathListener);
            u->deathListener = 0;
            u->deleteIt();
        });
    }
    if (shown == ANIM_RUN && type == UnitType::BLINKER && guySprite) {
        // A BLINKER advances in jumps: each finished loop of its run adds timeToAttack to
        // currentPoint, so with a value of 3 it goes from point 5 to point 8.
        teleportListener = guySprite->addSpriteListener([self](const plat::SpriteEvent& e) {
            auto u = self.lock();
            if (!u || e.phase != plat::SpritePhase::Loop || u->isDead) return;
            u->currentPoint += u->timeToAttack;
            SoundManager::playSound("sndTeleport");
        });
    }
}

// Starts the attack named by attackKind, which the caller sets beforehand. isAttacking is raised
// only after loadSkin, because loadSkin refuses every switch while it is set.
void GameUnit::tryToAttack() {
    if (isAttacking || isDead) return;
    if (!isBot && attackKind == 1)
        if (auto t = parentTower.lock()) t->callFriendsForHelp(x, y);
    // A healer with nobody to heal in range stands still, yet still goes through the timer reset
    // and counts as attacking.
    if (UnitTypes::isHealer(type) && !GameEngine::isNeedHeel(x, y, col(attackDistanceArray, 2), team)) {
        loadSkin(ANIM_STAY);
    } else {
        // loadSkin ignores a request for the animation already shown. This marker makes a second
        // blow of the same kind count as a change, so it plays again from the start.
        currentAnim = ANIM_ATTACK_REPEAT;
        // Kind 1 maps to ANIM_ATTACK1, kind 3 to two above it. A BLADESINGER swaps in ANIM_ATTACK3
        // about one time in ten.
        int anim = ANIM_ATTACK1 + attackKind - 1;
        if (type == UnitType::BLADESINGER && rng().uniform() > 0.9) anim = ANIM_ATTACK3;
        // Happens once in a unit's life, when health falls under a fifth: below 100 for a maxHp of
        // 500.
        if (type == UnitType::WARCHIEF && !isPotionUsed && hp < maxHp / 5) {
            isPotionUsed = true;
            anim = ANIM_ATTACK3;
        }
        loadSkin(anim);
    }
    attackTimer = 0;
    attackClock = 0;
    isAttacking = true;
    if (!isBot && attackKind == 1) playMeeleSound();
    if (type == UnitType::LAKE_HORROR) SoundManager::playSound("sndLakeMonster");
    if (type == UnitType::EMBER_DRAKE) SoundManager::playSound("sndDragon");
    if (type >= UnitType::BARREL_THROWER && type <= UnitType::DEMOLISHER) SoundManager::playSound("sndBarrel");
}

// A target at exactly the same x counts as being on the left. Without a target the old facing
// stays.
void GameUnit::rotateToTarget() {
    auto t = currentTarget.lock();
    if (!t || !mcGuyContainer) return;
    leftOrRight = t->x > x ? 1 : -1;
    rotateUnit();
}

bool GameUnit::isPlayMeeleSound() const {
    return !isBot && !isDead && isInMeleBattle && attackKind == 1;
}

void GameUnit::eventManClick() {
    setUnHypnosed();
    setUnSleep();
    showHp(true);
    if (auto t = parentTower.lock()) t->setUnitsToMove();
}

// Shows the counter for 1.5 seconds, then hideHp fades it over one more. A hero's hook is called
// before the early return, so it hears of every change even while the counter is already up.
void GameUnit::showHp(bool withCircle) {
    if (isHero && hooks.eventHpChanged) hooks.eventHpChanged(shared_from_this());
    // hpBarTimer serves as a flag here: it stays 1 until the fade has ended, so further hits in
    // that time don't start a second timer.
    if (hpBarTimer != 0 || !hpCounter || isCanDelete) return;
    hpBarTimer = 1;
    if (hpCounter->sprite) hpCounter->sprite->alpha = 1;
    GameUnitWeak self = weak_from_this();
    hpHideTimer = plat::performWithDelay(1500, [self](int) {
                      if (auto u = self.lock()) u->hideHp();
                  }).id();
    if (withCircle && isHaveSecondAttack) showCircle();
}

void GameUnit::hideHp() {
    hideCircle();
    // With nothing to fade, no completion call would come, so the flag is cleared here; left at 1
    // it would block showHp from then on.
    if (!hpCounter || !hpCounter->sprite || isCanDelete) {
        hpBarTimer = 0;
        return;
    }
    GameUnitWeak self = weak_from_this();
    plat::Tween t;
    t.time = 1000;
    t.alpha = 0;
    t.onComplete = [self] {
        if (auto u = self.lock()) u->eventHpHided();
    };
    hpFading = true;
    plat::transitionTo(hpCounter->sprite, t);
}

void GameUnit::eventHpHided() {
    hpFading = false;
    hpBarTimer = 0;
}

void GameUnit::showCircle() {
    if (rangeCircle || !isHaveSecondAttack || !mcGuyContainer || isCanDelete) return;
    auto img = plat::newImage(nullptr, "images/unitImages/FireRadius.png", 0, 0);
    // The picture is first taken out of its default parent, then put at the bottom of the unit's
    // group, behind the sprite.
    img->removeSelf();
    mcGuyContainer->insert(0, img);
    // The scale is the range divided by 200, so a range of 300 draws the picture at 1.5 times its
    // size.
    img->xScale = img->yScale = col(attackDistanceArray, 2) / 200;
    rangeCircle = img;
}

void GameUnit::hideCircle() {
    if (rangeCircle) rangeCircle->removeSelf();
    rangeCircle.reset();
}

void GameUnit::setSelected() {
    setUnHypnosed();
    setUnSleep();
    isSelectedTint = true;
    if (guySprite) guySprite->tint = {1, 200 / 255.0, 200 / 255.0, 1};
}

void GameUnit::setUnSelected() {
    isSelectedTint = false;
    if (guySprite) {
        guySprite->tint = {1, 1, 1, 1};
        guySprite->alpha = 1;
    }
}

// Mirrors the whole group by its x scale; sign lets a caller turn the picture without changing
// leftOrRight.
void GameUnit::rotateUnit(int sign) {
    if (!mcGuyContainer) return;
    const double want = leftOrRight * sign;
    if (mcGuyContainer->xScale == want) return;
    mcGuyContainer->xScale = want;
    // The counter and the bubble are inside the mirrored group. Giving them the same scale cancels
    // it, -1 * -1 = 1, so they still read the right way round.
    if (hpCounter && hpCounter->sprite) hpCounter->sprite->xScale = want;
    if (speechBubble && speechBubble->model) speechBubble->model->xScale = want;
}

// Takes over the other unit's facing and its two target points, but not its current position. A
// type with a fixed facing keeps its own.
void GameUnit::copyMansPosition(const GameUnitPtr& other) {
    if (!other) return;
    if (turnsFreely) leftOrRight = other->leftOrRight;
    rotateUnit();
    pointToStay = other->pointToStay;
    pointToMove = other->pointToMove;
}
