/*
 * Casts that strike places instead of single units. Most work the same way: execute fixes the
 * points and schedules steps with after, and each step deals its damage through CastEngine to
 * whoever stands there by then. The steps capture this, so the cast has to live until they have
 * run. In the line and ring casts the step with the longest delay calls end.
 */
#include "heroes/casts/AreaCasts.h"

#include <cmath>

#include "battle/Commands.h"
#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "combat/Rocket.h"
#include "core/GameData.h"
#include "core/SoundManager.h"

using namespace CastKit;

namespace {
constexpr double S = GameData::SCALE_CONST;
}

// ---- storm ---------------------------------------------------------------------

StormCast::StormCast(double x, double y, int power, int team, EndFn end)
    : x_(x), y_(y), power_(power), team_(team), n_(30 * power + 10) {
    onEnd = std::move(end);
}

void StormCast::execute() {
    EffectsEngine::createLiteEffects(x_, y_ - 150, "casts/ElectricEffect", effects(), n_ / 2, 40, "", 60, 20);
    // All strikes are scheduled at once. At power 1, n_ is 40, which makes 160 strikes with delays
    // from 16 to 815.
    for (int k = 1; k <= 4 * n_; ++k) {
        const double ox = x_ + rnd(-60, 60), oy = y_ + rnd(-20, 20);
        EffectsEngine::tCreateBitmapEffect(ox, oy - 150, "zerg/Cloud", {}, {}, {}, effects(), 5 * (k - 1));
        EffectsEngine::tCreateBitmapEffect(ox, oy, "zerg/CloudShadow", {}, {}, {}, back(), 5 * (k - 1));
        // The point is captured by value, so the strike falls under the cloud drawn for it.
        after(15 + rnd(1, 20 * n_), [this, k, ox, oy] { stormHit(k, ox, oy); });
    }
}

// One strike hits at most one unit, picked at random from those near the point; with nobody there
// it does no damage.
void StormCast::stormHit(int k, double x, double y) {
    auto found = CastEngine::getUnits(x, y, 65 * S, team_);
    if (!found.empty()) {
        // Needs the test for an empty list above, since there would be no valid index to draw.
        GameUnitPtr u = found[static_cast<size_t>(rnd(0, static_cast<int>(found.size()) - 1))];
        CastEngine::setEffectsElectric(u->x, y - 150, u->x, u->y);
        u->haveDemage(50, GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
    }
    if (k == n_) end();
}

// ---- lines ---------------------------------------------------------------------

ElementalRocketCast::ElementalRocketCast(CastSource source, double x, double y, int power, EndFn end)
    : src_(source), power_(power) {
    onEnd = std::move(end);
    // One row of blasts for each full 30 of distance: 100 gives 3, anything under 30 gives 0 and
    // execute then does nothing.
    count_ = static_cast<int>(std::floor(std::sqrt(GameEngine::dist2(src_.x, src_.y, x, y)) / 30));
    theta_ = std::atan2(y - src_.y, x - src_.x);
}

void ElementalRocketCast::execute() {
    if (count_ <= 0 || power_ <= 0) return;
    for (int i = 1; i <= count_; ++i)
        for (int j = 1; j <= power_; ++j) {
            // Along the line from the source, then scattered by up to 50 each way. The source is a
            // stored position, so the line stays put when the caster walks on.
            const double px = src_.x + i * 30 * std::cos(theta_) + rnd(-50, 50);
            const double py = src_.y + i * 30 * std::sin(theta_) + rnd(-50, 50);
            // Rows start 3 apart and the blasts within a row 1 apart: at power 2 the first row
            // fires at 4 and 5, the second at 7 and 8. The last blast of the last row has the
            // longest delay, so it can end the cast.
            after(3 * i + j, [this, i, j, px, py] {
                const double m = rnd(1, 2) == 1 ? -1 : 1;
                fx(px, py, "manEffects/hero7/BackFire", units(), {}, m, rnd(50, 100) / 100.0);
                fx(px + rnd(-20, 20), py + rnd(-20, 20), "manEffects/hero3/BeastFireEffect", units(), {}, m);
                fx(px, py, "manEffects/hero7/HotBackEffect", back());
                CastEngine::bigBum(px, py, 50, 5 + 5 * power_, 0, true, src_.team);
                CastEngine::setFire(px, py, 50, 5 + 2 * power_, true, src_.team);
                if (i == count_ && j == power_) end();
            });
        }
}

// Fixes the whole line now, from the boss towards the farthest unit found within 300. Later steps
// use only the stored numbers, so they don't need the boss any more.
PricklyCast::PricklyCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) {
    onEnd = std::move(end);
    sx_ = boss ? boss->x : 0;
    sy_ = boss ? boss->y : 0;
    team_ = boss ? boss->team : TEAM_ENEMY;
    GameUnitPtr far;
    // Below any squared distance, so the first unit found is accepted even at distance 0.
    double best = -1;
    if (boss)
        for (const GameUnitPtr& u : CastEngine::getUnits(sx_, sy_, 300, team_)) {
            const UnitPoint h = u->heart();
            const double d = GameEngine::dist2(h.x, h.y, sx_, sy_);
            if (d > best) best = d, far = u;
        }
    const double tx = far ? far->x : sx_, ty = far ? far->y : sy_;
    // Two spots more than the distance needs, so the line runs past its target: 100 gives 5 spots.
    // With nobody found the distance and angle are 0, which leaves two spots to the right.
    count_ = static_cast<int>(std::floor(std::sqrt(GameEngine::dist2(sx_, sy_, tx, ty)) / 30)) + 2;
    theta_ = std::atan2(ty - sy_, tx - sx_);
}

