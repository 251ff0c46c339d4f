/*
 * Draws random enemies of the boss, marks the spot where each stands and starts an InfernoCast
 * there 180 steps later. The spots are fixed at the mark, so a unit that walks on can leave the
 * fire behind, and the boss's death does not stop it.
 */
#include "heroes/casts/InfernoBossCast.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"
#include "heroes/casts/InfernoCast.h"

using namespace CastKit;

InfernoBossCast::InfernoBossCast(const GameUnitPtr& boss, int count, EndFn end)
    : boss_(boss), count_(std::max(1, count)) {
    onEnd = std::move(end);
}

void InfernoBossCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    auto list = CastEngine::getUnits(b->x, b->y, 800 * S, b->team);
    // Asked for three with two in reach, it marks two; the draw below then never meets an empty
    // list.
    count_ = std::min<int>(count_, static_cast<int>(list.size()));
    const int team = b->team;
    for (int r = 0; r < count_; ++r) {
        const size_t pick = static_cast<size_t>(rnd(0, static_cast<int>(list.size()) - 1));
        const GameUnitPtr u = list[pick];
        // Taken out so that no unit is marked twice.
        list.erase(list.begin() + static_cast<long>(pick));
        const double x = u->x, y = u->y;
        fx(x, y, "manEffects/castEffects/Attack3_1_67Effect", effects());
        SoundManager::playSound("sndNoMagic");
        EffectsEngine::createLiteEffects(x, y, "casts/AlertAnimation", back(), 9, 20);
        after(180, [this, x, y, team] {
            std::make_shared<InfernoCast>(x, y, team)->execute();
            // Counts the falls, so the last one ends the cast.
            if (++fired_ >= count_) end();
        });
    }
}
