/*
 * Flies a homing projectile from launch to landing. newRocket() has to come first: it sets
 * position, aim and the values of the kind. Each doSome() then aims again, turns the heading by a
 * limited angle, moves, leaves a trail and tests for arrival. Arrival or the end of its life leads
 * to doSomeGood(), which deals the damage through projectileWorld() and ends in remove(). The
 * target is held weakly, so a rocket never keeps a unit alive. Rhino kinds follow road points
 * instead of flying at one spot.
 */
#include "combat/Rocket.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/MagicIds.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double deg(double rad) { return rad * 180 / kPi; }
double rad(double d) { return d * kPi / 180; }

// Skills are numbered from 1; a number outside the list counts as level 0, not as an error.
int skill(int num) {
    const auto& v = GameData::get().SkillsBooleanArray;
    return num >= 1 && num <= static_cast<int>(v.size()) ? v[static_cast<size_t>(num - 1)] : 0;
}

bool shopOwned(int item) {
    const auto& v = GameData::get().shopArray;
    return item >= 1 && item <= static_cast<int>(v.size()) && v[static_cast<size_t>(item - 1)] > 0;
}

// Kinds not listed get the empty sheet, and invisible() relies on that very name.
const char* sheetOf(int kind) {
    switch (kind) {
        case UnitType::APPRENTICE: return "casts/FireBall1";
        case UnitType::MAGE: return "casts/FireBall2";
        case UnitType::WIZARD: return "casts/FireBall3";
        case UnitType::SYLVA_THE_RANGER: return "effects/HeroBallAnimation";
        case UnitType::MORWEN_THE_WITCH: return "manEffects/hero2/NickFireBall";
        case UnitType::ILYRA_FLAMECALLER: return "manEffects/hero5/DollBulet";
        case UnitType::TAMSIN_QUICKSHOT: return "manEffects/hero6/JinFireBall";
        case UnitType::VEYRA_THE_STORM: return "manEffects/hero7/FireBallElemental";
        default: return "casts/EmptyEffect";
    }
}
// Kinds drawn only by their trail: the empty sheet at alpha 0.
bool invisible(int kind) {
    // The ice and rhino kinds also fall to the empty sheet but are excepted, so their sprites keep
    // their alpha.
    return std::string(sheetOf(kind)) == "casts/EmptyEffect" && kind != Rocket::ICE_TYPE && !Rocket::isRhino(kind);
}

// One-shot at a unit's heart point inside its own group (or in the default
// layer when it has none).
void effectAtHeart(const GameUnit& u, const std::string& sheet) {
    // Inside the unit's own group the bare offset is the right place; in the default layer the
    // unit's position has to be part of it, which heart() supplies.
    if (u.mcGuyContainer)
        EffectsEngine::createEffect(u.hartPoint.x, u.hartPoint.y, sheet, {}, {}, {}, u.mcGuyContainer);
    else
        EffectsEngine::createEffect(u.heart().x, u.heart().y, sheet);
}

}  // namespace

std::shared_ptr<Rocket> Rocket::create() { return std::make_shared<Rocket>(); }

// Turns h by t degrees towards b along the shorter way. From 350 to 10 the gap is 340, so it goes
// up through 360: with t 30 the result is 380, which doSome() brings back to 20 at its next step.
// Coming down, a turn that would pass b is left out: from 20 to 10 with t 30 it stays at 20.
double Rocket::turn(double h, double b, double t) {
    if (std::abs(h - b) < 180) {
        if (h > b) return h - t < b ? h : h - t;
        if (h < b) return h + t;
        return h;
    }
    return h < b ? h - t : h + t;
}

// The heart offset is taken as stored, whichever way the unit faces.
void Rocket::aimAt(const GameUnit& u) {
    aimX = u.x + u.hartPoint.x;
    aimY = u.y + u.hartPoint.y;
}

