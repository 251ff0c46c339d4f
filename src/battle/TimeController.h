// The battle's top bar: money, lives and wave on the left, the survival
// score below them, and the call-wave, speed and pause buttons on the
// right. One bar at a time, built by the level start and removed with the
// battle.
#pragma once

#include <memory>
#include <string>

#include "platform/Display.h"
#include "widgets/Button.h"

namespace TimeController {

void init(const plat::GroupPtr& parent);
void remove();
bool exists();
// The button actions by id: "btnPause", "mcBtnAttack", "mc2XSpeed", "mc1XSpeed".
void eventButtonClick(const std::string& id);
ButtonPtr getAttackButton();
ButtonPtr getButton(const std::string& id);
void lockAttack();
void unlockAttack();
void setWave(int wave, int waveCount);
void setLifeCount(int lives);
void setScore(double score);
// The money text the money animation counts on; null when no bar.
std::shared_ptr<plat::Text> txtMoney();
std::shared_ptr<plat::Text> txtLives();
std::shared_ptr<plat::Text> txtWave();
// The screen box that holds the bar's buttons' pictures (empty without a
// bar): a menu opened in the world keeps its icons out of it.
plat::Bounds buttonsArea();

}  // namespace TimeController
