/*
 * Runs a cast's timed steps and its single ending; both call shared_from_this, so a shared_ptr
 * must already own the cast.
 */
#include "heroes/casts/CastCommand.h"

#include "battle/GameEngine.h"
#include "core/GameTimersManager.h"

void CastCommand::remove() {
    removed_ = true;
    onEnd = nullptr;
}

void CastCommand::end() {
    if (ended_) return;
    ended_ = true;
    auto keep = shared_from_this();
    // Moved to a local first, so clearing the member cannot destroy the callback while it runs.
    EndFn cb = std::move(onEnd);
    onEnd = nullptr;
    if (cb) cb();
    remove();
}

void CastCommand::after(double steps, std::function<void()> fn) {
    auto self = shared_from_this();
    GameTimersManager::addTimer(steps, [self, fn = std::move(fn)] {
        if (GameEngine::active()) fn();
    });
}
