// Hero 4's health exchange: the hero and a unit swap their health shares.
#pragma once

#include <memory>

#include "heroes/casts/CastCommand.h"

class LifeExchange : public CastCommand {
public:
    LifeExchange(const std::shared_ptr<Hero>& hero, const GameUnitPtr& unit, int power, EndFn onEnd = {});
    void execute() override;

private:
    std::weak_ptr<Hero> hero_;
    GameUnitWeak unit_;
};
