// The heroes of the running battle: creation with portraits, the one selected
// hero, battlefield taps turned into move and attack orders, the single order
// marker, the per-step heroes' step, hero voices and the end of the battle.
#pragma once

#include <string>
#include <vector>

#include "battle/PlayerActions.h"
#include "heroes/Hero.h"
#include "platform/Display.h"

namespace HeroManager {

HeroPtr newHero(int level, int heroNum, double x, double y);
HeroPtr getFirstHero();
HeroPtr getSecondHero();
HeroPtr getSelectedHero();
HeroPtr getHeroByMan(const GameUnitPtr& unit);
HeroPtr getHeroByType(int unitType);
const std::vector<HeroPtr>& heroes();

void eventIconClick(int index);
void eventHyroSelected(const GameUnitPtr& unit);
// A dead, hidden or removed hero is never selected.
void selectHero(const HeroPtr& hero);
void unselect();
void addStageListener();
void removeStageListener();
bool hasStageListener();
bool eventStageClick(const plat::TouchEvent& ev);
// The player's hero order and cast (PlayerActions::OrderHero and CastMagic):
// check them, or (apply) give them. Hero k is the k-th made; the magic is
// cast by the first hero whose panel has it.
PlayerActions::Result orderHero(int hero, double x, double y, bool apply);
PlayerActions::Result castMagic(int magicType, double x, double y, bool apply);

void addEffect(double x, double y, const std::string& name, const plat::GroupPtr& parent,
               const GameUnitPtr& unit = nullptr);
void removeEffect();
bool hasMarker();
std::string markerSheet();

void eventHpChanged(const GameUnitPtr& unit);
void eventHeroDie(const GameUnitPtr& unit);
void doSome();
void eventEndGame();
// The first hero's live body gets a companion for each of shop items 4 and 8
// owned now but not in shopBefore (a copy of shopArray taken when the shop
// opened).
void addShopCompanions(const std::vector<int>& shopBefore);
// Without a type: the selected hero's body, nothing when none is selected.
void playSomeVoice(int unitType = 0);

}  // namespace HeroManager
