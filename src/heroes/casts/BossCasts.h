// The special attacks of boss types 133 (portals, life drain or fire) and
// 136 (fire called down on marked enemies).
#pragma once

#include <vector>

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

class CreateEnemysCast : public CastCommand {
public:
    explicit CreateEnemysCast(std::vector<int> types = {134, 135, 136}, EndFn onEnd = {});
    void execute() override;

private:
    std::vector<int> types_;
    int n_;
};

class HeelRoundCast : public CastCommand {
public:
    explicit HeelRoundCast(const GameUnitPtr& boss, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak boss_;
};

class InfernoBossCast : public CastCommand {
public:
    InfernoBossCast(const GameUnitPtr& boss, int count = 3, EndFn onEnd = {});
    void execute() override;
    int count() const { return count_; }

private:
    GameUnitWeak boss_;
    int count_, fired_ = 0;
};

class InfernoCast : public CastCommand {
public:
    InfernoCast(double x, double y, int team, double demage = 5, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_, demage_;
    int team_;
};

// What a boss unit's special attack starts (types 133, 134, 136).
void bossCast(const GameUnitPtr& boss);
