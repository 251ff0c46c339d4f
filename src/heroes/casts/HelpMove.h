// Hero 3's reinforcements: a squad of animals walks in from the end of each
// road the current wave uses.
#pragma once

#include "heroes/casts/CastCommand.h"

class HelpMove : public CastCommand {
public:
    explicit HelpMove(int power, EndFn onEnd = {});
    void execute() override;

private:
    int power_;
};
