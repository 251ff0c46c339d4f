// The level's touch back: an invisible touch area over the battlefield
// that, while switched on, catches taps on the parts of the level where no
// order may go (the dark parts of the level's touch image, and two bands
// beside the level picture) and marks them with a cross. At most one
// exists.
#pragma once

#include "platform/Display.h"

namespace MaskedBack {

// Builds the touch back in the container (or, when one exists, moves it
// there) and answers its group. It takes touches from the start.
plat::GroupPtr create(const plat::GroupPtr& container);
// The touch back takes touches / lets them through to the objects below.
void show();
void hide();
// Takes the touch back down; none exists afterwards.
void remove();

plat::GroupPtr touchBack();
// The touch image of a level: survival ids (above 100) use their map's.
std::string touchImagePath(int level);

}  // namespace MaskedBack
