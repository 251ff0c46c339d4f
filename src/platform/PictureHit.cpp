/*
 * Builds a sprite's touch mask from its sheet: the cell is sized to the largest frame, each
 * frame's rectangle is painted into one blank grid, and the grid is centred on the sprite's local
 * bounds.
 */
#include "platform/PictureHit.h"

#include <algorithm>

namespace plat {

void hitOnPicture(Sprite* sprite) {
    if (!sprite || !sprite->sheet()) return;
    const auto& frames = sprite->sheet()->layout().frames;
    int cellW = 0, cellH = 0;
    for (const SheetFrame& f : frames) {
        cellW = std::max(cellW, f.trimmed ? f.sourceWidth : f.width);
        cellH = std::max(cellH, f.trimmed ? f.sourceHeight : f.height);
    }
    if (cellW <= 0 || cellH <= 0) return;
    std::vector<uint8_t> lum(static_cast<size_t>(cellW) * static_cast<size_t>(cellH), 0);
    for (const SheetFrame& f : frames) {
        // A 40 x 20 picture trimmed from (10, 5) of a 100 x 100 cell fills columns 10 to 49 and
        // rows 5 to 24.
        const int x0 = f.trimmed ? f.sourceX : 0, y0 = f.trimmed ? f.sourceY : 0;
        const int x1 = std::min(cellW, x0 + f.width), y1 = std::min(cellH, y0 + f.height);
        for (int y = std::max(0, y0); y < y1; ++y)
            std::fill(lum.begin() + static_cast<std::ptrdiff_t>(y) * cellW + std::max(0, x0),
                      lum.begin() + static_cast<std::ptrdiff_t>(y) * cellW + x1, uint8_t{255});
    }
    // The mask is centred on the cell as the sprite's anchor places it.
    const Bounds b = sprite->localBounds();
    sprite->maskX = (b.xMin + b.xMax) / 2;
    sprite->maskY = (b.yMin + b.yMax) / 2;
    sprite->isHitTestMasked = true;
    sprite->setMask(Mask::fromPixels(cellW, cellH, std::move(lum)));
}

}  // namespace plat
