// Casts that strike the ground: the lightning storm, the lines of strikes
// (fire line, boss spikes, spike line), the spike rings, the rhinos and the
// two level devices' casts.
#pragma once

#include "heroes/casts/CastCommand.h"

class StormCast : public CastCommand {
public:
    StormCast(double x, double y, int power, int team, EndFn onEnd = {});
    void execute() override;
    void stormHit(int k, double x, double y);
    int count() const { return n_; }

private:
    double x_, y_;
    int power_, team_, n_;
};

// A source for the fire line: a unit, or a bare point and team.
struct CastSource {
    double x = 0, y = 0;
    int team = TEAM_PLAYER;
};

class ElementalRocketCast : public CastCommand {
public:
    ElementalRocketCast(CastSource source, double x, double y, int power, EndFn onEnd = {});
    void execute() override;
    int points() const { return count_; }

private:
    CastSource src_;
    int power_, count_;
    double theta_;
};

class PricklyCast : public CastCommand {
public:
    explicit PricklyCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;
    int points() const { return count_; }

private:
    GameUnitWeak boss_;
    double sx_, sy_, theta_;
    int team_, count_;
};

class LineWaweCast : public CastCommand {
public:
    LineWaweCast(const GameUnitPtr& hero, double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    double tx_, ty_;
    int power_;
};

class RadiusWaweCast : public CastCommand {
public:
    RadiusWaweCast(double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_;
    int power_;
};

class ArmyCast : public CastCommand {
public:
    ArmyCast(const GameUnitPtr& hero, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_;
    int power_;
};

class SheepFireCast : public CastCommand {
public:
    SheepFireCast(double x, double y);
    void execute() override;

private:
    double x_, y_;
};

class StunDemageCast : public CastCommand {
public:
    StunDemageCast(double x, double y, double radius, int steps, double demage, int team);
    void execute() override;

private:
    double x_, y_, radius_, demage_;
    int steps_, team_;
};
