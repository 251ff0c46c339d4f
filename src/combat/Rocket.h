// A homing projectile: bolts, fireballs and the rolling carriers, steering
// to a target unit (or a point) every step. It turns at most its turn rate
// a step, re-targets the nearest enemy when its target is gone (most kinds),
// and hits where it arrives, or where it is after 160 steps.
#pragma once

#include <memory>

#include "combat/GameUnit.h"
#include "combat/Projectile.h"
#include "core/EffectsEngine.h"
#include "core/UnitTypeIds.h"
#include "platform/Display.h"

class Rocket : public Projectile {
public:
    static constexpr int RHINO_TYPE = 70, RHINO_BACK_TYPE = 71;
    static constexpr int ICE_TYPE = 5;
    static constexpr int kLife = 160;

    static std::shared_ptr<Rocket> create();  // `new`
    void newRocket(double damage, double radius, double px, double py, int kind, const GameUnitPtr& target,
                   double angle, const plat::GroupPtr& layer, double targetX = 0, double targetY = 0,
                   int damageClass = 0, int team = 0);
    bool doSome() override;
    void remove() override;
    void findTarget();
    void createSmoke();
    void doSomeGood();

    static bool isRhino(int kind) { return kind == RHINO_TYPE || kind == RHINO_BACK_TYPE; }
    static bool retargets(int kind) { return kind != ICE_TYPE && kind != UnitType::SYLVA_THE_RANGER && !isRhino(kind); }
    static bool isHeroBolt(int kind) {
        return kind == UnitType::SYLVA_THE_RANGER || kind == UnitType::MORWEN_THE_WITCH ||
               kind == UnitType::ILYRA_FLAMECALLER || kind == UnitType::TAMSIN_QUICKSHOT ||
               kind == UnitType::VEYRA_THE_STORM;
    }
    // One step of turning the heading towards the bearing (degrees).
    static double turn(double heading, double bearing, double rate);

    int kind = 0;
    double damage = 0, radius = 0;
    int damageClass = 0, team = 0;
    GameUnitWeak target;
    double aimX = 0, aimY = 0;
    double bearing = 0, heading = 0;
    int counter = 0;
    int life = kLife;
    double speed = 11, turnRate = 30, tolerance = 12;
    int facing = 1;
    UnitPath wayPoints;
    double x = 0, y = 0;
    bool finished = false;
    EffectSpritePtr sprite;

private:
    void aimAt(const GameUnit& unit);
};
