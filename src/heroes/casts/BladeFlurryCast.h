// Hero 8's hidden flurries: the body hides while n blows fall, one every
// few steps, each showing the next of the six hit effects in a shuffled order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "heroes/casts/CastCommand.h"
#include "heroes/casts/CastKit.h"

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

// The blade hits' procs of hero 8's passives 38 and 40.
void bladeProcs(const GameUnitPtr& target, const GameUnitPtr& twin);
