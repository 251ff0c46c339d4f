// Hero 6's rocket flight: the body leaves, falls as a rocket on the aim and
// comes back there.
#pragma once

#include <memory>

#include "heroes/casts/CastCommand.h"
#include "heroes/casts/CastKit.h"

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
