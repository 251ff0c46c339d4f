// What the battle loop needs of a projectile (an entry of fireballsArray):
// FireBall (ballistic) and Rocket (homing) are its two kinds.
#pragma once

#include <memory>

class Projectile {
public:
    virtual ~Projectile() = default;
    // One game step; true once the projectile has landed, hit or was removed.
    virtual bool doSome() = 0;
    // Removes its sprite; the next doSome answers true. Safe to repeat.
    virtual void remove() = 0;
};
using ProjectilePtr = std::shared_ptr<Projectile>;
