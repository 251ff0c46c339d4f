// The battle being shown and the stand-in, the logic generator and the
// small shared operations.
// The rest of the battle is split by concern: GameEngineScene.cpp (start,
// teardown, tap), GameEngineLoop.cpp (frames, steps, speed, pause),
// GameEngineWaves.cpp (waves, lives, money, gold, deaths), GameEngineArea.cpp
// (area effects, queries, factories) and GameEngineEnd.cpp (end of battle).
#include "battle/GameEngine.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngineInternal.h"
#include "combat/Tower.h"
#include "core/GameData.h"

namespace GameEngine {

namespace {

std::unique_ptr<Battle>& standIn() {
    static std::unique_ptr<Battle> s;
    return s;
}

}  // namespace

namespace detail {

std::unique_ptr<Battle>& shownBattle() {
    // Never destroyed: a battle still shown when the program ends is left to
    // the system, not torn down after the modules it calls are gone.
    static auto* shown = new std::unique_ptr<Battle>();
    return *shown;
}

}  // namespace detail

void resetStandIn() { standIn().reset(new Battle()); }

double Rng::uniform() { return std::generate_canonical<double, 53>(eng_); }
int Rng::range(int lo, int hi) {
    if (hi <= lo) return lo;
    const int span = hi - lo + 1;
    return lo + std::min(span - 1, static_cast<int>(uniform() * span));
}

double DEMAGE_RANGE() { return 15 * GameData::SCALE_CONST; }
Battle& detail::standInBattle() {
    if (!standIn()) resetStandIn();
    return *standIn();
}

void unlockTower(int unitType) { Tower::unlockTower(unitType, GameData::get().CurrentLevel); }

double normRotation(double a) {
    if (!std::isfinite(a)) return 0;
    // As if 360 were added or taken off one turn at a time: 720 stops at 360.
    if (a > 360) a -= 360 * std::ceil((a - 360) / 360);
    if (a < 0) a += 360 * std::ceil(-a / 360);
    return std::clamp(a, 0.0, 360.0);
}

void animateMoneys() {}

std::vector<GameUnitPtr> concat(const std::vector<GameUnitPtr>& a, const std::vector<GameUnitPtr>& b) {
    std::vector<GameUnitPtr> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace GameEngine
