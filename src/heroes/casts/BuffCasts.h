// Casts that strengthen the hero's own body for a while: hero 6's draining
// lightning and extra bolts, hero 7's burning rage, whirlwind and freeze.
#pragma once

#include <vector>

#include "heroes/casts/CastCommand.h"

class EllectricSnakeCast : public CastCommand {
public:
    EllectricSnakeCast(const GameUnitPtr& hero, const GameUnitPtr& enemy, int power, EndFn onEnd = {});
    void execute() override;
    int victims() const { return victims_; }

private:
    void setDemage(const GameUnitPtr& u, int k);
    GameUnitWeak hero_, enemy_;
    int power_, victims_ = 0;
    double d_;
};

class TriplShotCast : public CastCommand {
public:
    static int shotsCount;
    TriplShotCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;
    // One ranged shot of a unit of hero 6's body type, with its extra bolts.
    static void doShot(const GameUnitPtr& shooter);

private:
    GameUnitWeak hero_;
    int power_;
};

class ElementalDamageCast : public CastCommand {
public:
    ElementalDamageCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
    double bonus_;
};

class ElementalRoundCast : public CastCommand {
public:
    ElementalRoundCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
};

class ElementalFreezeCast : public CastCommand {
public:
    ElementalFreezeCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
    double lx_ = 0, ly_ = 0;
    int team_ = TEAM_PLAYER;
};