// targetX and targetY count only when there is no target. angle is in degrees, with 0 towards
// smaller y and 90 towards larger x, and is the heading at launch.
void Rocket::newRocket(double dmg, double r, double px, double py, int k, const GameUnitPtr& tgt, double angle,
                       const plat::GroupPtr& layer, double targetX, double targetY, int cls, int tm) {
    damage = dmg;
    radius = r;
    x = px;
    y = py;
    kind = k;
    target = tgt;
    damageClass = cls;
    team = tm;
    counter = 0;
    finished = false;
    if (tgt) {
        aimAt(*tgt);
    } else {
        aimX = targetX;
        aimY = targetY;
    }
    // These are the values for ordinary kinds, so they must be set before the ice and rhino
    // branches replace some of them.
    life = kLife;
    speed = 11;
    turnRate = 30;
    tolerance = 12;
    const plat::GroupPtr parent = layer ? layer : GameEngine::current().mcFireBallsLevel;
    sprite = EffectsEngine::createAnimation(px, py, sheetOf(k), parent);
    // The sprite may be null; here and below it is tested before use, so the rocket still flies
    // and hits without a picture.
    if (sprite && invisible(k)) sprite->alpha = 0;
    if (k == ICE_TYPE) speed = 12;
    if (isRhino(k)) {
        speed = 5;
        turnRate = 10;
        tolerance = 20;
        const auto& ways = projectileWorld().wayPointsForDefender;
        // The last argument picks the direction: RHINO_TYPE runs towards the start of the road,
        // the other rhino kind towards its end.
        wayPoints = ways ? ways(px, py, k == RHINO_TYPE) : UnitPath{};
        if (!wayPoints.empty()) {
            aimX = wayPoints.front().x;
            aimY = wayPoints.front().y;
        } else {
            // No road in reach: the charge has nowhere to run and ends unseen.
            remove();
        }
    }
    bearing = heading = angle;
    SoundManager::playSound("sndMagFire");
}

// Picks the nearest living unit of another team. With none left the target becomes empty and the
// aim stays, so the rocket flies on to the last known point.
void Rocket::findTarget() {
    const auto& list = GameEngine::current().manArray;
    const size_t n = list.size();
    double best = 9999999;
    GameUnitPtr found;
    for (size_t i = 0; i < n; ++i) {
        const GameUnitPtr& u = list[i];
        if (!u || u->isDead || u->team == team) continue;
        const double d = GameEngine::dist2(x, y, u->x, u->y);
        if (d < best) {
            // The stored distance is rounded down, so a later unit must come in below the whole
            // number: after 100.7, one at 100.3 does not take over.
            best = std::floor(d);
            found = u;
        }
    }
    target = found;
    if (found) aimAt(*found);
}

