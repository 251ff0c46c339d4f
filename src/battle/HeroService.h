// What the battle needs of the hero manager. The heroes live above the
// battle, so the battle calls them through this table, which the heroes
// install; until then it answers as a battle without heroes would: it steps
// nothing, unselects nothing, no hero is selected and no unit is a hero's
// body.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "battle/PlayerActions.h"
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
    // A hero for a level script: heroNum 1..8 the player's, 9 or 10 an ally;
    // its body stands at (x, y) at once. Answers the body, or null.
    std::function<GameUnitPtr(int heroLevel, int heroNum, double x, double y)> newHero;
    // Mana and its maximum of the hero whose body this is (information panel).
    std::function<bool(const GameUnitPtr& body, double& mana, double& maxMana)> heroMana;
    // Bodies of the first and second hero made in this battle, or null.
    std::function<GameUnitPtr()> firstHeroBody, secondHeroBody;

    // ---- heroes: the order marker lives with the hero manager -------------
    std::function<void(double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
                       const GameUnitPtr& unit)>
        addEffect;
    std::function<void()> removeEffect;

    // ---- level scripts ------------------------------------------------------
    // The machine-gun turret of level 16 in that layer for that many display
    // frames; nothing until the heroes install it.
    std::function<void(const plat::GroupPtr& layer, int durationFrames)> newGutling;
    // Hero 7's fire line, cast from a bare point of a team toward (x, y):
    // the level-29 script runs the very magic the hero casts.
    std::function<void(double fromX, double fromY, int team, double x, double y, int power)> elementalRocket;

    // ---- heroes: the item shop over the battle ----------------------------
    // After the shop closed (the magic panel's or the shop-offer help page's):
    // the first hero's live body gets the companions of shop items 4 and 8
    // that were bought since shopBefore, a copy of shopArray taken at opening.
    std::function<void(const std::vector<int>& shopBefore)> addShopCompanions;

    // ---- heroes: the player's hero orders and casts -----------------------
    // Check (apply false) or give (apply true) the order of hero k (1 the
    // first made) at (x, y); check or cast the magic magicType at (x, y).
    std::function<PlayerActions::Result(int hero, double x, double y, bool apply)> orderHero;
    std::function<PlayerActions::Result(int magicType, double x, double y, bool apply)> castMagic;
};

// Replaces the table; an empty member keeps its "no hero" answer.
void install(Calls calls);

void doSome();
void unselect();
GameUnitPtr getSelectedHero();
bool isHeroBody(const GameUnitPtr& unit);
void eventHyroSelected(const GameUnitPtr& unit);
void eventEndGame();
GameUnitPtr newHero(int heroLevel, int heroNum, double x, double y);
bool heroMana(const GameUnitPtr& body, double& mana, double& maxMana);
GameUnitPtr firstHeroBody();
GameUnitPtr secondHeroBody();

// The single order marker that previews a hero order, a magic's target or a
// tower's move order. A marker of another sheet or another unit goes first;
// one hung on a unit follows it. Kept by the battle until the heroes land.
void addEffect(double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
               const GameUnitPtr& unit = nullptr);
void removeEffect();

// ---- level scripts ------------------------------------------------------------
void newGutling(const plat::GroupPtr& layer, int durationFrames);
// Nothing until the heroes install it.
void elementalRocket(double fromX, double fromY, int team, double x, double y, int power);

// ---- heroes: the item shop over the battle --------------------------------
// Without heroes installed nobody gets companions.
void addShopCompanions(const std::vector<int>& shopBefore);

// ---- heroes: the player's hero orders and casts (PlayerActions) -----------
// Without heroes installed there is no hero to order and no magic to cast.
PlayerActions::Result orderHero(int hero, double x, double y, bool apply);
PlayerActions::Result castMagic(int magicType, double x, double y, bool apply);

}  // namespace HeroService
