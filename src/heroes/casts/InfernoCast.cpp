/*
 * Lights a burning ground at the spot for the given team and damage, adds dust and an emitter of
 * fire rings, and calls end() straight away without waiting for any of them to finish.
 */
#include "heroes/casts/InfernoCast.h"

#include "battle/Cues.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

InfernoCast::InfernoCast(double x, double y, int team, double demage, EndFn end)
    : x_(x), y_(y), demage_(demage), team_(team) {
    onEnd = std::move(end);
}

void InfernoCast::execute() {
    CastEngine::setFire(x_, y_, 60, demage_, true, team_);
    fx(x_, y_, "manEffects/hero3/DeathDust", back());
    Cues::CreateScaleRoundEmiter(x_, y_, "manEffects/hero3/BeastFireEffect", 80, 8, units(), false, false, 4, 2,
                                     0.1, false)
        .execute();
    end();
}
