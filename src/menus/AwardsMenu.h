// The awards gallery: every medal as a picture with its name, 32 a page;
// those not yet earned are greyed. A tap shows the award's name, its
// description and, until it is earned, the progress toward it.
#pragma once

#include <string>
#include <vector>

#include "core/MenuManager.h"

namespace AwardsMenu {

// The medal ids of a page (1-based), in the order they are laid out.
std::vector<int> pageIds(int page);
// "(count/max)" for an award not yet earned, "" for an earned one.
std::string progressText(int medalId);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
int page();
int selectedAward();
std::vector<int> shownIds();
bool iconGrey(int medalId);
bool pageLocked(int page);
std::string nameText();
std::string descriptionText();
std::string shownProgress();
// As a tap would do.
void showPage(int page);
void selectAward(int medalId);
void done();

}  // namespace AwardsMenu
