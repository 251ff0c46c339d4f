/*
 * Runs a trap as a small state machine stepped by doSome. A waiting trap that finds an enemy in
 * range enters the Attack state and starts actCounter; doAttack fires when the counter reaches the
 * lead, and once it passes the reload the trap waits again. For kinds with separate sheets, the
 * end of the Attack animation moves the state on to Reloading. The state string therefore both
 * picks the picture and gates the logic. doSome returns true once the trap has finished.
 */
#include "battle/LevelTrap.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"

namespace {

GameEngine::Battle& B() { return GameEngine::current(); }

}  // namespace

// For the mine and the worm this is only a stem: loadAnimation appends the state name, as in
// traps/MineStay.
const char* LevelTrap::sheetOf(int kind) {
    switch (kind) {
        case TRAP_TYPE_MINE: return "traps/Mine";
        case TRAP_TYPE_NIKRO: return "manEffects/hero2/Totem";
        case TRAP_TYPE_WORM: return "traps/Worm";
        case TRAP_TYPE_HEEL_WARP: return "traps/HeelWarp";
        case TRAP_TYPE_HEEL_ARTEFACT: return "traps/ArtefactAnimation";
        default: return "casts/EmptyEffect";
    }
}

// These kinds keep one sprite for all states. loadAnimation then changes only the state string, so
// no Loop listener is attached and they stay in Attack until the reload has run out.
bool LevelTrap::isNonAnimated(int kind) {
    return kind == TRAP_TYPE_NIKRO || kind == TRAP_TYPE_HEEL_WARP || kind == TRAP_TYPE_HEEL_ARTEFACT ||
           kind == TRAP_TYPE_ICE_BALLS || kind == TRAP_TYPE_HEEL;
}

// init runs after the fields are set because it reads the kind, power and position. It is also
// kept out of the constructor, since weak_from_this works only once a shared_ptr owns the object.
// A facing of 0 counts as 1.
std::shared_ptr<LevelTrap> LevelTrap::create(int kind, plat::GroupPtr layer, double x, double y, int facingIn,
                                             int team, double power) {
    auto t = std::shared_ptr<LevelTrap>(new LevelTrap());
    t->kind_ = kind;
    if (!layer && GameEngine::active()) layer = B().mcEffectsContainer;
    t->layer_ = layer;
    t->x_ = x;
    t->y_ = y;
    t->facing = facingIn < 0 ? -1 : 1;
    t->team_ = team;
    t->power_ = power;
    t->init();
    return t;
}

// Sets the numbers of each kind. With power 1 the ice balls live 30 * (3 + 2) = 150 steps and the
// healing ward 900. For TRAP_TYPE_HEEL the power is a percentage of a 50-unit radius: 200 gives
// 100.
void LevelTrap::init() {
    switch (kind_) {
        case TRAP_TYPE_ICE_BALLS: lead = 10, radius = 50, reload = 30, life = 30 * (3 + 2 * power_); break;
        case TRAP_TYPE_MINE: lead = 2, radius = 25, reload = 240, life = 0; break;
        case TRAP_TYPE_HEEL_WARP: lead = 5, radius = 150, reload = 90, life = 900 * power_; break;
        case TRAP_TYPE_NIKRO: lead = 5, radius = 100, reload = 15, life = 3600; break;
        case TRAP_TYPE_HEEL_ARTEFACT: lead = 1, radius = 50, reload = 90, life = 0, dy_ = 60; break;
        case TRAP_TYPE_HEEL: lead = 1, radius = 50 * power_ / 100, reload = 90, life = 0; break;
        case TRAP_TYPE_WORM: lead = 2, radius = 30, reload = 300, life = 0, dy_ = -10; break;
        default: break;
    }
    if (GameEngine::active()) {
        GameEngine::Battle& b = B();
        const auto once = [&](const char* sheet, const plat::GroupPtr& where) {
            EffectsEngine::createEffect(x_, y_, sheet, {}, {}, {}, where);
        };
        // The ward and the totem replace the caller's layer: their base lies in the back layer and
        // the main sprite among the units. This must be settled before the loadAnimation call
        // below, which creates the sprite in layer_.
        if (kind_ == TRAP_TYPE_HEEL_WARP) {
            baseSprite = EffectsEngine::createAnimation(x_, y_, "effects/HeelWarpEffect", b.mcBackContainer);
            layer_ = b.mcUnitsContainer;
            once("manEffects/castEffects/Attack3_1_67Effect", b.mcEffectsContainer);
            once("manEffects/castEffects/Attack4_67Effect", b.mcBackContainer);
            once("manEffects/castEffects/Attack5_2_67Effect", b.mcBackContainer);
        } else if (kind_ == TRAP_TYPE_NIKRO) {
            baseSprite = EffectsEngine::createAnimation(x_, y_, "manEffects/hero2/TotemBack", b.mcBackContainer);
            layer_ = b.mcUnitsContainer;
            once("manEffects/hero2/GreenCircleFastBig", b.mcBackContainer);
            once("manEffects/hero2/GreenCircleSlow", b.mcBackContainer);
        } else if (kind_ == TRAP_TYPE_WORM) {
            goal = {100.0 + b.rng.range(1, 600), 100.0 + b.rng.range(1, 400)};
        }
    }
    loadAnimation(ANIM_WAIT);
}

