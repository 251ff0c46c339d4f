// The pop-up of a newly opened medal: it grows in at the top of the screen,
// holds, fades and makes way for the next one. Medals opened together are
// shown one after another in the order they were opened.
#pragma once

#include <deque>
#include <string>

#include "platform/Display.h"

namespace NewMedalShower {

constexpr double kX = 512, kY = 128;
constexpr double kGrowMs = 500;
constexpr double kHoldMs = 3000;
constexpr double kFadeMs = 1000;

// Queues the pop-up of an opened medal; shows it at once when no pop-up is
// on screen.
void showMedal(int medalId);

// "images/awards/Award0007.jpg" for medal 7.
std::string awardPicture(int medalId);

// State for tests.
bool isShowing();
const std::deque<int>& queue();
plat::GroupPtr current();  // the pop-up on screen, null when none
int currentMedal();        // 0 when none

// Drops the queue and the pop-up on screen (tests, teardown).
void reset();

}  // namespace NewMedalShower
