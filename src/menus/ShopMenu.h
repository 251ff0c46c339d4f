// The item shop: eight battle items and one crystal for gold. A screen of
// its own from the world map and after a battle, or an overlay over the
// skill tree or a paused battle; Done leaves with the bag rebuilt.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/MenuManager.h"
#include "widgets/Button.h"

namespace ShopMenu {

inline constexpr int kOffers = 9;
inline constexpr int kCrystalOffer = 9;
inline constexpr int kGunOffer = 2;
inline constexpr int kGunLevels = 16;  // levels complete that bring the gun offer

// Gold of an offer 1..9 (0 for any other), and what one purchase adds.
int price(int offer);
int gain(int offer);

// Rebuilds the battle bag from the items owned (GameData::rebuildBag).
void loadItems();

MenuManager::ScreenModule module();

// While shown (tests and scripts).
bool shown();
std::vector<int> offers();  // the offers shown, in order
int selected();
bool offerGrey(int offer);  // its button tinted grey
ButtonPtr offerButton(int offer);
std::vector<std::pair<int, int>> owned();  // {item id, count} as shown
std::string goldText();
std::string crystalText();
bool helpShown();
bool moreCoinsShown();
bool needMoreGoldPlaying();
// As a tap would do.
void selectOffer(int offer);
void buy();
void done();
void moreCoins();
void dismissHelp();

}  // namespace ShopMenu
