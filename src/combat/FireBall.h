// A ballistic projectile: arrows, stones, bottles, shells and the hero
// kinds, flying an arc from a point to a point over a number of steps.
#pragma once

#include <memory>

#include "combat/Projectile.h"
#include "platform/Display.h"

class FireBall : public Projectile {
public:
    static constexpr int GILZA_TYPE = 1, TYPE_MANY_ARROWS = 2, TYPE_SNIPRE_ARROW = 3,
                         TYPE_BLOW_ARROW = 4, TYPE_GIN_ROCKET = 5;

    static std::shared_ptr<FireBall> create();  // `new`
    void init(double fromX, double fromY, double toX, double toY, double radius, double damage,
              int kind, int steps, const plat::GroupPtr& layer, int damageClass, int team);
    void setParams(int kind);
    bool doSome() override;
    void attack();
    void remove() override;
};
