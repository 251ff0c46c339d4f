// What the battle loop needs of a projectile (an entry of fireballsArray):
// FireBall (ballistic) and Rocket (homing) are its two kinds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/GameUnit.h"
#include "platform/Display.h"

class Projectile {
public:
    virtual ~Projectile() = default;
    // One game step; true once the projectile has landed, hit or was removed.
    virtual bool doSome() = 0;
    // Removes its sprite; the next doSome answers true. Safe to repeat.
    virtual void remove() = 0;
};
using ProjectilePtr = std::shared_ptr<Projectile>;

// The services a landing or a hit goes through. They start as the battle
// engine's (and, for the hero and road parts, as nothing until those
// modules install theirs); tests replace them with recording fakes.
struct ProjectileWorld {
    std::function<bool(double damage, int damageClass, double x, double y, int team, int subKind)> setDemage;
    std::function<bool(double x, double y, double radius, double damage, int damageClass, bool all, int team)>
        bigBum;
    std::function<void(double x, double y, double radius, double damage, bool all, int team)> setFire;
    std::function<void(double x, double y, double radius, double damage, bool all, int team)> setPoison;
    std::function<void(double x, double y, double radius, int steps, bool all, int team)> setFear;
    std::function<void(double x, double y, double radius, int steps, bool all, int team)> setSleep;
    std::function<void(double x, double y, double radius, int steps, bool all, int stunKind, int team)> setStun;
    std::function<void(double x, double y, const std::string& value, const std::string& iconSheet)> createHpOut;
    // The learned passive magics {magicType, level} of the hero whose body
    // has this unit type; empty for other types.
    std::function<std::vector<std::pair<int, int>>(int unitType)> pasivSkills;
    // Runs one passive spell of a bolt's hit (stun chance, vampiric strike,
    // freeze-or-fire chance) for the hero whose body has shooterType.
    std::function<void(int magicType, int level, const GameUnitPtr& target, int shooterType)> passiveSpell;
    // Road points (battle px) from the road nearest to (x, y) towards its
    // start, or towards its end.
    std::function<UnitPath(double x, double y, bool towardsStart)> wayPointsForDefender;
};
ProjectileWorld& projectileWorld();
void resetProjectileWorld();

// Trails and small one-shots of projectiles, many a second: finished
// sprites are kept per sheet and parent and played again rather than made
// anew.
namespace ProjectileTrails {
void play(const std::string& sheet, double x, double y, double rotation, double xScale = 1, double yScale = 1,
          const plat::GroupPtr& parent = nullptr);
size_t pooledCount();  // sprites the pool holds, busy or idle
size_t busyCount();
void clear();
}  // namespace ProjectileTrails
