// The fixed lists of unit types that the battle unit's rules and the record
// checks share, so that a rule and its check can never name different types.
#pragma once

#include <algorithm>
#include <vector>

#include "core/UnitTypeIds.h"

namespace UnitTypes {

// Types that cast their special on a timer while they walk.
inline const std::vector<int> castUnitsArray = {UnitType::THE_MIREWIGHT, UnitType::SPINEBACK, UnitType::WHIPCRAWLER,
                                                UnitType::MUSCLE_BRUTE, UnitType::SANDWORM_TYRANT, UnitType::PIN_MASTER,
                                                UnitType::ICE_WITCH, UnitType::MIND_FLAYER, UnitType::FROST_TYRANT,
                                                UnitType::THE_PALE_KING, UnitType::THE_PALE_QUEEN,
                                                UnitType::BONE_CALLER};
// Types poison never reaches.
inline const std::vector<int> poisonImmuneUnitsArray = {UnitType::SHARPSHOOTER, UnitType::DEADEYE, UnitType::BROODLING,
                                                        UnitType::BONE_CALLER, UnitType::RISEN_BONES,
                                                        UnitType::BOG_TROLL, UnitType::REVENANT, UnitType::MIRE_HEART,
                                                        UnitType::OLD_GATE, UnitType::SYLVA_THE_RANGER,
                                                        UnitType::GREY_WOLF, UnitType::PARASITE,
                                                        UnitType::FIRE_ELEMENTAL, UnitType::WRAITH_LORD,
                                                        UnitType::RANGER_CAPTAIN, UnitType::LORD_COMMANDER,
                                                        UnitType::THE_PALE_QUEEN, UnitType::THE_PALE_KING,
                                                        UnitType::WALKING_ENT, UnitType::STONE_ELEMENTAL,
                                                        UnitType::BONE_CATAPULT, UnitType::FROST_TYRANT,
                                                        UnitType::CARAVAN, UnitType::G_SKELETON,
                                                        UnitType::SANDWORM_TYRANT, UnitType::SKELETON,
                                                        UnitType::MIRE_SPAWN, UnitType::LOYAL_HOUND,
                                                        UnitType::MORWEN_THE_WITCH, UnitType::BRANN_THE_BEASTLORD,
                                                        UnitType::KORG_STONEFIST, UnitType::ILYRA_FLAMECALLER,
                                                        UnitType::TAMSIN_QUICKSHOT, UnitType::VEYRA_THE_STORM,
                                                        UnitType::DUSK_THE_BLADE};
// Types that take a quarter of arrow and critical damage.
inline const std::vector<int> arrowResistantUnitsArray = {UnitType::RISEN_BONES, UnitType::STONE_ELEMENTAL,
                                                          UnitType::BONE_CATAPULT, UnitType::IRON_GOLEM,
                                                          UnitType::MIRE_HEART};
// Types that never shuffle about their post.
inline const std::vector<int> noIdleWalkUnitsArray = {UnitType::WALKING_ENT, UnitType::BERSERKER,
                                                      UnitType::DUSK_THE_BLADE};
// The bodies of heroes (by heroNum 1..14) and of the allied heroes.
inline const std::vector<int> HERO_SKINS = {UnitType::SYLVA_THE_RANGER, UnitType::MORWEN_THE_WITCH,
                                            UnitType::BRANN_THE_BEASTLORD, UnitType::KORG_STONEFIST,
                                            UnitType::ILYRA_FLAMECALLER, UnitType::TAMSIN_QUICKSHOT,
                                            UnitType::VEYRA_THE_STORM, UnitType::DUSK_THE_BLADE,
                                            UnitType::RANGER_CAPTAIN, UnitType::LORD_COMMANDER,
                                            UnitType::ALDRIC_THE_BOLD, UnitType::NESSA_FROSTVEIL,
                                            UnitType::GARTH_IRONHIDE, UnitType::LUNE_SHADOWSTEP};
// Types a tower fields, with a price.
inline const std::vector<int> towerUnitTypes = {UnitType::FOOTMAN, UnitType::MAN_AT_ARMS, UnitType::KNIGHT,
                                                UnitType::SHIELDGUARD, UnitType::BLOODSWORN, UnitType::BLADESINGER,
                                                UnitType::BERSERKER, UnitType::WARBRINGER, UnitType::WARCHIEF,
                                                UnitType::ARCHER, UnitType::BOWMAN, UnitType::LONGBOWMAN,
                                                UnitType::MARKSMAN, UnitType::SHARPSHOOTER, UnitType::DEADEYE,
                                                UnitType::BARREL_THROWER, UnitType::POWDER_KEG, UnitType::DEMOLISHER,
                                                UnitType::APPRENTICE, UnitType::MAGE, UnitType::WIZARD,
                                                UnitType::CLERIC, UnitType::WAR_PRIEST, UnitType::THORNWARDEN,
                                                UnitType::STORMCALLER, UnitType::THUNDERLORD, UnitType::GROVE_DRUID,
                                                UnitType::EMBER_DRAKE, UnitType::BOMBARD, UnitType::CROSSBOWMAN,
                                                UnitType::ARBALIST, UnitType::SIEGE_ARCHER, UnitType::PIKEMAN,
                                                UnitType::HALBERDIER, UnitType::IRON_PIKE, UnitType::OUTRIDER,
                                                UnitType::LANCER, UnitType::PALADIN_RIDER};
// Player-side and scripted types that are no wave enemy: no coins asked.
inline const std::vector<int> notEnemyTypes = {UnitType::GROVE_BEAST, UnitType::OLD_GATE, UnitType::GREY_WOLF,
                                               UnitType::PARASITE, UnitType::FIRE_ELEMENTAL, UnitType::DIRE_LIZARD,
                                               UnitType::CAVE_BEAR, UnitType::GIANT_BOAR, UnitType::THUNDER_HAWK,
                                               UnitType::STONE_TORTOISE, UnitType::VILLAGE_ELDER, UnitType::CARAVAN,
                                               UnitType::G_SKELETON, UnitType::SKELETON, UnitType::DOLL_WARRIOR,
                                               UnitType::MIRE_SPAWN, UnitType::LOYAL_HOUND, UnitType::ANGRY_DOLL,
                                               UnitType::SHADOW_PANTHER, UnitType::THORN_SPITTER,
                                               UnitType::EMBER_HOUND};
// Types with a special attack (attack kind 3) besides the casters.
inline const std::vector<int> specialAttackTypes = {UnitType::BLADESINGER, UnitType::WARCHIEF, UnitType::BONE_CALLER,
                                                    UnitType::GHOUL, UnitType::SWAMP_SHAMAN, UnitType::REVENANT,
                                                    UnitType::CAVE_TROLL, UnitType::WALKING_ENT};
// Types whose death sound is the flyer's: they fly from the start.
inline const std::vector<int> flyingDeathTypes = {UnitType::BROODMOTHER, UnitType::WYVERN, UnitType::STORM_DRAKE};
// Bosses: the end of a campaign battle when they die.
inline const std::vector<int> bossTypes = {UnitType::OGRE_CHIEFTAIN, UnitType::OGRE_WARLORD, UnitType::THE_PALE_QUEEN,
                                           UnitType::THE_PALE_KING, UnitType::FROST_TYRANT, UnitType::SANDWORM_TYRANT,
                                           UnitType::THE_MIREWIGHT};

// Answers for one list only, and a type may stand in several: DUSK_THE_BLADE is among the
// poison-immune types, those that don't shuffle about and the hero bodies. A rule that depends on
// two traits has to ask twice.
inline bool has(const std::vector<int>& list, int type) {
    // A plain search from the front. The order of a list doesn't matter here, a type entered twice
    // does no harm, and an empty list or an unknown type gives false. The cost grows with the
    // length of the list, and the longest one holds 38 types, so a caller that asks for many units
    // in every frame may prefer to keep the answer.
    return std::find(list.begin(), list.end(), type) != list.end();
}
// True for the allied heroes' bodies as well as the player's, since both share HERO_SKINS; the
// answer doesn't tell which side a unit is on. Being a hero body doesn't bring the other traits
// with it: SYLVA_THE_RANGER is also listed as immune to poison, but ALDRIC_THE_BOLD isn't, so a
// new hero has to be entered in each list that should apply.
inline bool isHeroBody(int type) { return has(HERO_SKINS, type); }
// A range test, not a list, with both ends included. It relies on the numbering in UnitTypeIds.h:
// an id placed between CLERIC and THORNWARDEN becomes a healer without any change here, and a
// healer numbered outside that range isn't recognised. Renumbering either end moves the border
// too, so check this line whenever those ids change.
inline bool isHealer(int type) { return type >= UnitType::CLERIC && type <= UnitType::THORNWARDEN; }
// Two separate types compared by name, so their numbers may lie anywhere and nothing between them
// is included. Both also stand in specialAttackTypes, which is kept apart from this test: a type
// added here doesn't join that list by itself, nor the other way round.
inline bool isEater(int type) { return type == UnitType::GHOUL || type == UnitType::CAVE_TROLL; }

}  // namespace UnitTypes
