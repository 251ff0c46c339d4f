// Hero 5's seizing: an enemy is taken off its road and fights for the hero,
// stronger, for a while.
#pragma once

#include <memory>

#include "heroes/casts/CastCommand.h"

class SetFriendCast : public CastCommand {
public:
    SetFriendCast(const GameUnitPtr& enemy, const std::shared_ptr<Hero>& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitPtr heroBody() const;
    GameUnitWeak enemy_;
    std::weak_ptr<Hero> hero_;
    int power_;
    int type_ = 0;
    double hp_ = 0;
};
