/*
 * Stuns in ten widening pulses, 3 steps apart, then pauses wave generation for as long as the last
 * stun lasts.
 */
#include "heroes/casts/ElementalFreezeCast.h"

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

ElementalFreezeCast::ElementalFreezeCast(const GameUnitPtr& hero, int power, EndFn end) : hero_(hero), power_(power) {
    onEnd = std::move(end);
}

void ElementalFreezeCast::execute() {
    GameUnitPtr h = hero_.lock();
    if (!h) return;
    lx_ = h->x;
    ly_ = h->y;
    team_ = h->team;
    Cues::ShowWhiteRectCommand::create(512, 384, 1024, 768, nullptr)->execute();
    for (int k = 1; k <= 10; ++k)
        after(3 * k, [this, k] {
            // If the hero is gone, the pulses go on from its last known place.
            if (GameUnitPtr m = hero_.lock()) lx_ = m->x, ly_ = m->y;
            // The radius grows slowly, then leaps: 100 at k = 1, 200 at k = 6, 1000 at k = 10.
            CastEngine::setStun(lx_, ly_, 1000.0 / (11 - k), 150 * power_, true, 2, team_);
            if (k != 10) return;
            GameEngine::current().generationPause = true;
            after(150 * power_, [this] {
                GameEngine::current().generationPause = false;
                end();
            });
        });
}