void PricklyCast::execute() {
    for (int i = 1; i <= count_; ++i) {
        const double px = sx_ + i * 30 * std::cos(theta_) + rnd(-30, 30);
        const double py = sy_ + i * 30 * std::sin(theta_) + rnd(-30, 30);
        // The delay grows with i, so the last spot is also the last to fire and may end the cast.
        after(3 * i + 1, [this, i, px, py] {
            fx(px, py, "manEffects/PricklyEffect", units(), {}, rnd(1, 2) == 1 ? -1.0 : 1.0, rnd(50, 100) / 100.0);
            CastEngine::setStun(px, py, 30, 120, true, 1, team_);
            CastEngine::bigBum(px, py, 30, 50, 0, true, team_);
            if (i == count_) end();
        });
    }
}

LineWaweCast::LineWaweCast(const GameUnitPtr& hero, double x, double y, int power, EndFn end)
    : hero_(hero), tx_(x), ty_(y), power_(power) {
    onEnd = std::move(end);
}

void LineWaweCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    // The tapped point gives only the direction. The line starts where the hero stands now and is
    // 300 long, 15 spots of 20, however near the tap was.
    const double sx = h->x, sy = h->y, th = std::atan2(ty_ - sy, tx_ - sx);
    fx(sx, sy, "manEffects/hero4/CenterGlowEffect", back());
    for (int i = 1; i <= 15; ++i) {
        const double px = sx + i * 20 * std::cos(th), py = sy + i * 20 * std::sin(th);
        after(3 * i, [this, i, px, py] {
            EffectsEngine::createLiteEffects(px, py, "manEffects/hero4/SpikesEffectSmall", back(), 3, 3, "", 30, 30);
            // The spikes show first and the hit follows 5 later, so the first hit comes at 8 and
            // the last at 50. Spots are closer together than the hit radius of 50, so one unit can
            // be hit by several.
            after(5, [this, i, px, py] {
                CastEngine::bigBum(px, py, 50, 10 * power_, 0, true, TEAM_PLAYER);
                CastEngine::setStun(px, py, 50, 150 * power_, true, 1, TEAM_PLAYER);
                if (i == 15) end();
            });
        });
    }
}

// ---- rings, rhinos, devices ---------------------------------------------------

RadiusWaweCast::RadiusWaweCast(double x, double y, int power, EndFn end) : x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void RadiusWaweCast::execute() {
    Commands::CreateRoundWaveEmiter(x_, y_, "manEffects/hero4/SpikesEffect", units()).execute();
    for (int i = 1; i <= 10; ++i)
        after(2 * i, [this, i] {
            // Each hit covers a full circle, not just its rim, growing from 15 to 150. A unit near
            // the centre lies in all ten, one at a distance of 100 only in the last four.
            CastEngine::bigBum(x_, y_, 15 * i, 5 + 20 * power_, 0, true, TEAM_PLAYER);
            if (i == 10) end();
        });
}

ArmyCast::ArmyCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void ArmyCast::execute() {
    GameUnitPtr h = hero_.lock();
    // The hero may have died or gone since the cast was made; then no rhinos run, but the cast
    // still ends.
    if (alive(h)) {
        const double d = 20 + 20 * power_;
        CastEngine::createRocket(d, 75, h->x - 50, h->y - 2, Rocket::RHINO_TYPE, nullptr, 0, 0, 0, 0, TEAM_PLAYER);
        CastEngine::createRocket(d, 75, h->x + 50, h->y - 2, Rocket::RHINO_BACK_TYPE, nullptr, 0, 0, 0, 0,
                                 TEAM_PLAYER);
    }
    // Nothing is scheduled here: the two rockets run on by themselves, so the cast can end at
    // once.
    end();
}

SheepFireCast::SheepFireCast(double x, double y) : x_(x), y_(y) {}

// Three blasts at 7, 14 and 21, each at its own random point. The third removes the cast, as no
// later step needs it.
void SheepFireCast::execute() {
    for (int k = 1; k <= 3; ++k) {
        const double px = x_ + rnd(-50, 50), py = y_ + rnd(-50, 50);
        after(7 * k, [this, k, px, py] {
            CastEngine::bigBum(px, py, 50, 100, 0, true, TEAM_PLAYER);
            fx(px, py, "effects/BotleBang", units());
            SoundManager::playSound("sndBarrelExplosion");
            if (k == 3) remove();
        });
    }
}

StunDemageCast::StunDemageCast(double x, double y, double radius, int steps, double demage, int team)
    : x_(x), y_(y), radius_(radius), demage_(demage), steps_(steps), team_(team) {}

// Stun and damage share one circle and happen within this call, so the cast removes itself
// straight away.
void StunDemageCast::execute() {
    CastEngine::setStun(x_, y_, radius_, steps_, true, 1, team_);
    CastEngine::bigBum(x_, y_, radius_, demage_, 0, true, team_);
    remove();
}
