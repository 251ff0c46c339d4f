// The battle-engine calls through which the hero magics strike: area effects,
// unit queries, projectiles, summons and traps. Each forwards to the battle
// engine unchanged; a listener, when one is set, hears every call first with
// its radius, amount and team as the magic passed them, so the magics' numbers
// can be checked without reading them back off the units.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/GameEngine.h"

namespace CastEngine {

struct Call {
    std::string op;
    double x = 0, y = 0, radius = 0, amount = 0;
    int steps = 0, team = 0, kind = 0;
};
using Listener = std::function<void(const Call&)>;
void setListener(Listener l);

bool bigBum(double x, double y, double radius, double damage, int armorKind = 0, bool all = true, int team = 1);
void setStun(double x, double y, double radius, int steps, bool all = true, int stunKind = 1, int team = 1);
void setFire(double x, double y, double radius, double damage, bool all = true, int team = 1);
void setFear(double x, double y, double radius, int steps, bool all = true, int team = 1);
bool heelSomeOne(double x, double y, double radius, double amount, int team = 1, bool all = true,
                 bool sameTeam = true, bool percent = false);
void setEffectMultiLight(double x, double y, int jumps, double damage, int team = 1);
void setEffectsElectric(double x1, double y1, double x2, double y2);
std::vector<GameUnitPtr> getUnits(double x, double y, double radius, int team = 1, bool sameTeam = false);
void fireBallFall(double fromX, double fromY, double toX, double toY, double radius, double damage, int kind,
                  int steps, const plat::GroupPtr& layer = nullptr, int damageClass = 3, int team = 1);
void createRocket(double damage, double radius, double x, double y, int kind, const GameUnitPtr& target,
                  double angle, double targetX = 0, double targetY = 0, int damageClass = 0, int team = 1);
void createSkeletomWhithAnim(int unitType, int effectSteps, const std::string& effectSheet, int startPoint,
                             const UnitPath& road, double x, double y, int team, int facing, UnitPoint offset,
                             int delay, bool isBot = true, int life = 0);
// A level trap of the given kind through the heroes' world service; nothing
// when no one builds traps.
void trap(int kind, double x, double y, int team, int power);
// A summoned follower, heard as "friend" with its type as kind.
void heard(const Call& c);

}  // namespace CastEngine
