// Placeholder pictures: readable stand-ins that show which sheet, which
// frame and which button state is on screen, until real art replaces them.
#pragma once

#include "core/SheetCatalogue.h"
#include "platform/Canvas.h"

namespace sheetgen {

struct Box {
    int x = 0, y = 0, w = 1, h = 1;
    bool operator==(const Box&) const = default;
};

// Scale for the sheet's default placement boxes, so that its distinct
// pictures fit one atlas; 1 when the catalogue places the art itself.
double defaultScale(const SheetCatalogue::Sheet& s);

// Where the picture of position pos (1-based) lies in the cell: the
// catalogue's boxes, else a default by family and flags. Always inside the
// cell and at least 1 x 1.
Box artBox(const SheetCatalogue::Sheet& s, int pos, double scale);

// Draws the picture of position pos into c, which is exactly box-sized.
void paintFrame(plat::Canvas& c, const SheetCatalogue::Sheet& s, int pos, const Box& box);

// Draws a plain image (background, touch mask, panel ...) into c, which has
// the image's size.
void paintImage(plat::Canvas& c, const SheetCatalogue::Image& img);

}  // namespace sheetgen
