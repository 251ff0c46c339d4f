// The panel of a survival run whose lives ran out. It records the wave
// reached as the map's best wave at once, counts the run's score up and
// then records it when it beats the best; it shows the local leaderboard
// and submits the best score once. Restart and Quit come after the count
// and answer once, after the panel has removed itself.
#pragma once

#include <functional>
#include <string>

#include "platform/Display.h"
#include "widgets/Button.h"

namespace SurvivalMenu {

inline constexpr const char* RESTART = "restart";
inline constexpr const char* QUIT = "quit";
inline constexpr double kCountDelayMs = 300;
inline constexpr int kCountFrames = 60;

// wave: the wave the run reached (the battle's currentWave).
void showMenu(const plat::GroupPtr& parent, int wave, std::function<void(const std::string&)> answer);
void remove();

// While shown (tests and scripts).
bool shown();
bool countDone();
bool submitShown();
std::string bestText();
std::string scoreText();
std::string waveText();
ButtonPtr button(const std::string& word);  // "restart", "quit", "ranking", "submit"
void press(const std::string& word);
void submit();

}  // namespace SurvivalMenu
