// The gold shop: six packs of gold sold through the purchase client. Its
// only way in is the item shop's Get more coins button, which the desktop
// build hides; there every purchase answers "not available".
#pragma once

#include <string>

#include "core/MenuManager.h"

namespace BuyGoldMenu {

inline constexpr int kPacks = 6;
inline constexpr double kWaitMs = 3000;
inline constexpr const char* kNoticeTitle = "Notice";
inline constexpr const char* kNoticeText = "Store purchases are not available, please try again later";

// The three lines of a pack's button.
std::string amountLine(int pack);
std::string bonusLine(int pack);
std::string priceLabel(int pack);

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
bool waiting();
// As a tap would do.
void buyPack(int pack);
void done();

}  // namespace BuyGoldMenu