void LevelTrap::loadAnimation(const std::string& st) {
    // The state starts out empty, so the first request for Stay gets through. The finished test
    // keeps a late call from giving a spent trap a new sprite.
    if (st == state || finished) return;
    if (isNonAnimated(kind_) && sprite) {
        state = st;
        return;
    }
    // The base of a ward or totem is made once at init and stays.
    if (sprite) {
        if (spriteListener_) sprite->removeSpriteListener(spriteListener_);
        spriteListener_ = 0;
        EffectsEngine::removeAnimation(sprite);
        sprite.reset();
    }
    state = st;
    std::string sheet;
    if (kind_ == TRAP_TYPE_MINE || kind_ == TRAP_TYPE_WORM) sheet = std::string(sheetOf(kind_)) + st;
    else if (kind_ == TRAP_TYPE_HEEL_ARTEFACT && power_ == 1) sheet = "traps/ArtefactAnimation";
    else if (kind_ == TRAP_TYPE_HEEL_WARP) sheet = "traps/HeelWarp";
    else if (kind_ == TRAP_TYPE_NIKRO) sheet = "manEffects/hero2/Totem";
    else sheet = TRAP_TYPE_EMPTY;
    // Uses the present position, so a worm that has crawled away changes its picture where it now
    // is.
    sprite = EffectsEngine::createAnimation(x_, y_, sheet, layer_, 0.0, static_cast<double>(facing), 1.0);
    if (sprite && st == ANIM_ATTACK) {
        // The trap owns the sprite and the sprite holds the listener; a strong pointer here would
        // keep the trap alive through its own sprite.
        std::weak_ptr<LevelTrap> weak = weak_from_this();
        spriteListener_ = sprite->addSpriteListener([weak](const plat::SpriteEvent& ev) {
            if (ev.phase != plat::SpritePhase::Loop) return;
            if (auto t = weak.lock()) t->loadAnimation(ANIM_RELOADING);
        });
    }
}

// Expiry, the mine's blast and clearIt all come here. The pointers and the listener id are reset,
// so a repeated call does nothing.
void LevelTrap::unLoadAnimation() {
    if (sprite) {
        if (spriteListener_) sprite->removeSpriteListener(spriteListener_);
        EffectsEngine::removeAnimation(sprite);
    }
    spriteListener_ = 0;
    sprite.reset();
    if (baseSprite) EffectsEngine::removeAnimation(baseSprite);
    baseSprite.reset();
}

void LevelTrap::clearIt() { unLoadAnimation(); }

