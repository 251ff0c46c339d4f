// The gate that hides every screen change: two leaves slide together over
// the whole visible screen, smoke bursts along the seam, the menu manager
// swaps the screens behind it, then the leaves slide apart and the gate is
// taken down. While a gate is shown, a blocker under the leaves swallows
// every touch, so no screen can start a second change meanwhile.
//
// One gate at a time. Its life: absent -> closing (300 ms) -> closed (600 ms
// wait, then the close callback) -> opening (500 ms) -> absent.
#pragma once

#include <functional>
#include <memory>

#include "platform/Display.h"

namespace Gate {

using Callback = std::function<void()>;

inline constexpr double kCloseMs = 300;   // the leaves slide together
inline constexpr double kClosedMs = 600;  // from the leaves meeting to the close callback
inline constexpr double kOpenMs = 500;    // the leaves slide apart

inline constexpr const char* kLowerLeaf = "images/menu/gate1.png";
inline constexpr const char* kUpperLeaf = "images/menu/gate2.png";
inline constexpr const char* kSmokeSound = "sndStoneBossAttack";

enum class State { Absent, Closing, Closed, Opening };

// The group the gate is drawn in (the menu manager's gate layer).
void init(const plat::GroupPtr& layer);

// Draws the gate and closes it; onClosed runs once, 600 ms after the leaves
// meet. A gate already shown is taken down first (its pending callback is
// dropped), so two gates never stack.
void close(Callback onClosed);

// Slides the leaves apart (from wherever they are) and takes the gate down;
// onOpened, when given, runs once as the leaves reach the open position,
// after the gate is gone. With no gate shown it only runs onOpened.
void open(Callback onOpened = {});

// Stops every slide and wait of the gate and removes all of it. Safe when
// no gate is shown.
void remove();

State state();
bool isShown();

// The gate's parts while shown, null otherwise (tests).
plat::GroupPtr group();
plat::ObjectPtr blocker();
plat::ObjectPtr lowerLeaf();
plat::ObjectPtr upperLeaf();

// Forgets the layer and any gate (between tests).
void reset();

}  // namespace Gate
