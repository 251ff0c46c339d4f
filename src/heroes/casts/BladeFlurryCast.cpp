/*
 * Sets up a flurry for its derived classes: the blows are put on timers, the hero is hidden, and
 * blow() does the striking. Bringing the hero back and finishing the cast are the derived class's
 * work, since nothing here does it after the last blow.
 */
#include "heroes/casts/BladeFlurryCast.h"

#include <algorithm>

#include "core/MagicIds.h"
#include "heroes/AddFriendChance.h"
#include "heroes/Hero.h"
#include "heroes/KillChance.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

namespace {

std::vector<std::string> shuffledHits() {
    std::vector<std::string> v;
    for (int i = 1; i <= 6; ++i) v.push_back("manEffects/hero8/HitEffect" + std::to_string(i));
    // Swaps from the back with a random place at or before it, so no effect is lost or doubled.
    for (size_t i = v.size() - 1; i > 0; --i) std::swap(v[i], v[static_cast<size_t>(rnd(0, static_cast<int>(i)))]);
    return v;
}

}  // namespace

void bladeProcs(const GameUnitPtr& target, const GameUnitPtr& twin) {
    PasivSpells::KillChance{target, 10.0 * Hero::getMagicData(MagicId::DEATHBLOW).power}.execute();
    if (twin && target)
        PasivSpells::AddFriendChance{twin, Hero::getMagicData(MagicId::MIRROR_IMAGE).power, true, target->x,
                                     target->y}.execute();
}

BladeFlurryCast::BladeFlurryCast(const std::shared_ptr<Hero>& hero, int n, double every, EndFn end)
    : hero_(hero), n_(n), every_(every) {
    onEnd = std::move(end);
}

void BladeFlurryCast::execute() {
    auto hero = hero_.lock();
    if (!hero || !hero->isAlive()) {
        remove();
        return;
    }
    effects_ = shuffledHits();
    // Read once, so a change to the hero's attack during the flurry does not alter later blows.
    demage_ = hero->man->demageArray.size() > 1 ? hero->man->demageArray[1] : 0;
    // Counting from 1 puts the last blow at every_ * n_ steps.
    for (int k = 1; k <= n_; ++k) after(every_ * k, [this, k] { blow(k); });
    hidden_ = hide(*hero, true);
}

// Wraps round, so six blows show six different effects before one repeats. The list must be filled
// by execute() first.
std::string BladeFlurryCast::nextEffect() {
    std::string e = effects_[cursor_];
    cursor_ = (cursor_ + 1) % effects_.size();
    return e;
}
