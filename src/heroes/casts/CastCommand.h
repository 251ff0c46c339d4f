// The form every cast shares: built with its parameters and an optional end
// callback, started once with execute, its timed steps on game-step timers,
// ended by calling the callback and then remove. remove cancels nothing: the
// steps already handed to timers still run and find what they need gone.
// A pending step holds its cast, so the battle's teardown (which drops every
// timer) frees every cast still running.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "combat/GameUnit.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"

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

// Shared helpers of the casts.
namespace CastKit {

bool alive(const GameUnitPtr& u);
bool alive(const GameUnitWeak& u);
bool isImba(int type);
int rnd(int lo, int hi);  // the battle's generator, both ends included
double uniform();
plat::GroupPtr back();
plat::GroupPtr units();
plat::GroupPtr effects();
plat::GroupPtr projectiles();
void fx(double x, double y, const std::string& sheet, const plat::GroupPtr& layer = nullptr,
        EffectsEngine::OptD rotation = {}, EffectsEngine::OptD xs = {}, EffectsEngine::OptD ys = {});
UnitPoint firePoint(const GameUnit& u);

// The hiding protocol: the hero's body leaves the field (its followers parked
// on a twin far outside it when asked) and comes back as a new body.
struct Hidden {
    double hp = 0, x = 0, y = 0;
    GameUnitPtr twin;
    bool withTwin = false;
    bool returned = false;
};
Hidden hide(Hero& hero, bool withTwin);
// Brings the hero back at (x, y) once; nothing when the battle or the hero
// is gone.
void bringBack(Hero& hero, Hidden& h, double x, double y);

}  // namespace CastKit
