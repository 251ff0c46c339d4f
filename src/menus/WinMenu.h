// The panel of a won battle. It settles the victory at once (crystals from
// the lives lost, the level's best result and mode, the next level opened,
// the crystals gained, one charge off every passive item), then shows it:
// the hero's experience count, the chest with the battle's gold, the
// crystals one by one, the end-of-level medals, and after a wait the
// Restart and Continue buttons. It answers once, "restart" or "next",
// after it has removed itself. Nothing is saved here: the world map saves
// the slot when it is next shown.
#pragma once

#include <string>

#include "core/GameData.h"
#include "core/MedalManager.h"
#include "menus/Screen.h"
#include "widgets/Button.h"

namespace WinMenu {

inline constexpr const char* RESTART = "restart";
inline constexpr const char* NEXT = "next";
inline constexpr int kLastLevel = 29;
inline constexpr double kButtonsWaitMs = 2300;
inline constexpr double kRewardAtMs = 600;
inline constexpr double kCrystalEveryMs = 300;

// 3 crystals for fewer than 3 lives lost, 2 for fewer than 10, 1 for fewer
// than 120, else 0 (a negative loss counts as none lost).
int crystalsFor(int livesTotal, int livesLeft);

// What a win changes in the record, done before anything is drawn.
struct Settled {
    int crystals = 0;
    int gain = 0;          // crystals added to skillPoints
    int prevResult = 0;    // LevelsArray entry before (6 stored as is)
    int prevMode = 0;      // LevelsModeArray entry before
    bool nextOpened = false;
};
Settled settle(GameData& gd, int crystals);

// The end-of-level medals of a win on CurrentLevel with these crystals.
void grantLevelMedals(const GameData& gd, int crystals, const MedalManager::LevelFlags& flags);

void showMenu(const plat::GroupPtr& parent, int livesTotal, int livesLeft, const MedalManager::LevelFlags& flags,
              std::function<void(const std::string&)> answer);
void remove();

// While shown (tests and scripts).
bool shown();
int crystals();
int crystalsShown();
bool medalsGranted();
ButtonPtr restartButton();
ButtonPtr continueButton();
std::string goldText();
// Presses a button as a tap would ("restart" or "next").
void press(const std::string& word);

}  // namespace WinMenu
