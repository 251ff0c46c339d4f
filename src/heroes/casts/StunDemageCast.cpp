/*
 * Applies a stun and then a blast at the same point, radius and team, both in one execute call,
 * and removes itself straight afterwards.
 */
#include "heroes/casts/StunDemageCast.h"

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

StunDemageCast::StunDemageCast(double x, double y, double radius, int steps, double demage, int team)
    : x_(x), y_(y), radius_(radius), demage_(demage), steps_(steps), team_(team) {}

void StunDemageCast::execute() {
    CastEngine::setStun(x_, y_, radius_, steps_, true, 1, team_);
    CastEngine::bigBum(x_, y_, radius_, demage_, 0, true, team_);
    remove();
}
