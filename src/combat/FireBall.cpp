/*
 * Flies a shot from its start to its aim point in a fixed number of steps and then strikes that
 * point, not whatever was aimed at. init has to run first, since it fixes the kind, the step count
 * and the path; doSome then moves the shot once per call and hands over to attack near the end.
 * Splash kinds go to the blast hook, while the other damaging kinds make one hit that ends in
 * riders or leaveFallen. Harm is done through the hooks of projectileWorld, each tested before
 * use, so an unset hook skips its effect. The finished flag keeps a shot from striking twice.
 */
#include "combat/FireBall.h"

#include <cmath>
#include <string>

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double deg(double rad) { return rad * 180 / kPi; }

// Works by whole turns, so -270 becomes 90 and 750 becomes 30. Both 0 and 360 pass unchanged.
double norm360(double a) {
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    return a;
}

// Entry n (1-based) of a record column, 0 when the record lacks it.
double column(const std::vector<double>& v, int n) {
    // Entry 4 is read from index 3. The 0 for a short record makes a chance taken from it one that
    // doesn't come up.
    return n >= 1 && n <= static_cast<int>(v.size()) ? v[static_cast<size_t>(n - 1)] : 0;
}

// The thrown bombs: a high arc and a splash where they land.
bool isBomb(int kind) {
    return kind == UnitType::BARREL_THROWER || kind == UnitType::POWDER_KEG || kind == UnitType::DEMOLISHER ||
           kind == UnitType::GOBLIN_SLINGER;
}

// These kinds tumble at a fixed rate in doSome instead of pointing along their path. The range
// test needs the ids between the two bounds to belong to spinning kinds only.
bool spins(int kind) {
    return kind == UnitType::GOBLIN_SLINGER || (kind >= UnitType::CROSSBOWMAN && kind <= UnitType::SIEGE_ARCHER);
}

}  // namespace

std::shared_ptr<FireBall> FireBall::create() { return std::make_shared<FireBall>(); }

// A kind is either one of the class's own numbers, 1 to 5, or the unit type id of the shooter.
// Both share this switch, so the listed ids must stay distinct. An unlisted kind flies as the
// plain arrow.
const char* FireBall::sheetOf(int k) {
    switch (k) {
        case GILZA_TYPE: return "gutlingGun/gilza";
        case TYPE_MANY_ARROWS: return "arrows/ArrowPoison";
        case TYPE_SNIPRE_ARROW: return "arrows/ArrowSnipre";
        case TYPE_BLOW_ARROW: return "arrows/ArrowBlow";
        case TYPE_GIN_ROCKET: return "manEffects/hero6/JinRocket";
        case UnitType::LONGBOWMAN: return "arrows/ArrowFire";
        case UnitType::SHARPSHOOTER: case UnitType::DEADEYE: return "arrows/ArrowPoison";
        case UnitType::BARREL_THROWER: return "arrows/Stone1";
        case UnitType::POWDER_KEG: case UnitType::DEMOLISHER: return "arrows/Stone2";
        case UnitType::GOBLIN_SLINGER: return "arrows/FireBotle";
        case UnitType::RANGER_CAPTAIN: case UnitType::BOMBARD: case UnitType::BONE_CATAPULT: return "arrows/ArrowBig";
        case UnitType::CROSSBOWMAN: return "arrows/ArrowAxe1";
        case UnitType::ARBALIST: return "arrows/ArrowAxe2";
        case UnitType::SIEGE_ARCHER: return "arrows/ArrowAxe3";
        default: return "arrows/Arrow";
    }
}

// The empty string makes init skip the sound call; an unlisted kind gets the bow sound.
const char* FireBall::launchSoundOf(int k) {
    switch (k) {
        case GILZA_TYPE: case TYPE_GIN_ROCKET:
        case UnitType::BARREL_THROWER: case UnitType::POWDER_KEG: case UnitType::DEMOLISHER:
        case UnitType::GOBLIN_SLINGER:
            return "";
        case UnitType::LONGBOWMAN: return "sndFireBow";
        default: return "sndBow";
    }
}

bool FireBall::isSplashKind(int k) {
    return k == TYPE_GIN_ROCKET || k == TYPE_BLOW_ARROW || isBomb(k);
}

// The arc scales the height of the bow in doSome, so a bomb at 0.02 rises twice as high as an
// arrow at 0.01 over the same distance and steps. The middle test relies on the class's own kinds
// being consecutive.
void FireBall::setParams(int k) {
    if (isBomb(k))
        arc = 0.02;
    else if (k >= GILZA_TYPE && k <= TYPE_GIN_ROCKET)
        arc = 0.003;
    else
        arc = 0.01;
}

