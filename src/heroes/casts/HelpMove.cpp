/*
 * Reads the current wave to learn which roads are in use, then places a squad at the last point of
 * each such road and sends it along that road. Everything happens in one call with no timers, so
 * end() follows directly.
 */
#include "heroes/casts/HelpMove.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "battle/Way.h"
#include "core/MagicIds.h"
#include "core/UnitTypeIds.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

HelpMove::HelpMove(int power, EndFn end) : power_(power) { onEnd = std::move(end); }

void HelpMove::execute() {
    GameEngine::Battle& b = GameEngine::current();
    const int l11 = Hero::getMagicData(MagicId::CALL_OF_THE_WILD).power;
    // Power 1 gives DIRE_LIZARD itself and power 3 the type two ids further on, so those ids must
    // stay consecutive.
    const int animal = l11 > 0 ? UnitType::DIRE_LIZARD + l11 - 1 : UnitType::DIRE_LIZARD;
    // A wave counter past the last wave still reads the last one.
    const int w = std::min(b.currentWave, b.waveCount);
    const WaveTable* table = GameInfo::LevelEnemys(b.level);
    const auto roads = Way::getWayPointsArray();
    for (size_t i = 0; i < roads.size(); ++i) {
        if (!table || w < 1 || static_cast<size_t>(w) > table->size()) break;
        const Wave& wave = (*table)[static_cast<size_t>(w - 1)];
        // Entry i of the wave belongs to road i, and only the first group in it decides whether
        // the road counts as used.
        if (i >= wave.size() || wave[i].empty() || wave[i].front().type == 0 || wave[i].front().count == 0) continue;
        if (roads[i].empty()) continue;
        const UnitPoint end = roads[i].back();
        std::vector<int> squad = {animal};
        // Whole-number division: power 1 adds one spitter, 2 or 3 add two, 4 adds three.
        for (int k = 0; k < 1 + power_ / 2; ++k) squad.push_back(UnitType::THORN_SPITTER);
        for (int t : squad)
            if (GameUnitPtr u = GameEngine::createManInPos(end.x * S, end.y * S, t, TEAM_PLAYER))
                u->goWayPoints(static_cast<int>(i) + 1);
    }
    end();
}
