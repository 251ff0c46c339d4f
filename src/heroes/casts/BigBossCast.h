// Boss 133's special attack: by its health it summons lesser bosses, drains
// the life round it or calls fire down.
#pragma once

#include "heroes/casts/CastCommand.h"

class BigBossCast : public CastCommand {
public:
    explicit BigBossCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;
    int choice() const { return choice_; }

private:
    GameUnitWeak boss_;
    int choice_ = 0;
};

// What a boss unit's special attack starts (types 133, 134, 136).
void bossCast(const GameUnitPtr& boss);
