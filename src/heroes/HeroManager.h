// The battle's hero manager, as little of it as the battle needs until the
// heroes land: it steps, unselects, and answers that no hero is selected
// and that no unit is a hero's body.
#pragma once

#include "combat/GameUnit.h"

namespace HeroManager {

void doSome();
void unselect();
// The selected hero's body, or null.
GameUnitPtr getSelectedHero();
bool isHeroBody(const GameUnitPtr& unit);
void eventHyroSelected(const GameUnitPtr& unit);
void eventHeroDie(const GameUnitPtr& unit);
void eventEndGame();

}  // namespace HeroManager
