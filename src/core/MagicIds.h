// The hero magics by magicType, named after their titles in data/texts.json
// ("MagicNames"). magicType = 5 x (heroNum - 1) + slot: heroes 1 to 8 are the
// playable ones, 9 and 10 the allied heroes that level scripts place, whose
// magics have no title and are named for what they do. The number is what
// the save file and the tables hold; these names are only for the code.
#pragma once

namespace MagicId {

// Hero 1, Sylva the Ranger.
inline constexpr int CHAIN_LIGHTNING = 1;
inline constexpr int HEALING_WARD = 2;
inline constexpr int MINE = 3;
inline constexpr int STORM = 4;
inline constexpr int BASHER = 5;  // passive
// Hero 2, Morwen the Witch.
inline constexpr int RAISE_DEAD = 6;
inline constexpr int PARASITE = 7;
inline constexpr int DEATH_STAMP = 8;
inline constexpr int BONE_TOTEM = 9;
inline constexpr int BLOOD_THIRST = 10;  // passive
// Hero 3, Brann the Beastlord.
inline constexpr int CALL_OF_THE_WILD = 11;
inline constexpr int WARDENS_HORN = 12;
inline constexpr int LIFE_OFFERING = 13;
inline constexpr int BEAST_FORM = 14;
inline constexpr int PACK_LEADER = 15;  // passive
// Hero 4, Korg Stonefist.
inline constexpr int SHOCKWAVE = 16;
inline constexpr int THUNDERCLAP = 17;
inline constexpr int LIFE_EXCHANGE = 18;
inline constexpr int BLOOD_RAGE = 19;  // passive
inline constexpr int ROCKFALL = 20;    // passive
// Hero 5, Ilyra Flamecaller.
inline constexpr int ENTHRALL = 21;
inline constexpr int DOLLS_OF_WAR = 22;
inline constexpr int STRAW_CURSE = 23;
inline constexpr int STAMPEDE = 24;
inline constexpr int SUNDERING_TOUCH = 25;  // passive
// Hero 6, Tamsin Quickshot.
inline constexpr int DJINN_COMET = 26;
inline constexpr int FALLING_SIGN = 27;
inline constexpr int DRAINING_LIGHTNING = 28;
inline constexpr int TRIPLE_SHOT = 29;
inline constexpr int MANA_WELL = 30;  // passive
// Hero 7, Veyra the Storm.
inline constexpr int FLAME_LANCE = 31;
inline constexpr int ELEMENTAL_FURY = 32;
inline constexpr int WHIRLWIND = 33;
inline constexpr int DEEP_FREEZE = 34;
inline constexpr int FROSTFIRE = 35;  // passive
// Hero 8, Dusk the Blade.
inline constexpr int THOUSAND_CUTS = 36;
inline constexpr int BLOOD_PACT = 37;
inline constexpr int DEATHBLOW = 38;  // passive
inline constexpr int BLADE_STORM = 39;
inline constexpr int MIRROR_IMAGE = 40;  // passive
// Hero 9, the allied Ranger Captain.
inline constexpr int ARROW_RAIN = 41;
inline constexpr int SNIPER_ARROW = 42;
inline constexpr int BLAST_ARROW = 43;
inline constexpr int RANGER_CAPTAIN_SLOT_4 = 44;  // passive without an effect
inline constexpr int RANGER_CAPTAIN_SLOT_5 = 45;  // passive without an effect
// Hero 10, the allied Lord Commander.
inline constexpr int GROUND_BLAST = 46;
inline constexpr int WAR_CRY = 47;
inline constexpr int LEAP_STUN = 48;
inline constexpr int LORD_COMMANDER_SLOT_4 = 49;  // passive without an effect
inline constexpr int LORD_COMMANDER_SLOT_5 = 50;  // never trained
// Listed among the passives, but no hero has it.
inline constexpr int UNUSED_PASSIVE_59 = 59;

}  // namespace MagicId
