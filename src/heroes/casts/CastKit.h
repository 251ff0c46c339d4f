// Shared helpers of the casts: liveness tests, the battle's generator and
// layers, effects, and the hiding protocol.
#pragma once

#include <string>

#include "combat/GameUnit.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "platform/Display.h"

class Hero;

namespace CastKit {

// Casts place by the design grid through this factor.
constexpr double S = GameData::SCALE_CONST;

bool alive(const GameUnitPtr& u);
bool alive(const GameUnitWeak& u);
bool isImba(int type);
int rnd(int lo, int hi);  // the battle's generator, both ends included
double uniform();
plat::GroupPtr back();
plat::GroupPtr units();
plat::GroupPtr effects();
plat::GroupPtr projectiles();
void fx(double x, double y, const std::string& sheet, const plat::GroupPtr& layer = nullptr,
        EffectsEngine::OptD rotation = {}, EffectsEngine::OptD xs = {}, EffectsEngine::OptD ys = {});
UnitPoint firePoint(const GameUnit& u);

// Hero 6's lightning line between two points, and the circle its casts
// leave on the ground.
void bolt(double x1, double y1, double x2, double y2);
extern const char* const kCircle;
// The yellow flash of a unit turned into a doll or back.
void yellowBall(const GameUnitPtr& u);
// One of hero 8's four blade sounds.
void bladeSound();

// The hiding protocol: the hero's body leaves the field (its followers parked
// on a twin far outside it when asked) and comes back as a new body.
struct Hidden {
    double hp = 0, x = 0, y = 0;
    GameUnitPtr twin;
    bool withTwin = false;
    bool returned = false;
};
Hidden hide(Hero& hero, bool withTwin);
// Brings the hero back at (x, y) once; nothing when the battle or the hero
// is gone.
void bringBack(Hero& hero, Hidden& h, double x, double y);

}  // namespace CastKit
