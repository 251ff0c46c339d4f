/*
 * Shuffles the boss types, gives each a random road and a point in its middle part, then opens a
 * portal there and creates the boss 6 steps later. The random choices are all made at once in
 * execute, while the timers look the road up again when they fire. The portal and the boss share
 * one random offset so that they appear together.
 */
#include "heroes/casts/CreateEnemysCast.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "battle/Way.h"
#include "core/SoundManager.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

CreateEnemysCast::CreateEnemysCast(std::vector<int> types, EndFn end)
    : types_(std::move(types)), n_(static_cast<int>(types_.size())) {
    onEnd = std::move(end);
}

void CreateEnemysCast::execute() {
    // A Fisher-Yates shuffle, run on the battle's generator like the other rolls here.
    for (size_t i = types_.size(); i > 1; --i)
        std::swap(types_[i - 1], types_[static_cast<size_t>(rnd(0, static_cast<int>(i) - 1))]);
    const int level = GameEngine::current().level;
    const int lines = Way::getLinesCount(level);
    if (lines <= 0 || types_.empty()) return;
    auto list = types_;
    while (!list.empty()) {
        const int line = rnd(1, lines);
        const UnitPath& way = Way::getWay(level, line);
        const int m = static_cast<int>(way.size());
        if (m == 0) {
            list.erase(list.begin());
            continue;
        }
        const int third = std::max(1, m / 3);
        // The index counts from 1. A road of 30 points gives 10 plus 1 to 10, so 11 to 20; a road
        // of 1 or 2 points gives 1.
        const int index = std::clamp(m / 3 + rnd(1, third), 1, m);
        const int type = list.front();
        list.erase(list.begin());
        // What remains in the list sets the delay, so three types get k = 2, 1, 0 and wait 40, 20
        // and 0 steps. The first type taken therefore arrives last, which is why k == n_ - 1 ends
        // the cast.
        const int k = static_cast<int>(list.size());
        const UnitPoint rp{static_cast<double>(rnd(-50, 50)), static_cast<double>(rnd(-50, 50))};
        after(20 * k, [this, line, index, type, k, rp, level] {
            const UnitPath& w = Way::getWay(level, line);
            if (w.empty()) return;
            const UnitPoint p = w[static_cast<size_t>(std::min<int>(index, static_cast<int>(w.size())) - 1)];
            fx(p.x * S + rp.x, p.y * S + rp.y - 20, "manEffects/hero3/EnimalHide", back());
            SoundManager::playSound("sndPortal");
            after(6, [this, line, index, type, k, rp, level] {
                UnitPath road;
                for (const UnitPoint& q : Way::getWay(level, line)) road.push_back({q.x * S, q.y * S});
                GameEngine::createMan(road, type, index, TEAM_ENEMY, true, rp);
                if (k == n_ - 1) end();
            });
        });
    }
}
