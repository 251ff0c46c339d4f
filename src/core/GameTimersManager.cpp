#include "core/GameTimersManager.h"

#include <algorithm>
#include <vector>

void GameTimer::init(double total, Callback callback, std::any data) {
    currentTime = 0;
    totalTime = total;
    collBack = std::move(callback);
    functionParams = std::move(data);
    canDelete = false;
}

bool GameTimer::doStep() {
    if (canDelete) return false;
    if (currentTime == totalTime) {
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

std::vector<GameTimerPtr> g_timers;
// Bumped by clearIt, so a pass in progress knows its list is gone.
unsigned g_generation = 0;
int g_passDepth = 0;
// Timers that left the list; their callbacks are let go once no pass can
// be running one of them, which also breaks cycles through captured owners.
std::vector<GameTimerPtr> g_dropped;

void releaseDropped() {
    if (g_passDepth > 0) return;
    std::vector<GameTimerPtr> dropped;
    dropped.swap(g_dropped);
    for (auto& t : dropped) {
        t->collBack = nullptr;
        t->functionParams.reset();
    }
}

}  // namespace

GameTimerPtr addTimer(double steps, GameTimer::Callback callback, std::any data) {
    auto t = std::make_shared<GameTimer>();
    t->init(steps, std::move(callback), std::move(data));
    g_timers.push_back(t);
    return t;
}

GameTimerPtr addTimer(double steps, std::function<void()> callback) {
    GameTimer::Callback cb;
    if (callback) cb = [fn = std::move(callback)](const std::any&) { fn(); };
    return addTimer(steps, std::move(cb), {});
}

bool removeTimer(const GameTimerPtr& timer) {
    if (!timer) return false;
    timer->canDelete = true;
    return true;
}

void doStep() {
    const unsigned generation = g_generation;
    const size_t n = g_timers.size();
    ++g_passDepth;
    for (size_t i = 0; i < n && generation == g_generation && i < g_timers.size(); ++i) {
        GameTimerPtr t = g_timers[i];  // held: the callback may drop it
        t->doStep();
    }
    --g_passDepth;
    auto firstDone = std::stable_partition(g_timers.begin(), g_timers.end(),
                                           [](const GameTimerPtr& t) { return !t->canDelete; });
    g_dropped.insert(g_dropped.end(), firstDone, g_timers.end());
    g_timers.erase(firstDone, g_timers.end());
    releaseDropped();
}

void clearIt() {
    ++g_generation;
    for (auto& t : g_timers) t->canDelete = true;
    g_dropped.insert(g_dropped.end(), g_timers.begin(), g_timers.end());
    g_timers.clear();
    releaseDropped();
}

size_t count() { return g_timers.size(); }

void reset() {
    clearIt();
}

}  // namespace GameTimersManager
