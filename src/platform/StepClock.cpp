// Step clocks: sprites and transitions ticked by their owner, not the display.
#include "StepClock.h"

#include <algorithm>

#include "Internal.h"
#include "Runtime.h"

namespace plat {

StepClock::~StepClock() {
    // Moved out first: callbacks let go here may hold things whose
    // destructors reach back into the runtime.
    auto trs = std::move(transitions_);
    transitions_.clear();
    for (auto& t : trs) {
        t->done = true;
        t->tw.onComplete = nullptr;
    }
}

void StepClock::joinInternal(const std::shared_ptr<Sprite>& sprite, unsigned long ticket) {
    if (sprite) sprites_.push_back({sprite, sprite.get(), ticket});
}

void StepClock::joinInternal(const std::shared_ptr<detail::TransitionState>& transition) {
    if (transition) transitions_.push_back(transition);
}

double StepClock::nowMsInternal() const { return static_cast<double>(steps_) * kFrameMs; }

void StepClock::step() {
    if (stepping_) {
        detail::logMissingOnce("step clock: a tick asked for inside a tick was refused");
        return;
    }
    // A callback may drop the owner's last reference to the clock.
    auto keep = shared_from_this();
    stepping_ = true;
    ++steps_;
    const double now = nowMsInternal();
    const size_t nSprites = sprites_.size();
    const size_t nTransitions = transitions_.size();
    // Most listed sprites stand still (idle pooled effects, paused bodies):
    // they are passed over without taking a reference.
    for (size_t i = 0; i < nSprites; ++i) {
        const SpriteEntry& e = sprites_[i];
        if (e.sprite.expired()) continue;
        Sprite* sp = e.raw;
        if (sp->clockTicketInternal() != e.ticket || sp->removed() || !sp->isPlaying() || !sp->onStage()) continue;
        // Held across its events, which may drop every other reference
        // (and add sprites, moving the list: `e` is not read again).
        const SpritePtr held = e.sprite.lock();
        sp->stepFrameInternal();
    }
    for (size_t i = 0; i < nTransitions; ++i) {
        auto tr = transitions_[i];
        if (!tr->done) detail::advanceTransition(*tr, now);
    }
    // Let go of what can never tick again: sprites gone, removed or moved
    // to another clock, and finished transitions.
    sprites_.erase(std::remove_if(sprites_.begin(), sprites_.end(),
                                  [](const SpriteEntry& e) {
                                      return e.sprite.expired() || e.raw->removed() ||
                                             e.raw->clockTicketInternal() != e.ticket;
                                  }),
                   sprites_.end());
    transitions_.erase(std::remove_if(transitions_.begin(), transitions_.end(),
                                      [](const std::shared_ptr<detail::TransitionState>& t) { return t->done; }),
                       transitions_.end());
    stepping_ = false;
}

StepClockPtr makeStepClock() { return std::make_shared<StepClock>(); }

}  // namespace plat
