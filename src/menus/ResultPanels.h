// Stand-ins for the battle's win, lose, survival and pause panels until the
// real panels land: a title and one button per answer, each with the word
// the battle expects. A panel removes itself before it answers, and answers
// once. The win panel records the level as won so that the campaign road
// can be walked.
#pragma once

#include <string>
#include <vector>

#include "battle/PanelHooks.h"
#include "platform/Display.h"

namespace ResultPanels {

// Installs the four stand-ins as the battle's panels.
void install();

// The panel shown now ("" when none), and its answers in button order.
const std::string& shownTitle();
const std::vector<std::string>& shownWords();
// The centre of button i on the logical screen (scripts use it).
plat::Point buttonPosition(size_t index);
// Answers as a tap on button i would.
void press(size_t index);

}  // namespace ResultPanels
