// The help book of defenders and enemies: a main page with two sections and
// four pages of portraits, each unlocked by the player's progress; a tap on
// an unlocked portrait shows that unit's page. A screen from the world map,
// and opened over the paused battle by the pause panel.
#pragma once

#include <string>
#include <vector>

#include "core/MenuManager.h"

namespace HelpMenu {

inline constexpr int kPages = 4;

// The unit types of a page in list order (empty for any other page).
const std::vector<int>& pageEntries(int page);
// Whether the portrait of that type on that page is unlocked now.
bool unlocked(int page, int unitType);
// The page a page opens with: the last unlocked entry, 0 when none.
int firstShown(int page);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
int page();  // 0 on the main page
int shownEntry();  // the unit type of the help page shown, 0 when none
std::string entryText();
bool portraitLocked(int unitType);
// As a tap would do.
void openPage(int page);  // from the main page or by the arrows
void tapPortrait(int unitType);
void backToMain();
void back();

}  // namespace HelpMenu
