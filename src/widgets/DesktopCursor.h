// The desktop build's own mouse pointer. In the menus a trail of small
// flames follows the mouse and every click bursts into flames; in a battle
// a drawn pointer follows the mouse instead and plays a short click
// animation. The battle switches the looks with the events "hideCursor"
// (battle look) and "showCursor" (menu look).
#pragma once

#include "platform/Display.h"
#include "platform/Runtime.h"

namespace Cursor {

constexpr double kTrailSpacing = 4;
// The screen's diagonal (1280) over the spacing: the most one move can lay.
constexpr int kMaxTrailFlames = 320;
constexpr int kBurstFlames = 30;
constexpr double kBurstStepMs = 5;
constexpr int kBurstSpread = 5;
constexpr double kCatcherAlpha = 0.01;

// Builds the cursor once, in the menu look, and hides the system pointer.
// Answers the pointer sprite.
plat::SpritePtr create();
// Takes the cursor down again and shows the system pointer (tests).
void remove();

void hideCursor();  // battle look: pointer sprite shown, no flames
void showCursor();  // menu look: pointer sprite hidden, flames on

// One flame puff of the sheet "FreenFire", played once and then removed.
plat::SpritePtr addFlame(double x, double y, double scale);

// State for tests.
bool isShow();
plat::SpritePtr pointer();
std::shared_ptr<plat::Rect> clickCatcher();
plat::Point previous();
int flamesMade();  // since create

}  // namespace Cursor