// Tests the position each unit reports for `lead`, not its present one, so that the action meets a
// moving unit. A unit exactly on the radius is outside.
bool LevelTrap::isEnemyInRange() const {
    if (!GameEngine::active()) return false;
    const UnitPoint p = trapPoint();
    const double r2 = radius * radius;
    for (const GameUnitPtr& u : B().manArray) {
        if (!u || u->team == team_) continue;
        const UnitPoint n = u->getNextPosition(lead);
        if (GameEngine::dist2(n.x, n.y, p.x, p.y) < r2) return true;
    }
    return false;
}

bool LevelTrap::doSome() {
    if (finished) return true;
    // Age starts at 1 and is raised before the test, so a life of 150 ends on the 149th call.
    ++age;
    // At or past its life: a life that is not a whole number still ends.
    if (life > 0 && age >= life) {
        if (kind_ == TRAP_TYPE_NIKRO && GameEngine::active())
            EffectsEngine::createEffect(trapPoint().x, trapPoint().y, "manEffects/hero2/GreenBlurBang", {}, {}, {},
                                        B().mcUnitsContainer);
        finished = true;
        unLoadAnimation();
        return true;
    }
    if (!GameEngine::active()) return false;
    GameEngine::Battle& b = B();
    // The age goes in where the healing ward passes an angle, so each glow is turned differently
    // from the last.
    if (kind_ == TRAP_TYPE_HEEL_ARTEFACT && age % 14 == 0)
        EffectsEngine::createEffect(trapPoint().x, trapPoint().y, "traps/ArtefactGlow", static_cast<double>(age), {},
                                    {}, b.mcBackContainer);
    // The rain needs no enemy. Each ball starts 300 units above and 100 to the right of a target
    // that lies within 25 units of the trap on each axis. With power 1 they fall at ages 30, 60,
    // 90 and 120; at 150 the trap expires before reaching this line.
    if (kind_ == TRAP_TYPE_ICE_BALLS && age % 30 == 0) {
        const double dx = (0.5 - b.rng.uniform()) * 50, dy = (0.5 - b.rng.uniform()) * 50;
        GameEngine::createRocket(10, 50, x_ + dx + 100, y_ + dy - 300, kIceProjectileKind, nullptr, 200, x_ + dx,
                                 y_ + dy, 0, team_);
    }
    // The worm crawls while waiting and reloading and stands still only to attack. A step that
    // picks a new goal makes no move.
    if (kind_ == TRAP_TYPE_WORM && state != ANIM_ATTACK) {
        if (GameEngine::dist2(x_, y_, goal.x, goal.y) < radius * radius)
            goal = {100 + 600 * b.rng.uniform(), 100 + 400 * b.rng.uniform()};
        else doMoveTo(goal.x, goal.y, 1);
    }
    // With a reload of 90 the trap returns to Stay on the 91st step after the trigger and can
    // trigger again on the 92nd.
    if (acting) {
        if (++actCounter > reload) {
            acting = false;
            actCounter = 0;
            loadAnimation(ANIM_WAIT);
        }
        // The mine has a longer fuse: 2 + 20 = 22 steps. The blow needs the state to be Attack
        // still, so an animation that looped before this step would cancel it.
        const int at = kind_ == TRAP_TYPE_MINE ? lead + 20 : lead;
        if (state == ANIM_ATTACK && sprite && actCounter == at) doAttack();
    } else if (isEnemyInRange() && state == ANIM_WAIT) {
        loadAnimation(ANIM_ATTACK);
        acting = true;
        actCounter = 0;
        if (kind_ == TRAP_TYPE_MINE) SoundManager::playSound("sndHero1MineActivate");
    }
    return finished;
}

