// Where a window wider than the letterboxed 1024x768 screen leaves bars
// beside it, so the window backend can fill them.
#pragma once

namespace plat {

struct BarRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct SideBars {
    BarRect left, right;  // both empty when the screen fills the width
};

// The screen is scaled to fit the window whole and centred; the bars are
// the window columns it leaves on either side, in window pixels.
SideBars sideBars(int windowW, int windowH, int logicalW, int logicalH);

}  // namespace plat
