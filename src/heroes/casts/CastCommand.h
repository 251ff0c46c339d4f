// The form every cast shares: built with its parameters and an optional end
// callback, started once with execute, its timed steps on game-step timers,
// ended by calling the callback and then remove. remove cancels nothing: the
// steps already handed to timers still run and find what they need gone.
// A pending step holds its cast, so the battle's teardown (which drops every
// timer) frees every cast still running.
#pragma once

#include <functional>
#include <memory>

#include "combat/GameUnit.h"

class Hero;

class CastCommand : public std::enable_shared_from_this<CastCommand> {
public:
    using EndFn = std::function<void()>;
    virtual ~CastCommand() = default;
    virtual void execute() = 0;
    void remove();
    bool removed() const { return removed_; }
    EndFn onEnd;

protected:
    // onEnd, then remove; only the first call counts.
    void end();
    void after(double steps, std::function<void()> fn);
    bool removed_ = false;
    bool ended_ = false;
};
using CastPtr = std::shared_ptr<CastCommand>;