bool Rocket::doSome() {
    // Once finished, further calls change nothing and keep answering true.
    if (finished) return true;
    if (counter >= life) {
        doSomeGood();
        // Set after doSomeGood(), which returns at once when finished is already true and would
        // then deal no damage.
        finished = true;
        return true;
    }
    ++counter;

    // A living target is followed as it moves. A dead or vanished one is replaced only for kinds
    // that retarget; the others keep their last aim.
    const GameUnitPtr t = target.lock();
    if (t && !t->isDead)
        aimAt(*t);
    else if (retargets(kind))
        findTarget();

    // The angle is taken from the aim back to the rocket, hence the 90 subtracted: for an aim
    // straight to the right atan2 gives 180, so the bearing is 90. The excepted kind keeps its
    // launch bearing for steps 1 to 4.
    if (!(kind == UnitType::ILYRA_FLAMECALLER && counter < 5)) bearing = deg(std::atan2(y - aimY, x - aimX)) - 90;
    if (bearing < 0) bearing += 360;
    if (bearing > 360) bearing -= 360;
    // turn() compares the plain difference with 180, so both angles have to be back within 0 to
    // 360 before it is called.
    if (heading < 0) heading += 360;
    if (heading > 360) heading -= 360;
    heading = turn(heading, bearing, turnRate);
    facing = bearing > 180 ? -1 : 1;

    if (isRhino(kind)) {
        // A charging rhino strikes all along its way, at every fifth step, and not just where it
        // ends. Its picture is mirrored rather than rotated.
        if (counter % 5 == 0 && projectileWorld().bigBum)
            projectileWorld().bigBum(x, y, radius, damage, damageClass, true, team);
        if (sprite) sprite->xScale = facing;
    } else if (sprite) {
        sprite->rotation = heading;
    }
    // Heading 0 points towards smaller y while cos and sin start at larger x, so 90 is taken off.
    x += speed * std::cos(rad(heading - 90));
    y += speed * std::sin(rad(heading - 90));
    if (sprite) {
        sprite->x = x;
        sprite->y = y;
    }
    createSmoke();

    // The test is a square around the aim. At speed 11 and tolerance 12 the square is 24 wide, so
    // a rocket flying straight at its aim cannot step over it.
    if (std::abs(x - aimX) < tolerance && std::abs(y - aimY) < tolerance) {
        // With road points left, arrival only moves the aim on to the next one; the landing comes
        // once the list is empty.
        if (!wayPoints.empty()) {
            aimX = wayPoints.front().x;
            aimY = wayPoints.front().y;
            wayPoints.erase(wayPoints.begin());
        } else {
            doSomeGood();
            finished = true;
            return true;
        }
    }
    return false;
}

void Rocket::createSmoke() {
    using ProjectileTrails::play;
    // Scatters the puffs by up to r to either side, so a trail does not look like a ruled line.
    auto off = [](int r) { return Utils::looksInt(-r, r); };
    switch (kind) {
        case UnitType::BONE_CALLER: case UnitType::SPELLBREAKER: case UnitType::SWAMP_SHAMAN:
        case UnitType::THE_PALE_QUEEN: case UnitType::THE_PALE_KING:
            for (int i = 0; i < 2; ++i) play("casts/FireBallGreen", x + off(5), y + off(5), heading);
            break;
        case UnitType::WAR_DRUMMER: play("casts/FireBallGray", x + off(10), y + off(10), heading); break;
        case UnitType::SYLVA_THE_RANGER:
            play("effects/HeroBallSmoke", x + off(10), y + off(10), Utils::looksInt(0, 360));
            break;
        case UnitType::MORWEN_THE_WITCH:
            play("manEffects/hero2/NickFireBallSmoke", x + off(3), y + off(3), heading - 180);
            break;
        case UnitType::ILYRA_FLAMECALLER:
            play("manEffects/hero5/BulletSmoke", x + off(5), y + off(5), Utils::looksInt(0, 360));
            break;
        case RHINO_TYPE: case RHINO_BACK_TYPE:
            // Tied to the same steps as the rhino's blast in doSome(), so each blast has its puff.
            if (counter % 5 == 0) play("manEffects/hero5/HandGetUnitEffect", x + off(50), y + off(50), 0, facing, 1);
            break;
        case ICE_TYPE: {
            std::uniform_real_distribution<double> u(-10, 10);
            play("effects/IcePartsEffect", x + u(Utils::looksRng()), y + u(Utils::looksRng()),
                 Utils::looksInt(0, 360));
            break;
        }
        default: break;
    }
}

