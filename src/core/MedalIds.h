// The medals by id, named after their titles in data/texts.json
// ("AwardNames"), each with the event that counts one towards it. The id is
// what the slot record and the achievement table hold; these names are only
// for the code.
#pragma once

namespace MedalId {

inline constexpr int THINNING_THE_HORDE = 1;     // a unit not of the player's side dies (100)
inline constexpr int WALL_OF_THORNS = 2;         // as above (500)
inline constexpr int WITHOUT_A_SCRATCH = 3;      // a campaign level won with 3 crystals
inline constexpr int ONWARD_WARDENS = 4;         // won with 3 crystals, the next level open, not won
inline constexpr int SISTERS_OF_MERCY = 5;       // a Cleric hired or trained
inline constexpr int GROUND_SHAKERS = 6;         // a Berserker or a Barrel Thrower hired or trained
inline constexpr int BEHEMOTH_FELLED = 7;        // a Wraith Lord dies
inline constexpr int CALL_TO_ARMS = 8;           // a Footman, an Archer or an Apprentice hired or trained
inline constexpr int EAGER = 9;                  // the fifth early wave call in a row
inline constexpr int RECKLESS = 10;              // the tenth early wave call in a row
inline constexpr int SPELLWEAVER = 11;           // a hero magic cast (10)
inline constexpr int MASTER_OF_THE_ARTS = 12;    // as above (30)
inline constexpr int THORNVALE_DELIVERED = 13;   // the last campaign level won
inline constexpr int PERFECT_WARDEN = 14;        // every campaign level holds 3 crystals
inline constexpr int SHIELDWALL = 15;            // a Shieldguard hired or trained
inline constexpr int MARKSMEN = 16;              // a Marksman hired or trained
inline constexpr int FIRST_STEPS = 17;           // hero 1 reaches level 3
inline constexpr int FOOTMEN_ONLY = 18;          // level 8 won with 3 crystals, no archer or mage fielded
inline constexpr int HEROES_ALONE = 19;          // level 5 won with 3 crystals, no defender fielded
inline constexpr int GREYWOOD_HOLDS = 20;        // level 3 won
inline constexpr int COLOSSUS_TOPPLED = 21;      // an Ogre Chieftain dies
inline constexpr int HYDRA_SLAIN = 22;           // an Ogre Warlord dies
inline constexpr int THE_FEN_FALLS_SILENT = 23;  // a Frost Tyrant dies
inline constexpr int MOUNTAIN_BREAKER = 24;      // a Sandworm Tyrant dies
inline constexpr int BONEBREAKER_BROKEN = 25;    // The Pale Queen dies
inline constexpr int BROTHERS_IN_RUIN = 26;      // The Pale King dies
inline constexpr int FRIEND_OF_THE_FOREST = 27;  // level 10 won, no ent, elder or gate lost
inline constexpr int LET_HIM_REST = 28;          // level 9 won without its grave raising its unit
inline constexpr int SCOURGE_OF_RAIDERS = 29;    // as medal 1 (2000)
inline constexpr int LEGEND_OF_THORNVALE = 30;   // as medal 1 (5000)
inline constexpr int SEASONED = 31;              // hero 1 gains a level
inline constexpr int STONE_AND_FURY = 32;        // hero 4 gains a level
inline constexpr int CRYSTAL_GATHERER = 33;      // a crystal won or bought (20)
inline constexpr int CRYSTAL_HOARD = 34;         // as above (50)
inline constexpr int FIELD_MARSHAL = 35;         // a rally point set
inline constexpr int UNBROKEN_RANKS = 36;        // a tower replaces a fallen defender
inline constexpr int THE_IRON_GATE_HOLDS = 37;   // level 16 won
inline constexpr int NEST_BURNER = 38;           // a Mire Heart dies
inline constexpr int DRAGON_TAMER = 39;          // an Ember Drake hired or trained
inline constexpr int KEEPER_OF_THE_GROVE = 40;   // level 20 won, no ent, elder or gate lost
inline constexpr int WYRM_FOOD = 41;             // the worm trap bites near a unit of the player
inline constexpr int OUT_OF_REACH = 42;          // level 21 won without that bite
inline constexpr int TEMPER_TEMPER = 43;         // a Cave Troll makes its special attack
inline constexpr int TROLL_TAMER = 44;           // level 6 won without that attack
inline constexpr int HEARTWOOD_STANDS = 45;      // level 23 won, no ent, elder or gate lost
inline constexpr int THE_GATE_HAS_FALLEN = 46;   // the gate of level 23 falls
inline constexpr int THORNBREAKER = 47;          // The Mirewight dies
inline constexpr int GOOD_HOUND = 48;            // item shop offer 4 bought
inline constexpr int SWORN_TO_SERVE = 49;        // item shop offer 8 bought
inline constexpr int WAYFARER = 50;              // a hero carrying shop item 5 sent to a point
inline constexpr int STORMCALLER = 51;           // Storm cast
inline constexpr int FAIR_TRADE = 52;            // Life Exchange cast
inline constexpr int BONE_COLLECTOR = 53;        // a skeleton raised
inline constexpr int STRAWMAKER = 54;            // Straw Curse turns a unit
inline constexpr int UNLIKELY_ALLY = 55;         // Enthrall takes a Stone Tortoise
inline constexpr int SIGN_OF_THE_TIMES = 56;     // Falling Sign cast on a unit
inline constexpr int WINTERS_GRIP = 57;          // Deep Freeze cast
inline constexpr int HALL_OF_MIRRORS = 58;       // Mirror Image calls a twin
inline constexpr int THUNDER_BEASTS = 59;        // a Grove Druid calls its beast
inline constexpr int CRITICAL_MASS = 60;         // a Bladesinger's critical hit
inline constexpr int THORNMAUL = 61;             // a Warbringer's or Warchief's bash stuns
inline constexpr int FULL_GARRISON = 62;         // a level won with every tower full
inline constexpr int MIND_THE_HERMIT = 63;       // a Lake Horror hits a hero
inline constexpr int SLINGER_SLAYER = 64;        // a Broodling dies
inline constexpr int VETERAN_HERO = 65;          // a hero reaches level 15
inline constexpr int LEGENDARY_HERO = 66;        // a hero reaches level 20
inline constexpr int DEATHLESS = 67;             // level 10 won without a hero dying

}  // namespace MedalId
