// Pictures whose frame stands for a value (a crystal count, a game mode, a
// skill level, an armour kind, a hero) show that value, and the world map
// picture shows the campaign's route with a place for every flag.
#pragma once

#include "core/SheetCatalogue.h"
#include "platform/Canvas.h"

namespace sheetgen {

// When the sheet's art lists "values" (the word of each frame, in frame
// order), draws frame pos as its value and answers true; else false.
bool paintValueFrame(plat::Canvas& c, const SheetCatalogue::Sheet& s, int pos, int w, int h);

// The world map: two regions of land, the route of flags 1 to 26 across the
// first and 27 to 29 across the second, each flag's place numbered.
void paintWorldMap(plat::Canvas& c, const SheetCatalogue::Image& img);

}  // namespace sheetgen
