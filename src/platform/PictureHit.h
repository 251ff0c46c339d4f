// Touches on the drawn part of a sprite only. Sheet cells are often far
// larger than their picture (a button drawn in the top half of a tall cell,
// an arrow flush left in a square one); the empty rest must not steal the
// taps meant for what lies beside it.
#pragma once

#include "platform/Display.h"

namespace plat {

// Masks the sprite's touches to the union of its sheet's trimmed frame
// rectangles, so a sprite that changes frame keeps one steady hit area.
// Untrimmed frames count whole; drawing is not clipped, as the mask spans
// the cell. Nothing happens to a null sprite or one without frames.
void hitOnPicture(Sprite* sprite);

}  // namespace plat
