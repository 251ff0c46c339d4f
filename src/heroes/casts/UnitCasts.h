// Casts that create, convert, seize, swap or sacrifice units: reinforcements,
// the healing sacrifice, the health exchange, the seizing of an enemy, the
// dolls of war and of peace, and the falling sign.
#pragma once

#include <memory>
#include <vector>

#include "heroes/casts/CastCommand.h"

class HelpMove : public CastCommand {
public:
    explicit HelpMove(int power, EndFn onEnd = {});
    void execute() override;

private:
    int power_;
};

class HeelKillCast : public CastCommand {
public:
    HeelKillCast(const GameUnitPtr& hero, const GameUnitPtr& victim, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak hero_, victim_;
    int power_;
};

class LifeExchange : public CastCommand {
public:
    LifeExchange(const std::shared_ptr<Hero>& hero, const GameUnitPtr& unit, int power, EndFn onEnd = {});
    void execute() override;

private:
    std::weak_ptr<Hero> hero_;
    GameUnitWeak unit_;
};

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

class DollFriendsCast : public CastCommand {
public:
    DollFriendsCast(double x, double y, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_;
    int power_;
};

class SheepCast : public CastCommand {
public:
    SheepCast(double x, double y, double radius, int power, EndFn onEnd = {});
    void execute() override;

private:
    double x_, y_, radius_;
    int power_;
};

class SingsFallCast : public CastCommand {
public:
    SingsFallCast(const GameUnitPtr& enemy, int power, EndFn onEnd = {});
    void execute() override;

private:
    GameUnitWeak enemy_;
    int v_;
};

// Puts a unit of `type` in the place of `old` on its road, taking its health
// (scaled to the new maximum when `keepFraction`), its gold and its coins, so
// that the pair pays them once; the old unit is eaten. Answers the new unit.
GameUnitPtr replaceOnRoad(const GameUnitPtr& old, int type, bool keepFraction);