void FireBall::init(double fx, double fy, double tx, double ty, double r, double d, int k, int st,
                    const plat::GroupPtr& layer, int cls, int tm) {
    fromX = fx;
    fromY = fy;
    toX = tx;
    toY = ty;
    radius = r;
    damage = d;
    kind = k;
    steps = st > 0 ? st : 1;  // a zero flight would divide by nothing: land on the first step
    damageClass = cls;
    team = tm;
    // The previous position starts at the launch point so that the first step already has a
    // direction to turn to.
    x = prevX = fx;
    y = prevY = fy;
    counter = 0;
    finished = false;

    const plat::GroupPtr parent = layer ? layer : GameEngine::current().mcFireBallsLevel;
    sprite = EffectsEngine::createAnimation(fx, fy, sheetOf(k), parent);
    if (const std::string snd = launchSoundOf(k); !snd.empty()) SoundManager::playSound(snd);
    // The angle runs from the aim point back to the start, less a quarter turn: a level shot to
    // the right gives 180 - 90 = 90, and one to the left gives 0 - 90 = -90.
    rotation = deg(std::atan2(fromY - toY, fromX - toX)) - 90;
    setParams(k);
    facing = (toX < fromX && k != GILZA_TYPE) ? -1 : 1;
    if (k == TYPE_GIN_ROCKET) {
        xScale = facing;
        rotation = 0;
    }
    syncSprite();
}

void FireBall::syncSprite() {
    if (!sprite) return;
    sprite->x = x;
    sprite->y = y;
    sprite->rotation = rotation;
    sprite->xScale = xScale;
    sprite->yScale = yScale;
}

// Returns true once the shot is over, and keeps doing so without moving if called again.
bool FireBall::doSome() {
    if (finished) return true;
    ++counter;
    const double c = counter;
    // Lands before the last steps are flown: with 20 steps there are 18 moves and the 19th call
    // strikes. The sprite is then still short of the aim point, which doesn't matter to the hit
    // because attack uses toX and toY.
    if (c > steps - 2) {
        attack();
        finished = true;
        return true;
    }
    if (kind != GILZA_TYPE) {
        // The size swells from about half at the ends to full at mid-flight, where the sine is 1.
        // Multiplying by facing keeps a shot to the left mirrored.
        const double s = 0.5 + 0.5 * std::sin(c * kPi / steps);
        yScale = s;
        xScale = s * facing;
    }
    x -= (fromX - toX) / steps;
    // A straight line plus a bow whose steps would cancel out over a full flight. With 20 steps, a
    // width of 135 and an arc of 0.01, step 1 adds (1 - 10.5) * 200 * 0.01 = -19, step 10 adds -1
    // and step 11 adds +1. The 65 keeps a bow on a vertical shot too.
    y -= (fromY - toY) / steps - (c - (steps + 1) / 2) * (std::abs(fromX - toX) + 65) * arc;

    if (kind == TYPE_GIN_ROCKET) {
        ProjectileTrails::play("effects/HeroBallSmoke", x + Utils::looksInt(-10, 10), y + Utils::looksInt(-10, 10),
                               Utils::looksInt(0, 360), 1.5, 1.5, GameEngine::current().mcEffectsContainer);
    } else if (kind == UnitType::LONGBOWMAN || kind == UnitType::DEMOLISHER) {
        ProjectileTrails::play("effects/SmokeSmall", x + Utils::looksInt(-4, 4), y + Utils::looksInt(-4, 4),
                               Utils::looksInt(1, 360));
    }

    // A spinning shot makes a full turn in ten steps, in the direction it faces. The others turn
    // along the move just made, so this has to come before the previous position is overwritten.
    if (spins(kind))
        rotation += 36 * facing;
    else if (kind != GILZA_TYPE)
        rotation = deg(std::atan2(prevY - y, prevX - x)) - 90;
    prevX = x;
    prevY = y;
    syncSprite();
    return false;
}

