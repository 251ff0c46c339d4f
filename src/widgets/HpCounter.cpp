/*
 * Turns a health value into a frame number and shows it on a sprite. frameFor does the arithmetic
 * without touching the sprite, and setProgress applies its result.
 */
#include "widgets/HpCounter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFrames = 25;
}

HpCounterPtr HpCounter::create(const plat::GroupPtr& parent) {
    auto c = std::make_shared<HpCounter>();
    c->sprite = EffectsEngine::createSprite(0, 0, "HpCounter", parent, kFrames);
    return c;
}

int HpCounter::frameFor(double hp, double maxHp, int frames) {
    if (!(hp >= 0)) return 0;  // negative or not a number: leave the bar alone
    const int last = std::max(frames, 1);
    double fraction = 0;
    if (maxHp > 0) {
        fraction = hp / maxHp;
    } else {
        fraction = hp > 0 ? 1 : 0;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Rounds down, so the full frame needs full health: of 25 frames, 50/100 gives floor(12) + 1 =
    // 13 and 99/100 gives 24.
    const int frame = static_cast<int>(std::floor(fraction * (last - 1))) + 1;
    return std::clamp(frame, 1, last);
}

void HpCounter::setProgress(double hp, double maxHp) {
    if (!sprite) return;
    const int f = frameFor(hp, maxHp, sprite->numFrames());
    if (f > 0) sprite->setFrame(f);
}

void HpCounter::clearIt() {
    if (sprite) EffectsEngine::removeAnimation(sprite);
    // Later setProgress calls then do nothing.
    sprite.reset();
}
