// The hero room: the eight heroes in the order they become usable, the
// choice of the hero that fights the next battles, and the training of each
// hero's five magics with its free skill points.
#pragma once

#include <string>
#include <vector>

#include "core/MenuManager.h"

namespace HeroRoom {

// Levels complete each hero needs before it can be chosen or trained
// (heroNum 1..8 at [heroNum - 1]); the world map reads it for its new-hero hint.
extern const std::vector<int> locadHeroArray;
// Heroes left to right in the strip.
extern const std::vector<int> stripOrder;
// Magic slots left to right (the ultimate last).
extern const std::vector<int> slotOrder;

bool usable(int heroNum);
int topLevel(int slot);
int pointsPerLevel(int slot);
// The hero level the slot's next level needs, 0 when none is needed (or at
// the top level).
int requiredLevel(int slot, int currentLevel);
bool canTrain(int heroNum, int slot);
// Raises the slot by one (false when it cannot be trained); the hero becomes
// the current hero.
bool train(int heroNum, int slot);
// Sets all five levels to 0; false when nothing was trained.
bool resetHero(int heroNum);
// The stats panel's six values: health, mana, armour, damage, range, speed.
std::vector<std::string> stats(int heroNum);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
int shownHero();
int selectedSlot();
bool trainLocked();
bool resetLocked();
bool selectVisible();
bool selectLocked();
std::string selectNumber();
std::string requirementText();
std::string magicNameText();
std::string freePointsText();
int levelCounterFrame(int slot);
bool costShown(int slot);
bool helpShown();
// As a tap would do.
void showHero(int heroNum);
void selectSlot(int slot);
void trainSelected();
void selectHero();
void resetSkills();
void done();
void dismissHelp();

}  // namespace HeroRoom
