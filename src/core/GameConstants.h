// The fixed vocabulary of navigation and screens: screen ids, help marks,
// the active shop items and the player-facing text tables.
//
// The text tables live in data/texts.json and are loaded on first use. The
// vectors are 0-based (entry n of a table at [n - 1]); the accessors take the
// game's own numbers (magicType 1..40, medal id 1..67, level 1..29 ...) and
// answer an empty text for a number the table does not have.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/UnitTypeIds.h"

namespace GameConstants {

// ---- screen ids (compared as strings) ------------------------------------
inline constexpr const char* LEVELS_MENU = "LEVELS_MENU";
inline constexpr const char* LEVELS_MENU_TRUE = "LEVELS_MENU_TRUE";
inline constexpr const char* LEVELS_MENU_TRUE_COMIX = "LEVELS_MENU_TRUE_COMIX";
inline constexpr const char* SKILLS_MENU = "GradeMenu";
inline constexpr const char* HERO_ROOM = "HeroRoom";
inline constexpr const char* SHOP_MENU = "ShopMenu";  // also the shop overlay's module name
inline constexpr const char* AWARDS_MENU = "AwardsMenu";
inline constexpr const char* START_MENU = "StartMenu";
inline constexpr const char* GAME_GAME = "GAME_GAME";
inline constexpr const char* HELP_MENU = "HelpMenu";
inline constexpr const char* CREDITS_MENU = "CreditsMenu";
inline constexpr const char* COMIX_MENU = "ComisMenu";
inline constexpr const char* COMIX_MENU_END = "COMIX_MENU_END";
inline constexpr const char* GAME_START = "GAME_START";
inline constexpr const char* BUY_GOLD_MENU = "BuyGoldMenu";  // also the gold store overlay's module name

// ---- help marks in GameData::HelpShowerArray (166 is unused) -------------
inline constexpr int HELP_SHOP_FIRST = 161;
inline constexpr int HELP_SHOP_GUN = 162;
inline constexpr int HELP_HERO_ROOM_FIRST = 163;
inline constexpr int HELP_HERO_ROOM_LEVEL_UP = 164;
inline constexpr int HELP_SKILLS_USE = 165;
inline constexpr int RATE_GAME_MARK = 167;
inline constexpr int SHARE_FACEBOOK = 168;
inline constexpr int SHARE_TWEETER = 169;
inline constexpr int SHARE_GOOGLE = 170;
inline constexpr int FIRST_SUVIVAL = 171;
inline constexpr int SECOND_SURVIVAL = 172;
inline constexpr int SERD_SURVIVAL = 173;
inline constexpr int BUY_ITEMS_LEVEL = 174;
inline constexpr int FOUR_SURVIVAL = 175;

// Shop item ids used from the battle bag; every other id is passive.
inline constexpr std::array<int, 3> activItems = {1, 2, 3};

// ---- text tables ----------------------------------------------------------
inline constexpr int kMagicTypes = 40;  // the magics of heroes 1..8
inline constexpr int kMagicEntries = 5;
inline constexpr int kSkills = 16;
inline constexpr int kSkillEntries = 4;
inline constexpr int kShopOffers = 9;
inline constexpr int kAwards = 67;
inline constexpr int kLevels = 29;
inline constexpr int kAwardsPerPage = 32;
inline constexpr std::array<int, 4> kBossTypes = {UnitType::THE_PALE_QUEEN, UnitType::FROST_TYRANT,
                                                  UnitType::SANDWORM_TYRANT, UnitType::THE_MIREWIGHT};
inline constexpr std::array<size_t, 4> kBossLines = {4, 5, 5, 4};

struct Texts {
    std::vector<std::vector<std::string>> MagicNames;         // [magicType-1][level]
    std::vector<std::vector<std::string>> MagicDescriptions;  // as MagicNames
    std::vector<std::vector<std::string>> MagicSubText;       // as MagicNames
    std::vector<std::vector<std::string>> SkillNames;         // [skillNum-1][level]
    std::vector<std::vector<std::string>> SkillDescriptions;  // as SkillNames
    std::vector<std::string> ShopNames;                       // [offer-1]
    std::vector<std::string> ShopDescriptions;
    std::vector<std::string> AwardNames;                      // [medalId-1]
    std::vector<std::string> AwardDescriptions;
    std::vector<std::string> levelNamesArray;                 // [level-1]
    std::vector<std::string> levelTextArray;
    std::string survivalText;
    std::map<int, std::vector<std::string>> BossTexts;        // by boss unit type
};

// The loaded tables; the first call reads data/texts.json (a failure is
// logged and leaves the tables empty).
const Texts& texts();

// Parses and checks a texts document; on success it replaces the tables.
// Errors name the file, the field and what was wrong, one per line.
bool loadTexts(const std::string& jsonText, std::string& err);
// Reads data/texts.json under the asset root.
bool loadTextsFile(std::string& err);
// For --validate-data.
bool validateData(std::string& err);

// level is the trained level 0..4: the hero room shows entry level + 1.
const std::string& magicName(int magicType, int level);
const std::string& magicDescription(int magicType, int level);
const std::string& magicSubText(int magicType, int level);
// level is the skill's level 0..3.
const std::string& skillName(int skillNum, int level);
const std::string& skillDescription(int skillNum, int level);
const std::string& shopName(int offer);
const std::string& shopDescription(int offer);
const std::string& awardName(int medalId);
const std::string& awardDescription(int medalId);
const std::string& levelName(int level);
const std::string& levelText(int level);
// Empty for a type that has no lines of its own.
const std::vector<std::string>& bossTexts(int unitType);
// Pages of the awards gallery: awards div 32 + 1.
int awardPages();

}  // namespace GameConstants
