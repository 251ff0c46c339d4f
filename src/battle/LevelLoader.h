// Lays out a level's map in the battle layers: the background picture, the
// touch back, the scenery and ambient animations, and the marks where the
// roads come in and go out. It also gives the battle the tower points.
#pragma once

#include <vector>

#include "combat/GameUnit.h"
#include "platform/Display.h"

namespace LevelLoader {

void loadLevel(int level);
void unloadLevel();
bool isLoaded();
// The level's tower points, design grid.
std::vector<UnitPoint> getTowerPoints(int level);
void addMarks();
void removeMarks();
// What is laid out (tests).
size_t sceneryCount();
size_t animationCount();
const std::vector<plat::ObjectPtr>& marks();

}  // namespace LevelLoader
