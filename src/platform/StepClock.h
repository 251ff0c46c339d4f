// A clock that ticks only when its owner says so. The battle advances its
// sprites and its step-timed transitions on one of these inside each game
// step, so an animation keeps the same pace against the game logic at
// normal speed and at fast-forward, and a paused battle freezes them all.
#pragma once

#include <memory>
#include <vector>

#include "Display.h"

namespace plat {

namespace detail {
struct TransitionState;
}

class StepClock : public std::enable_shared_from_this<StepClock> {
public:
    StepClock() = default;
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;
    // Its transitions end without calling back; its sprites stand still
    // until given another clock (or null, the display clock).
    ~StepClock();

    // One tick: every playing on-stage sprite of the clock advances by its
    // step pace (one sheet frame unless told otherwise), whatever its time
    // scale, and fires its "sprite" events now, in the order the sprites joined; then every transition of
    // the clock advances by one display frame's worth (1000/30 ms) of its
    // tween time. Sprites and transitions that join during a tick start on
    // the next one. A tick asked for from inside a tick is refused (logged).
    void step();

    // Ticks so far.
    long long steps() const { return steps_; }
    // Sprites on the clock that are still alive and not removed, playing or
    // not; and the transitions it still lists (finished ones wait to be let
    // go at the end of the next tick).
    size_t spriteCount() const;
    size_t transitionCount() const { return transitions_.size(); }

    // Internal: Sprite::setClock and transitionTo hand their objects here.
    void joinInternal(const std::shared_ptr<Sprite>& sprite, unsigned long ticket);
    void joinInternal(const std::shared_ptr<detail::TransitionState>& transition);
    // Internal: Sprite::play of a sprite on this clock that the clock let
    // sleep when it found it standing still.
    void wakeInternal(const std::shared_ptr<Sprite>& sprite, unsigned long ticket);
    double nowMsInternal() const;

private:
    struct SpriteEntry {
        std::weak_ptr<Sprite> sprite;
        // Read only while `sprite` is not expired: the tick runs on one
        // thread, so nothing can free it between that test and the read.
        Sprite* raw;
        unsigned long ticket;
    };
    struct Woken {
        SpriteEntry entry;
        bool visited;
    };
    bool visit(SpriteEntry& e);
    void mergeIn(std::vector<SpriteEntry>& more);
    // Every sprite that joined, in joining order (the order of the tickets),
    // swept of the gone ones as it grows: what spriteCount reads.
    std::vector<SpriteEntry> members_;
    size_t sweepAt_ = 64;
    // Those that may be playing, in joining order: a tick walks only these,
    // so the many sprites that stand still (idle pooled effects, paused
    // bodies) cost nothing until played again.
    std::vector<SpriteEntry> awake_;
    std::vector<SpriteEntry> nextAwake_;
    // Joined or played during a tick: merged into awake_ after it.
    std::vector<Woken> woken_;
    // Played between ticks: merged in as the next tick begins.
    std::vector<SpriteEntry> pending_;
    unsigned long lastJoined_ = 0;
    unsigned long cursor_ = 0;  // ticket being visited
    std::vector<std::shared_ptr<detail::TransitionState>> transitions_;
    long long steps_ = 0;
    bool stepping_ = false;
};

StepClockPtr makeStepClock();

}  // namespace plat
