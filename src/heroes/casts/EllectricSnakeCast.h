// Hero 6's draining lightning: a chain that weakens its victims for a while
// and lends the hero what it took.
#pragma once

#include "heroes/casts/CastCommand.h"

class EllectricSnakeCast : public CastCommand {
public:
    EllectricSnakeCast(const GameUnitPtr& hero, const GameUnitPtr& enemy, int power, EndFn onEnd = {});
    void execute() override;
    int victims() const { return victims_; }

private:
    void setDemage(const GameUnitPtr& u, int k);
    void giveBack(const GameUnitPtr& last);
    GameUnitWeak hero_, enemy_;
    int power_, victims_ = 0;
    double d_;
};