// Damage at the spot comes first and effects on the target last, so a target killed by the hit
// gets none of them.
void Rocket::doSomeGood() {
    if (finished) return;
    auto& w = projectileWorld();
    auto& b = GameEngine::current();
    if (w.setDemage) w.setDemage(damage, damageClass, x, y, team, 0);
    // The extra blast carries 30 % of the damage within 40: a hit of 50 adds 15. It is dealt for
    // TEAM_PLAYER whatever the rocket's own team is.
    if (isHeroBolt(kind) && shopOwned(6)) {
        if (w.bigBum) w.bigBum(x, y, 40, damage * 0.3, damageClass, true, TEAM_PLAYER);
        EffectsEngine::createEffect(x, y, "manEffects/hero3/DeathDust", {}, {}, {}, b.mcBackContainer);
    }
    const double rot = Utils::looksInt(0, 360);
    switch (kind) {
        case UnitType::MORWEN_THE_WITCH:
            EffectsEngine::createEffect(x, y, "manEffects/hero2/StartParesiteEffect", rot);
            break;
        case UnitType::ILYRA_FLAMECALLER: case UnitType::TAMSIN_QUICKSHOT:
            EffectsEngine::createEffect(x, y, "manEffects/hero5/HitSmokeEffect", rot);
            break;
        case UnitType::VEYRA_THE_STORM:
            EffectsEngine::createEffect(x, y, "manEffects/hero7/ColdFrontEffect", rot);
            EffectsEngine::createEffect(x, y + 1, "manEffects/hero4/CenterGlowEffect", rot, 0.5, 0.5);
            break;
        case ICE_TYPE:
            // The blast passes damage class 0 in place of the rocket's own, and the stun after it
            // covers the same radius.
            if (w.bigBum) w.bigBum(x, y, radius, damage, 0, true, team);
            if (w.setStun) w.setStun(x, y, radius, 120, true, 2, team);
            EffectsEngine::createEffect(x, y, "manEffects/hero7/ColdDownEffect", {}, {}, {}, b.mcBackContainer);
            SoundManager::playSound("sndRaineFall");
            break;
        default: break;
    }

    // Looked up only now, because the damage above may have killed the unit. Without a living
    // target the rocket just ends here.
    const GameUnitPtr t = target.lock();
    if (!t || t->isDead) {
        remove();
        return;
    }
    if (w.pasivSkills) {
        for (const auto& [magicType, level] : w.pasivSkills(kind)) {
            if (magicType == MagicId::SUNDERING_TOUCH) {
                // Each hit takes level off the armour but stops at -10: level 3 turns 5 into 2,
                // and -8 into -10 rather than -11.
                t->armor = std::max(-10.0, t->armor - level);
            } else if ((magicType == MagicId::BASHER || magicType == MagicId::BLOOD_THIRST ||
                        magicType == MagicId::FROSTFIRE) &&
                       w.passiveSpell) {
                w.passiveSpell(magicType, level, t, kind);
            }
        }
    }
    switch (kind) {
        case UnitType::APPRENTICE: case UnitType::MAGE: case UnitType::WIZARD: {
            effectAtHeart(*t, "effects/MageBallBang");
            // The amount follows from the id itself, 60 for each step above 18, so renumbering
            // these types would change it. An id of 19 with skill 15 at level 2 gives 60 x 1.1 =
            // 66.
            const double d = 60.0 * (kind - 18);
            t->slaw(2, static_cast<int>(d * (1 + 0.05 * skill(15))));
            break;
        }
        case UnitType::BONE_CALLER:
            // A quarter of the damage, rounded down: 50 gives 12.
            t->setPoison(std::floor(damage / 4), 30, 999999);
            break;
        case UnitType::SPELLBREAKER:
            // Magic armour means death outright, whatever health is left; other units lose all
            // their armour instead.
            if (t->armorType == GameUnit::ARMOR_MAGIC) {
                t->death(GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_ANTIMAG_HIT);
                effectAtHeart(*t, "manEffects/AntimageKill");
            } else {
                t->slaw(3, 750);
                t->armor = 0;
                effectAtHeart(*t, "manEffects/AntimageHit");
            }
            break;
        default: break;
    }
    remove();
}

// Ends the rocket without dealing damage. Repeated calls do no harm, as the sprite is null after
// the first, and the next doSome() answers true.
void Rocket::remove() {
    if (sprite) EffectsEngine::removeAnimation(sprite);
    sprite = nullptr;
    target.reset();
    finished = true;
}
