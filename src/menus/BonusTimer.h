// The daily gift on the world map: every 24 hours of the wall clock one
// shop item drawn at random. While it is not due the widget counts down;
// when due it shows the drawn item, and a touch adds it to the items owned.
// Its state is GameData::bonusTimer, so it is the same on every showing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace BonusTimer {

inline constexpr double kPeriod = 86400;  // seconds

// The wall clock in whole seconds; tests put their own.
using Clock = std::function<double()>;
void setClock(Clock clock);
double now();

// The draw: a uniformly random entry of these 27 shop item ids.
const std::vector<int>& giftTable();

// Seconds until the next gift (0 when due). A gift time later than now (a
// clock set back, or a save from the future) counts as taken now, so the
// gift is neither given twice in a day nor locked for good.
double remaining();
// "HH : MM : SS".
std::string countdownText(double seconds);

// The map's widget at (x, y) in parent; one at a time.
void create(double x, double y, const plat::GroupPtr& parent);
void remove();

// While shown (tests and scripts).
bool shown();
bool giftState();
int itemShown();  // the item picture's frame, 0 when none
std::string text();
bool shuffling();
// A touch on the widget, as the player makes it.
void touch(double x, double y);

}  // namespace BonusTimer
