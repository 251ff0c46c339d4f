#include "combat/FireBall.h"

#include <cmath>
#include <string>

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double deg(double rad) { return rad * 180 / kPi; }

double norm360(double a) {
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    return a;
}

// Entry n (1-based) of a record column, 0 when the record lacks it.
double column(const std::vector<double>& v, int n) {
    return n >= 1 && n <= static_cast<int>(v.size()) ? v[static_cast<size_t>(n - 1)] : 0;
}

// The thrown bombs: a high arc and a splash where they land.
bool isBomb(int kind) { return kind == 16 || kind == 17 || kind == 18 || kind == 43; }

bool spins(int kind) { return kind == 43 || (kind >= 81 && kind <= 83); }

}  // namespace

std::shared_ptr<FireBall> FireBall::create() { return std::make_shared<FireBall>(); }

const char* FireBall::sheetOf(int k) {
    switch (k) {
        case GILZA_TYPE: return "gutlingGun/gilza";
        case TYPE_MANY_ARROWS: return "arrows/ArrowPoison";
        case TYPE_SNIPRE_ARROW: return "arrows/ArrowSnipre";
        case TYPE_BLOW_ARROW: return "arrows/ArrowBlow";
        case TYPE_GIN_ROCKET: return "manEffects/hero6/JinRocket";
        case 12: return "arrows/ArrowFire";
        case 14: case 15: return "arrows/ArrowPoison";
        case 16: return "arrows/Stone1";
        case 17: case 18: return "arrows/Stone2";
        case 43: return "arrows/FireBotle";
        case 76: case 77: case 93: return "arrows/ArrowBig";
        case 81: return "arrows/ArrowAxe1";
        case 82: return "arrows/ArrowAxe2";
        case 83: return "arrows/ArrowAxe3";
        default: return "arrows/Arrow";
    }
}

const char* FireBall::launchSoundOf(int k) {
    switch (k) {
        case GILZA_TYPE: case TYPE_GIN_ROCKET: case 16: case 17: case 18: case 43: return "";
        case 12: return "sndFireBow";
        default: return "sndBow";
    }
}

bool FireBall::isSplashKind(int k) {
    return k == TYPE_GIN_ROCKET || k == TYPE_BLOW_ARROW || isBomb(k);
}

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
    x = prevX = fx;
    y = prevY = fy;
    counter = 0;
    finished = false;

    const plat::GroupPtr parent = layer ? layer : GameEngine::current().mcFireBallsLevel;
    sprite = EffectsEngine::createAnimation(fx, fy, sheetOf(k), parent);
    if (const std::string snd = launchSoundOf(k); !snd.empty()) SoundManager::playSound(snd);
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

bool FireBall::doSome() {
    if (finished) return true;
    ++counter;
    const double c = counter;
    if (c > steps - 2) {
        attack();
        finished = true;
        return true;
    }
    if (kind != GILZA_TYPE) {
        const double s = 0.5 + 0.5 * std::sin(c * kPi / steps);
        yScale = s;
        xScale = s * facing;
    }
    x -= (fromX - toX) / steps;
    y -= (fromY - toY) / steps - (c - (steps + 1) / 2) * (std::abs(fromX - toX) + 65) * arc;

    if (kind == TYPE_GIN_ROCKET) {
        ProjectileTrails::play("effects/HeroBallSmoke", x + Utils::looksInt(-10, 10), y + Utils::looksInt(-10, 10),
                               Utils::looksInt(0, 360), 1.5, 1.5, GameEngine::current().mcEffectsContainer);
    } else if (kind == 12 || kind == 18) {
        ProjectileTrails::play("effects/SmokeSmall", x + Utils::looksInt(-4, 4), y + Utils::looksInt(-4, 4),
                               Utils::looksInt(1, 360));
    }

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
    if (isSplashKind(kind)) {
        if (kind == 43 || kind == 18) {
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

    subType = ((kind >= 10 && kind <= 15) || kind == 47) ? GameUnit::DEMAGE_SUB_TYPE_ARROW : 0;
    double d = damage;
    if (kind == 15 && b.rng.uniform() > 0.85) {
        d *= 3;
        subType = GameUnit::DEMAGE_SUB_TYPE_CREET;
        wasCritical = true;
    }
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
    double r = norm360(rotation);
    double fy = toY;
    if (r > 270 || r < 90) {
        r = 180 - r;
        fy += 10;
    }
    if (kind >= 81 && kind <= 83) {
        const std::string sheet = "arrows/ArrowAxe" + std::to_string(kind - 80) + "Fall";
        EffectsEngine::createEffect(toX, fy, sheet, Utils::looksInt(-10, 10), xScale, yScale);
    } else if (kind == 76 || kind == 77) {
        EffectsEngine::createEffect(toX, fy, "arrows/ArrowFallBig", r, xScale, yScale);
    } else {
        EffectsEngine::createEffect(toX, fy, "arrows/ArrowFall", r, xScale, yScale);
    }
}

void FireBall::riders() {
    auto& w = projectileWorld();
    auto& rng = GameEngine::current().rng;
    switch (kind) {
        case 12:
            if (rng.uniform() > 0.8 && w.setFire) w.setFire(toX, toY, 30, 1, false, team);
            break;
        case TYPE_MANY_ARROWS:
            if (w.setPoison) w.setPoison(toX, toY, 20, 10, false, team);
            break;
        case 77: {
            const ManData& rec = GameUnit::getManData(77);
            if (rng.uniform() < column(rec.randomDemageArray, 4) / 100 && w.setFear)
                w.setFear(toX, toY, 30, static_cast<int>(column(rec.demageArray, 4)), false, team);
            break;
        }
        case 93:
            if (w.setSleep)
                w.setSleep(toX, toY, GameEngine::DEMAGE_RANGE(),
                           static_cast<int>(column(GameUnit::getManData(93).demageArray, 1)), false, team);
            break;
        case 14:
        case 15:
            if (w.setPoison) w.setPoison(toX, toY, 30, 15, false, team);
            break;
        default:
            break;
    }
}

void FireBall::remove() {
    if (sprite) EffectsEngine::removeAnimation(sprite);
    sprite = nullptr;
    finished = true;
}
