// The hint bubbles on screen, keyed by small help id (several may share
// one and are hidden together). A corner bubble is placed by the screen
// quarter its target lies in so that it opens towards the middle; a bubble
// with a side sits at that edge of its target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "battle/SmallHelp.h"

namespace SmallHelpManager {

// side: "left", "right", "up", "down", or nothing for a corner bubble.
// parent: the battle's menu layer when null.
SmallHelpPtr showHelp(int id, const plat::ObjectPtr& target, const std::string& sheet,
                      std::optional<std::string> side = std::nullopt, plat::GroupPtr parent = nullptr);
// A corner bubble anchored at a screen point (a target of no size there).
SmallHelpPtr showHelpAt(int id, double cx, double cy, const std::string& sheet, plat::GroupPtr parent = nullptr);
bool isHelpShowed(int id);
// Every hint of the id (all of them without one), with the shrinking
// animation; they leave the list at once, last shown first.
void hideHelp(std::optional<int> id = std::nullopt);
void clearIt();
const std::vector<SmallHelpPtr>& shown();

// The corner for a target's origin on screen.
int cornerFor(double cx, double cy);

}  // namespace SmallHelpManager
