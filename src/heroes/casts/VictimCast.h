// Hero 8's devouring: the hero eats a unit, taking its health and, for a
// while, its damage.
#pragma once

#include <memory>
#include <string>

#include "heroes/casts/CastCommand.h"
#include "heroes/casts/CastKit.h"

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
