// The in-battle help pages: each page shows the unit or tower it explains
// beside its title and text, read from data/helps.json.
#pragma once

#include <map>
#include <string>

#include "battle/HelpTexts.h"
#include "platform/Canvas.h"

namespace sheetgen {

using HelpPage = HelpTexts::PageText;

// Pages by id from the helps file, as the game reads them (a page with a
// problem is left out); false with a message when the file can't be read.
bool loadHelpPages(const std::string& file, std::map<int, HelpPage>& out, std::string& err);
// The page id of a help-page image path ("images/helpShower/HelpPage0042.png"), else 0.
int helpPageId(const std::string& path);
void paintHelpPage(plat::Canvas& c, const HelpPage& page);

}  // namespace sheetgen
