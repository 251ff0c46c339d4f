// One-shot timers counted in game steps rather than milliseconds, so that
// whatever they time stops while the battle is paused and runs three times
// as fast at fast-forward.
#pragma once

#include <any>
#include <functional>
#include <memory>

class GameTimer {
public:
    using Callback = std::function<void(const std::any& data)>;

    void init(double total, Callback callback, std::any data);
    // This timer's part of a pass: answers true when it fired.
    bool doStep();

    int currentTime = 0;
    double totalTime = 0;  // whole steps; a count no step reaches never fires
    Callback collBack;
    std::any functionParams;
    bool canDelete = false;  // fired or removed
};
using GameTimerPtr = std::shared_ptr<GameTimer>;

namespace GameTimersManager {

// The callback runs once, with data, in the (steps + 1)-th pass that steps
// the timer. A timer added by a callback waits for the next pass.
GameTimerPtr addTimer(double steps, GameTimer::Callback callback, std::any data = {});
GameTimerPtr addTimer(double steps, std::function<void()> callback);
// Safe at any time, also for a fired, removed or dropped timer; answers
// false only for a null handle.
bool removeTimer(const GameTimerPtr& timer);
// One pass, once per game step.
void doStep();
// Drops every timer without calling one; safe inside a callback, where the
// rest of the pass then steps nothing.
void clearIt();

size_t count();
void reset();

}  // namespace GameTimersManager
