// The illustrated help pages of a battle. Callers ask for a page by id;
// each opens once per save slot (its id is then recorded as seen), except
// the shop offer, which may return in any battle. Waiting pages sit behind
// a hint button at the left edge until the player opens them, or a caller
// asks for one at once, which opens the oldest waiting page first. While a
// page is up the battle is paused and nothing else may resume it; closing
// the page resumes the battle only if that page paused it. Once the end of
// the battle is reached no page opens and the hint button stays away, so
// the end timer always runs out into its result panel.
#pragma once

#include <string>
#include <vector>

#include "battle/HelpTexts.h"
#include "platform/Display.h"

namespace HelpShowIcon {

inline constexpr int kShopOffer = 193;

void init(const plat::GroupPtr& layer);
void showHelp(int id, bool now = false);
void remove();
// True from the moment a page starts to open until its dim background is gone.
bool isWindowShowed();
// Removes the hint button; waiting ids stay queued.
void removeHint();
// The end of the battle was detected: the hint button goes, a page up (or
// still opening) closes at once and gives back the pause it took, and
// requests and taps open nothing until the next battle's init.
void endOfBattle();

// What tests and the script read.
const std::vector<int>& queue();
bool hintShown();
int pageShown();  // 0 when none
// The buttons of the page up now, by id ("skip", "next").
std::vector<std::string> pageButtons();
// A tap on a page button as the player gives it.
void onBtnClick(const std::string& id);
// A tap on the hint button.
void eventHintClick();
// The shop button of page 193 and the return from the shop.
void eventShopClick();
void eventBackFromShop();

std::string pageImage(int id);

// The page texts of data/helps.json: the title and text of a page; empty
// when the page has none.
using PageText = HelpTexts::PageText;
const PageText& pageText(int id);
// Every id the battle asks for that has no text; problems of the file.
std::vector<std::string> validateTexts();
// The ids the battle can ask for (the text table must hold each).
std::vector<int> idsAskedFor();

}  // namespace HelpShowIcon
