// Casts that take the hero's body off the field while they act and bring the
// hero back: the rocket flight of hero 6 and hero 8's blade strikes and
// devouring.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "heroes/casts/CastCommand.h"

class GinRocketCast : public CastCommand {
public:
    GinRocketCast(const std::shared_ptr<Hero>& hero, double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    std::weak_ptr<Hero> hero_;
    double x_, y_;
    int power_;
    CastKit::Hidden hidden_;
};

// Hero 8's hidden flurries: the body hides while n blows fall, one every
// few steps, each showing the next of the six hit effects in a shuffled order.
class BladeFlurryCast : public CastCommand {
public:
    void execute() override;
    int hits() const { return n_; }

protected:
    BladeFlurryCast(const std::shared_ptr<Hero>& hero, int n, double every, EndFn onEnd);
    virtual void blow(int k) = 0;
    // The effect of this blow; the next blow shows the one after it.
    std::string nextEffect();
    std::weak_ptr<Hero> hero_;
    int n_;
    double every_;
    double demage_ = 0;
    std::vector<std::string> effects_;
    size_t cursor_ = 0;
    CastKit::Hidden hidden_;
};

class BladeKillCast : public BladeFlurryCast {
public:
    BladeKillCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& enemy, int power, EndFn onEnd = {});

private:
    void blow(int k) override;
    void eventEnd();
    GameUnitWeak enemy_;
};

class BladeStormCast : public BladeFlurryCast {
public:
    BladeStormCast(const std::shared_ptr<Hero>& hero, int power, EndFn onEnd = {});

private:
    void blow(int k) override;
};

class VictimCast : public CastCommand {
public:
    VictimCast(const std::shared_ptr<Hero>& hero, const GameUnitPtr& victim, int power, EndFn onEnd = {});
    void execute() override;

private:
    void eventHeroTP();
    void eventHeroTPBack();
    std::weak_ptr<Hero> hero_;
    GameUnitWeak victim_, buffed_;
    int power_;
    double bonus_ = 0;
    std::string effect_;
    CastKit::Hidden hidden_;
};

// The blade hits' procs of hero 8's passives 38 and 40.
void bladeProcs(const GameUnitPtr& target, const GameUnitPtr& twin);
