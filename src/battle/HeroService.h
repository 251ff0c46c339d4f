// What the battle needs of the hero manager. The heroes live above the
// battle, so the battle calls them through this table, which the heroes
// install; until then it answers as a battle without heroes would: it steps
// nothing, unselects nothing, no hero is selected and no unit is a hero's
// body.
#pragma once

#include <functional>
#include <string>

#include "combat/GameUnit.h"

namespace HeroService {

struct Calls {
    std::function<void()> doSome;
    std::function<void()> unselect;
    // The selected hero's body, or null.
    std::function<GameUnitPtr()> getSelectedHero;
    std::function<bool(const GameUnitPtr&)> isHeroBody;
    std::function<void(const GameUnitPtr&)> eventHyroSelected;
    std::function<void()> eventEndGame;
};

// Replaces the table; an empty member keeps its "no hero" answer.
void install(Calls calls);

void doSome();
void unselect();
GameUnitPtr getSelectedHero();
bool isHeroBody(const GameUnitPtr& unit);
void eventHyroSelected(const GameUnitPtr& unit);
void eventEndGame();

// The single order marker that previews a hero order, a magic's target or a
// tower's move order. A marker of another sheet or another unit goes first;
// one hung on a unit follows it. Kept by the battle until the heroes land.
void addEffect(double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
               const GameUnitPtr& unit = nullptr);
void removeEffect();

}  // namespace HeroService