void LevelTrap::doAttack() {
    GameEngine::Battle& b = B();
    const UnitPoint p = trapPoint();
    switch (kind_) {
        case TRAP_TYPE_MINE:
            // With power 1 the blast does 50 + 50 = 100 damage. The mine works once: doSome
            // returns the finished flag in this same step.
            GameEngine::bigBum(p.x, p.y, 65, 50 + 50 * power_, 0, true, team_);
            EffectsEngine::createEffect(p.x, p.y, "zerg/MagicMineBlow", {}, {}, {}, b.mcEffectsContainer);
            finished = true;
            SoundManager::playSound("sndBarrelExplosion");
            unLoadAnimation();
            break;
        case TRAP_TYPE_HEEL_ARTEFACT: GameEngine::heelSomeOne(p.x, p.y, 50, 20, TEAM_PLAYER, true); break;
        case TRAP_TYPE_HEEL: GameEngine::heelSomeOne(p.x, p.y, radius, 5, TEAM_PLAYER, true); break;
        case TRAP_TYPE_HEEL_WARP:
            for (const GameUnitPtr& u : GameEngine::getUnits(x_, y_, 150, TEAM_PLAYER, true)) {
                // Dead and unhurt units are passed over, so they get neither health nor an effect.
                if (!u || u->isDead || u->hp <= 0 || u->hp >= u->maxHp) continue;
                // A share of the unit's full health: with power 1 it is 10%, or 50 for a unit with
                // a maximum of 500.
                u->addHp(u->maxHp * (5 + 5 * power_) / 100, false);
                const UnitPoint h = u->heart();
                const double ang = std::atan2(h.y - y_, h.x - x_) * 180 / 3.14159265358979 - 90;
                EffectsEngine::createEffect(h.x, h.y, "manEffects/HellWarpUnitEffect", ang, {}, {},
                                            b.mcEffectsContainer);
                if (u->mcGuyContainer)
                    EffectsEngine::tCreateBitmapEffect(u->hartPoint.x, u->hartPoint.y - u->radius,
                                                       "manEffects/HellPlusEffect", {}, {}, {}, u->mcGuyContainer, 7);
            }
            break;
        case TRAP_TYPE_WORM: {
            // Looks for living player units before the blow, because those it kills would no
            // longer pass the isDead test and the medal would be missed.
            bool player = false;
            for (const GameUnitPtr& u : GameEngine::getUnits(p.x, p.y, 50, TEAM_PLAYER, true))
                if (u && !u->isDead) player = true;
            if (player) {
                b.medalFlags.isEated = true;
                MedalManager::addOne(MedalId::WYRM_FOOD);
            }
            GameEngine::bigBum(p.x, p.y, 50, 99000, GameUnit::DEMAGE_SUB_TYPE_EAT, true, TEAM_NOBODY);
            SoundManager::playSound("sndEat");
            break;
        }
        default: break;
    }
}

// The angle is taken from the target to the trap, and the two turns of 90 degrees reverse it. From
// (0, 0) to (10, 0) it is about 180, then 90, then 0, so x grows by `speed`. Facing follows the
// change in x and is left alone when x does not change.
void LevelTrap::doMoveTo(double tx, double ty, double speed) {
    const double deg = std::atan2(y_ - ty, x_ - tx) * 180 / 3.14 - 90;
    const double heading = GameEngine::normRotation(deg);
    const double rad = (heading - 90) * 3.14 / 180;
    const double oldX = x_;
    x_ += speed * std::cos(rad);
    y_ += speed * std::sin(rad);
    if (x_ < oldX) facing = -1;
    else if (x_ > oldX) facing = 1;
    if (sprite) {
        sprite->x = x_;
        sprite->y = y_;
        sprite->xScale = facing;
    }
}

namespace GameEngine {

// Answers null when no battle is active, so callers must check. The trap list and the caller then
// share the trap.
LevelTrapPtr createLevelTrap(int kind, const plat::GroupPtr& layer, double x, double y, int facing, int team,
                             double power) {
    if (!active()) return nullptr;
    auto t = LevelTrap::create(kind, layer, x, y, facing, team, power);
    addTrap(t);
    return t;
}

}  // namespace GameEngine
