// The skill tree: sixteen army skills in four branches of four tiers,
// bought with crystals and all taken back at once for a full refund. The
// battle reads the levels from GameData::SkillsBooleanArray.
#pragma once

#include <string>

#include "core/MenuManager.h"
#include "platform/Display.h"

namespace GradeMenu {

inline constexpr int kTopLevel = 3;

// The rules of the tree over GameData (skill num = (tier - 1) * 4 + branch).
int skillNum(int branch, int tier);
// The level of a skill, -1 while it is closed.
int level(int skillNum);
// Crystals the next level costs (level + 1); 0 at the top or closed.
int cost(int skillNum);
bool canBuy(int skillNum);
// Takes the cost and raises the level; a skill reaching level 2 opens the
// one below it. False (and nothing changed) when it cannot be bought.
bool buySkill(int skillNum);
// Every level back to the new game's tree; answers the crystals refunded.
int resetSkills();
// The frame of "gradeMenu/GradeNumber" over a skill's icon.
int numberFrame(int skillNum);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
int selected();
bool buyEnabled();
bool resetEnabled();
bool iconGrey(int skillNum);  // tinted grey
plat::SpritePtr iconSprite(int skillNum);
int iconNumberFrame(int skillNum);  // as shown
std::string crystalText();
std::string nameText();
bool moreGemsShown();
// As a tap would do.
void select(int skillNum);
void buy();
void reset();
void done();
void moreGems();

}  // namespace GradeMenu
