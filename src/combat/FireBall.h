// A ballistic projectile: arrows, stones, bottles, shells and the hero
// kinds, flying an arc from a point to a point over a number of steps.
// It lands where it was aimed, whether or not its target is still there.
#pragma once

#include <memory>

#include "combat/Projectile.h"
#include "core/EffectsEngine.h"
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

    // The kind's sheet and launch sound ("" for none).
    static const char* sheetOf(int kind);
    static const char* launchSoundOf(int kind);
    static bool isSplashKind(int kind);

    double fromX = 0, fromY = 0, toX = 0, toY = 0;
    double radius = 0, damage = 0;
    int kind = 0;
    double steps = 1;
    int damageClass = 3, team = 1;
    // Position and look, kept here as well so a projectile without a sprite flies the same.
    double x = 0, y = 0, rotation = 0, xScale = 1, yScale = 1;
    double prevX = 0, prevY = 0;
    int counter = 0;
    int facing = 1;
    double arc = 0.01;
    int subType = 0;
    bool finished = false;
    bool wasCritical = false;
    bool hitSomeone = false;
    EffectSpritePtr sprite;

private:
    void syncSprite();
    void leaveFallen();
    void riders();
};
