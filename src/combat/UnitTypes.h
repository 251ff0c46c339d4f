// The fixed lists of unit types that the battle unit's rules and the record
// checks share, so that a rule and its check can never name different types.
#pragma once

#include <algorithm>
#include <vector>

namespace UnitTypes {

// Types that cast their special on a timer while they walk.
inline const std::vector<int> castUnitsArray = {133, 134, 135, 136, 114, 111, 108, 104, 100, 80, 79, 33};
// Types poison never reaches.
inline const std::vector<int> poisonImmuneUnitsArray = {14,  15,  32,  33,  34,  40,  46,  63,  64,  67,  68,  69,
                                                        70,  75,  76,  78,  79,  80,  90,  92,  93,  100, 106, 107,
                                                        114, 115, 117, 118, 120, 121, 122, 123, 124, 125, 126};
// Types that take a quarter of arrow and critical damage.
inline const std::vector<int> arrowResistantUnitsArray = {34, 92, 93, 42, 63};
// Types that never shuffle about their post.
inline const std::vector<int> noIdleWalkUnitsArray = {90, 7, 126};
// The bodies of heroes (by heroNum 1..14) and of the allied heroes.
inline const std::vector<int> HERO_SKINS = {67, 120, 121, 122, 123, 124, 125, 126, 76, 78, 127, 128, 129, 130};
// Types a tower fields, with a price.
inline const std::vector<int> towerUnitTypes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 77, 81, 82, 83, 84, 85, 86, 87,
                                                88, 89};
// Player-side and scripted types that are no wave enemy: no coins asked.
inline const std::vector<int> notEnemyTypes = {28,  64,  68,  69,  70,  71,  72,  73,  74,  97,  105, 106,
                                               107, 115, 116, 117, 118, 119, 131, 132, 137};
// Types with a special attack (attack kind 3) besides the casters.
inline const std::vector<int> specialAttackTypes = {6, 9, 33, 35, 38, 46, 57, 90};
// Types whose death sound is the flyer's: they fly from the start.
inline const std::vector<int> flyingDeathTypes = {31, 55, 56};
// Bosses: the end of a campaign battle when they die.
inline const std::vector<int> bossTypes = {65, 66, 79, 80, 100, 114, 133};

inline bool has(const std::vector<int>& list, int type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}
inline bool isHeroBody(int type) { return has(HERO_SKINS, type); }
inline bool isHealer(int type) { return type >= 22 && type <= 24; }
inline bool isEater(int type) { return type == 35 || type == 57; }

}  // namespace UnitTypes
