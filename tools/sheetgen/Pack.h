// Atlas packing for the generated sheets.
#pragma once

#include <vector>

namespace sheetgen {

struct PackItem {
    int w = 1, h = 1;  // size of the stored rectangle
    int x = 0, y = 0;  // placed top-left corner
};

// Places every item on the smallest power-of-two atlas (sides 8 to 2048)
// that holds them with a 2-pixel margin and 2 pixels between items, then
// trims each side while the items still fit in half of it. False when the
// items can't fit on a 2048 x 2048 atlas.
bool pack(std::vector<PackItem>& items, int& atlasW, int& atlasH);

}  // namespace sheetgen
