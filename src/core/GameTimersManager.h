// One-shot timers counted in game steps rather than milliseconds, so that
// whatever they time stops while the battle is paused and runs three times
// as fast at fast-forward.
//
// A battle owns its timers: it makes a TimerSet, makes it current for its
// life and drops it whole at teardown. The calls below act on the current
// set; with none, on a default set (menus and tests).
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

class GameTimer {
public:
    using Callback = std::function<void(const std::any& data)>;

    void init(int total, Callback callback, std::any data);
    // This timer's part of a pass: answers true when it fired.
    bool doStep();

    int currentTime = 0;
    int totalTime = 0;  // whole steps, 0 or more
    Callback collBack;
    std::any functionParams;
    bool canDelete = false;  // fired or removed
};
using GameTimerPtr = std::shared_ptr<GameTimer>;

namespace GameTimersManager {

// The whole steps a request of `steps` waits: a fraction is rounded up
// (1.5 waits 2 steps), a count below 0 (or not a number) becomes 0, and a
// count past the int range is capped at its largest value.
int wholeSteps(double steps);

// The timers of one battle, in the order added.
class TimerSet {
public:
    TimerSet();
    TimerSet(const TimerSet&) = delete;
    TimerSet& operator=(const TimerSet&) = delete;
    // Drops every timer without calling one, and stops being current. Safe
    // from inside one of its own callbacks: the rest of that pass is skipped.
    ~TimerSet();

    GameTimerPtr addTimer(double steps, GameTimer::Callback callback, std::any data = {});
    void doStep();
    void clearIt();
    size_t count() const { return timers_.size(); }

private:
    void releaseDropped();
    // What a pass must still reach after the set is gone: a set destroyed
    // by one of its own callbacks leaves its timers here, and the pass lets
    // go of them once no callback of theirs is running.
    struct Life {
        bool alive = true;
        int passDepth = 0;
        std::vector<GameTimerPtr> orphans;
    };
    std::vector<GameTimerPtr> timers_;
    // Bumped by clearIt, so a pass in progress knows its list is gone.
    unsigned generation_ = 0;
    // Timers that left the list; their callbacks are let go once no pass can
    // be running one of them, which also breaks cycles through captured owners.
    std::vector<GameTimerPtr> dropped_;
    std::shared_ptr<Life> life_;
};

// The set the calls below use; null goes back to the default set. The
// caller keeps the set alive while it is current (its destructor unsets it).
void setCurrent(TimerSet* set);
TimerSet* current();  // null when the default set is in use

// The callback runs once, with data, in the (n + 1)-th pass that steps the
// timer, n being wholeSteps(steps). A timer added by a callback waits for
// the next pass.
GameTimerPtr addTimer(double steps, GameTimer::Callback callback, std::any data = {});
GameTimerPtr addTimer(double steps, std::function<void()> callback);
// Safe at any time, also for a fired, removed or dropped timer, and for one
// of a set that is gone; answers false only for a null handle.
bool removeTimer(const GameTimerPtr& timer);
// One pass, once per game step.
void doStep();
// Drops every timer without calling one; safe inside a callback, where the
// rest of the pass then steps nothing.
void clearIt();

size_t count();
// No current set, and the default set cleared (between tests).
void reset();

}  // namespace GameTimersManager
