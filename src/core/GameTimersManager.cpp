/*
 * Counts timers in steps and runs their callbacks, which may themselves add or remove timers,
 * clear the set or destroy it. A finished or removed timer is marked with canDelete, moved to a
 * dropped list after the pass, and let go once no pass is running. The shared Life record tells a
 * running pass whether its set still exists.
 */
#include "core/GameTimersManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

void GameTimer::init(int total, Callback callback, std::any data) {
    currentTime = 0;
    totalTime = std::max(total, 0);
    collBack = std::move(callback);
    functionParams = std::move(data);
    canDelete = false;
}

// With a total of 3, three calls count up and the fourth fires; a total of 0 fires at once. Only
// the firing call returns true.
bool GameTimer::doStep() {
    if (canDelete) return false;
    if (currentTime >= totalTime) {
        // Marked first: a callback that removes its own timer or looks at
        // it sees it as done.
        canDelete = true;
        if (collBack) collBack(functionParams);
        return true;
    }
    ++currentTime;
    return false;
}

namespace GameTimersManager {

namespace {

TimerSet* g_current = nullptr;

TimerSet& defaultSet() {
    static auto* s = new TimerSet;  // never destroyed: timers may be added at exit
    return *s;
}

TimerSet& cur() { return g_current ? *g_current : defaultSet(); }

}  // namespace

int wholeSteps(double steps) {
    if (!(steps > 0)) return 0;  // below 0, and NaN
    const double up = std::ceil(steps);
    // Casting a double beyond the int range is undefined, so large values stop at INT_MAX. 2.1
    // steps become 3.
    if (up >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(up);
}

namespace {
// The list is emptied first because destroying a callback's captures can run code that reaches it
// again. Clearing the callback also breaks the cycle when it holds its own timer.
void letGo(std::vector<GameTimerPtr>& list) {
    std::vector<GameTimerPtr> taken;
    taken.swap(list);
    for (auto& t : taken) {
        t->canDelete = true;
        t->collBack = nullptr;
        t->functionParams.reset();
    }
}
}  // namespace

TimerSet::TimerSet() : life_(std::make_shared<Life>()) {}

TimerSet::~TimerSet() {
    if (g_current == this) g_current = nullptr;
    life_->alive = false;
    auto& orphans = life_->orphans;
    orphans.insert(orphans.end(), timers_.begin(), timers_.end());
    orphans.insert(orphans.end(), dropped_.begin(), dropped_.end());
    for (auto& t : orphans) t->canDelete = true;
    // A callback of this set may be running: the pass lets go for us.
    if (life_->passDepth == 0) letGo(orphans);
}

void TimerSet::releaseDropped() {
    if (life_->passDepth == 0) letGo(dropped_);
}

GameTimerPtr TimerSet::addTimer(double steps, GameTimer::Callback callback, std::any data) {
    auto t = std::make_shared<GameTimer>();
    t->init(wholeSteps(steps), std::move(callback), std::move(data));
    timers_.push_back(t);
    return t;
}

void TimerSet::doStep() {
    const std::shared_ptr<Life> life = life_;  // outlives the set if a callback drops it
    const unsigned generation = generation_;
    const size_t n = timers_.size();
    ++life->passDepth;
    // n is fixed, so timers added by a callback wait for the next pass. alive is tested before the
    // members, which are gone once the set is destroyed; a changed generation means clearIt() ran.
    for (size_t i = 0; i < n && life->alive && generation == generation_ && i < timers_.size(); ++i) {
        GameTimerPtr t = timers_[i];  // held: the callback may drop it
        t->doStep();
    }
    --life->passDepth;
    if (!life->alive) {
        if (life->passDepth == 0) letGo(life->orphans);
        return;
    }
    // Stable, so the remaining timers keep their firing order.
    auto firstDone = std::stable_partition(timers_.begin(), timers_.end(),
                                           [](const GameTimerPtr& t) { return !t->canDelete; });
    dropped_.insert(dropped_.end(), firstDone, timers_.end());
    timers_.erase(firstDone, timers_.end());
    releaseDropped();
}

void TimerSet::clearIt() {
    ++generation_;
    for (auto& t : timers_) t->canDelete = true;
    dropped_.insert(dropped_.end(), timers_.begin(), timers_.end());
    timers_.clear();
    releaseDropped();
}

void setCurrent(TimerSet* set) { g_current = set; }
TimerSet* current() { return g_current; }

GameTimerPtr addTimer(double steps, GameTimer::Callback callback, std::any data) {
    return cur().addTimer(steps, std::move(callback), std::move(data));
}

GameTimerPtr addTimer(double steps, std::function<void()> callback) {
    GameTimer::Callback cb;
    // An empty function leaves cb empty, which doStep() skips; wrapped, it would throw when
    // called.
    if (callback) cb = [fn = std::move(callback)](const std::any&) { fn(); };
    return addTimer(steps, std::move(cb), {});
}

// Only marks the timer; it stays listed until its set finishes a pass or is cleared.
bool removeTimer(const GameTimerPtr& timer) {
    if (!timer) return false;
    timer->canDelete = true;
    return true;
}

void doStep() { cur().doStep(); }
void clearIt() { cur().clearIt(); }
size_t count() { return cur().count(); }

void reset() {
    g_current = nullptr;
    defaultSet().clearIt();
}

}  // namespace GameTimersManager