void FireBall::attack() {
    if (finished) return;
    auto& w = projectileWorld();
    auto& b = GameEngine::current();
    if (kind == GILZA_TYPE) {
        remove();
        return;
    }
    // Splash kinds leave from this branch, so they never reach the critical roll, the riders or
    // the fallen arrow.
    if (isSplashKind(kind)) {
        if (kind == UnitType::GOBLIN_SLINGER || kind == UnitType::DEMOLISHER) {
            EffectsEngine::createEffect(toX, toY, "effects/BotleBang", {}, {}, {}, b.mcUnitsContainer);
            if (w.setFire) w.setFire(toX, toY, 50, 3, true, team);
        } else if (kind == TYPE_GIN_ROCKET) {
            EffectsEngine::createEffect(toX, toY, "manEffects/hero6/JinRocketBang", {}, {}, {}, b.mcUnitsContainer);
        } else if (kind == TYPE_BLOW_ARROW) {
            EffectsEngine::createEffect(toX, toY, "effects/StoneBang", {}, {}, {}, b.mcUnitsContainer);
        } else {
            EffectsEngine::createEffect(toX, toY, "effects/StoneSmallBang", {}, {}, {}, b.mcUnitsContainer);
            EffectsEngine::createEffect(toX, toY, "manEffects/hero3/DeathDust", {}, {}, {}, b.mcBackContainer);
        }
        if (w.bigBum) w.bigBum(toX, toY, radius, damage, damageClass, true, team);
        SoundManager::playSound("sndBarrelExplosion");
        remove();
        return;
    }

    subType = ((kind >= UnitType::ARCHER && kind <= UnitType::DEADEYE) || kind == UnitType::HARPY_ARCHER)
                  ? GameUnit::DEMAGE_SUB_TYPE_ARROW
                  : 0;
    double d = damage;
    // The kind is tested first, so other shots don't use up a number from the battle's generator.
    // A draw above 0.85 triples the damage, 20 becoming 60, and replaces the arrow sub-type.
    if (kind == UnitType::DEADEYE && b.rng.uniform() > 0.85) {
        d *= 3;
        subType = GameUnit::DEMAGE_SUB_TYPE_CREET;
        wasCritical = true;
    }
    // Without a damage hook this is false, and the shot counts as a miss.
    hitSomeone = w.setDemage && w.setDemage(d, damageClass, toX, toY, team, subType);
    // A critical hit's number is shown by the unit it hits (after armour);
    // only a critical that finds nobody shows its own, so there is one.
    if (wasCritical && !hitSomeone && w.createHpOut)
        w.createHpOut(toX, toY, std::to_string(static_cast<long long>(d)), "CreetHart");
    if (hitSomeone)
        riders();
    else
        leaveFallen();
    remove();
}

void FireBall::leaveFallen() {
    // The angle may be negative or, after spinning, beyond a full turn, so it is normalised before
    // the comparison below.
    double r = norm360(rotation);
    double fy = toY;
    // Angles in the upper half are mirrored into the lower one, 30 becoming 150 and 300 becoming
    // -120, and the picture is set 10 lower.
    if (r > 270 || r < 90) {
        r = 180 - r;
        fy += 10;
    }
    if (kind >= UnitType::CROSSBOWMAN && kind <= UnitType::SIEGE_ARCHER) {
        // The sheet number comes straight from the type id, so renumbering these types would
        // change the sheet asked for.
        const std::string sheet = "arrows/ArrowAxe" + std::to_string(kind - 80) + "Fall";
        EffectsEngine::createEffect(toX, fy, sheet, Utils::looksInt(-10, 10), xScale, yScale);
    } else if (kind == UnitType::RANGER_CAPTAIN || kind == UnitType::BOMBARD) {
        EffectsEngine::createEffect(toX, fy, "arrows/ArrowFallBig", r, xScale, yScale);
    } else {
        EffectsEngine::createEffect(toX, fy, "arrows/ArrowFall", r, xScale, yScale);
    }
}

// Extra effects of a single hit, called only when the hit found somebody. They are placed at the
// aim point rather than given to a particular unit.
void FireBall::riders() {
    auto& w = projectileWorld();
    auto& rng = GameEngine::current().rng;
    switch (kind) {
        case UnitType::LONGBOWMAN:
            // The draw is made before the hook is tested, so the generator advances even when no
            // hook is set.
            if (rng.uniform() > 0.8 && w.setFire) w.setFire(toX, toY, 30, 1, false, team);
            break;
        case TYPE_MANY_ARROWS:
            if (w.setPoison) w.setPoison(toX, toY, 20, 10, false, team);
            break;
        case UnitType::BOMBARD: {
            const ManData& rec = GameUnit::getManData(UnitType::BOMBARD);
            // The record holds the chance in percent: an entry of 25 asks for a draw below 0.25.
            if (rng.uniform() < column(rec.randomDemageArray, 4) / 100 && w.setFear)
                w.setFear(toX, toY, 30, static_cast<int>(column(rec.demageArray, 4)), false, team);
            break;
        }
        case UnitType::BONE_CATAPULT:
            if (w.setSleep)
                w.setSleep(toX, toY, GameEngine::DEMAGE_RANGE(),
                           static_cast<int>(column(GameUnit::getManData(UnitType::BONE_CATAPULT).demageArray, 1)),
                           false, team);
            break;
        case UnitType::SHARPSHOOTER:
        case UnitType::DEADEYE:
            if (w.setPoison) w.setPoison(toX, toY, 30, 15, false, team);
            break;
        default:
            break;
    }
}

// Can be repeated: the sprite is dropped after the first call, and finished stops further steps
// and strikes.
void FireBall::remove() {
    if (sprite) EffectsEngine::removeAnimation(sprite);
    sprite = nullptr;
    finished = true;
}
