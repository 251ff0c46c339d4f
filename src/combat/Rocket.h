// A homing projectile: bolts, fireballs and the rolling carriers, steering
// to a target unit (or a point) every step.
#pragma once

#include <memory>

#include "combat/GameUnit.h"
#include "combat/Projectile.h"
#include "platform/Display.h"

class Rocket : public Projectile {
public:
    static constexpr int RHINO_TYPE = 70, RHINO_BACK_TYPE = 71;

    static std::shared_ptr<Rocket> create();  // `new`
    void newRocket(double damage, double radius, double px, double py, int kind, const GameUnitPtr& target,
                   double angle, const plat::GroupPtr& layer, double targetX = 0, double targetY = 0,
                   int damageClass = 0, int team = 0);
    bool doSome() override;
    void remove() override;
};
