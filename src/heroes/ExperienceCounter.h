// The win panel's experience counter: after a second's pause it counts the
// won level's experience into the current hero on a progress bar, raising
// the hero's level at each threshold passed (up to 20) with its medals,
// then stores the new level and experience in GameData. It counts on
// display frames, so it runs while the battle behind the panel is paused.
// One counter at a time; remove() finishes an unfinished count at once, so
// leaving the panel early loses no experience and counts no medal twice.
#pragma once

#include <string>

#include "platform/Display.h"

namespace HeroXpCounter {

inline constexpr double PAUSE_TIME = 1000;  // ms before the count starts
inline constexpr int COUNT_TIME = 120;      // display frames of the count
inline constexpr int kMaxLevel = 20;
inline constexpr const char* kBackPath = "images/menu/winMenu/HeroXpBack.png";
inline constexpr const char* kBarSheet = "Menu/heroXpCounter";

// The experience above which hero level L holds (L 0..21; 21 repeats 20).
double threshold(int level);
// The experience a won level pays: row is the campaign level (or, in a
// survival battle, the levels complete), 1..30; crystals 0..3. 0 outside.
double levelGain(int row, int crystals);

// Builds the counter in parent at (x, y) and starts the pause; crystals is
// what the win earned, 0..3.
void show(const plat::GroupPtr& parent, double x, double y, int crystals);
// Takes the counter down, storing the result first if it is not yet stored.
void remove();

// While shown (tests).
bool shown();
bool stored();
bool doubled();
double gain();
double shownXp();
int shownLevel();
std::string progressText();
std::string levelText();
int barFrame();

}  // namespace HeroXpCounter
