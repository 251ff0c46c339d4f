// The one process-wide record of the player's progress and of the values the
// current battle shares, plus the fixed tables several subsystems read.
//
// Index convention: the game numbers its lists from 1 (level 1..29, heroNum
// 1..14, shop item 1..8, skill num 1..16, survival index 1..4). Here every
// list is a 0-based std::vector, so entry n lives at [n - 1]. Code that
// indexes by a game number should use the accessors below (levelResult(3),
// heroLevel(CurrentHero), shopCount(5) ...), which take the game's number and
// throw std::out_of_range for a number the list does not have.
//
// Owners assign fields directly; GameData::get() is the one instance. Saved
// counts and amounts grow through SavedCount::add, which holds them to the
// range the loader accepts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SavedCount.h"

struct SurvivalMelleEnemy {
    int type = 0;
    double hps = 0;  // toughness: max hp x (1 + 0.05 x armour) x speed
    double dps = 0;  // melee damage per second
};

struct SurvivalFlyEnemy {
    int type = 0;
    double hps = 0;
};

// Settings of the survival mode on one campaign map (data/survival/<record>.json).
struct SurvivalSettings {
    int level = 0;      // campaign map it plays on; 0 in the default record
    int openLevel = 0;  // campaign levels complete needed to open it
    int showHelp = 0;   // help mark that says its survival hint was shown
    std::string categorySteam, categoryIos, categoryAndroid;  // leaderboards
    double SurvivalLevelStartMoney = 0;
    double SurvivalLevelGoldForUnit = 0;
    double SurvivalManHpUp = 0;
    double SurvivalStartHps = 0;
    double SurvivalNextHpsCoeficient = 0;
    double SurvivalLastLevelPick = 0;
    std::vector<SurvivalMelleEnemy> melleEnemys;  // ascending hps
    std::vector<SurvivalFlyEnemy> flyEnemys;      // weakest first
    std::vector<int> distEnemys;                  // weakest first
    std::vector<int> supports;                    // weakest first
    std::vector<int> bosesArray;                  // boss n leads wave 10 x n
};

struct BagEntry {
    int id = 0;     // shop item id 1..3
    int count = 0;
    bool operator==(const BagEntry&) const = default;
};

struct GameData {
    static constexpr int kLevels = 29;
    static constexpr int kLevelModes = 31;
    static constexpr int kHeroes = 14;          // heroNum 1..14 (1..8 playable)
    static constexpr int kPlayableHeroes = 8;
    static constexpr int kMagicSlots = 5;
    static constexpr int kSkillBranches = 4;
    static constexpr int kSkillTiers = 4;
    static constexpr int kSkills = 16;
    static constexpr int kShopItems = 8;
    static constexpr int kApiAchiv = 8;
    static constexpr int kSurvivalSlots = 10;
    static constexpr int kSurvivalLevelBase = 100;  // survival battle id = map + 100

    // LevelsArray values.
    static constexpr int LEVEL_OPEN = 0;
    static constexpr int LEVEL_LOCKED = 6;

    // ---- progress (saved in the slot record) ----------------------------
    std::vector<int> LevelsArray;        // 29, by level: 6 locked, 0 open, 1..3 crystals
    std::vector<int> LevelsModeArray;    // 31, by level: mode of the best run, 0 none
    int gameMode = 1;                    // 1 normal, 2 hard, 3 easy
    int skillPoints = 0;                 // crystals
    std::vector<std::vector<int>> SkillsArray;  // [branch][tier]: -1 closed, else 0..3
    std::vector<int> SkillsBooleanArray;        // 16, by skill num: level 0..3
    std::vector<int> HelpShowerArray;           // marks, tested by membership
    int goldPoints = 0;
    std::vector<double> heroXPArray;     // 14, by heroNum
    std::vector<int> heroLevelsArray;    // 14, by heroNum
    std::vector<int> shopArray;          // 8, by shop item id
    std::vector<double> apiAchivArray;   // 8, kept and never read
    int CurrentHero = 1;                 // heroNum 1..8
    std::vector<int> heroBuyArray;       // heroNums owned
    std::vector<std::vector<int>> HerosMagicsArray;  // [heroNum][slot]: -1 n/a, else 0..4
    std::vector<double> bestScoreArray;  // 10, by survival index
    std::vector<int> bestWaveArray;      // 10, by survival index
    double bonusTimer = 0;  // >= 0: seconds when the last gift was taken; < 0: -item id pending
    double adsTimer = 0;
    int adsLevel = 1;

    // ---- in memory only -------------------------------------------------
    int CurrentLevel = 1;            // 1..29 campaign, 100 + n survival on map n
    std::vector<BagEntry> bagArray;  // active items carried into battle
    int goldPointsLevel = 0;         // gold earned in the current battle
    double score = 0;                // survival score of the current battle
    bool isFullScrin = false;        // desktop window in full screen; reset() leaves it

    // ---- fixed values ---------------------------------------------------
    static constexpr double SCALE_CONST = 1.28;
    static constexpr int StartWave = 1;
    static constexpr bool TestMode = false;
    static constexpr const char* WinUrl = "https://thornvale.example/defense";
    static constexpr const char* WinGLUrl = "https://thornvale.example/defense/rate";
    // Money factor by gameMode 1..3 (normal, hard, easy): entry gameMode - 1.
    static const std::vector<double> gameModeMoneyArray;
    // magicType of each hero's five slots: [heroNum - 1][slot - 1].
    static const std::vector<std::vector<int>> HeroTypesMagics;
    static const std::vector<int> passivMagicsArray;

    // Survival settings, loaded from data/survival/ on first use.
    // survivalLevelsDataArray[i] has survival index i + 1;
    // survivalLevelsArray[i] is its `level`.
    static const std::vector<SurvivalSettings>& survivalLevelsDataArray();
    static const std::vector<int>& survivalLevelsArray();
    static const SurvivalSettings& survivalDefault();

    GameData();  // new-game values
    static GameData& get();

    // New-game values in every field that has one (isFullScrin is left).
    void reset();

    // The bag carried into battle, rebuilt from shopArray: every active item
    // (1..3) with a count above 0, as {id, count}, in id order.
    void rebuildBag();

    // Campaign levels won in order: the 1-based position of the first 0
    // minus 1; 29 when the list holds no 0.
    static int getLevelsComplette(const std::vector<int>& levels);
    int getLevelsComplette() const { return getLevelsComplette(LevelsArray); }

    // Survival index 1..4 of a map (a survival id above 100 counts as its
    // map), or nullopt when the map has no survival mode.
    std::optional<int> getSurvivalIndex(std::optional<int> level = std::nullopt) const;
    // The map's survival settings, or the default record.
    const SurvivalSettings& getSurvivalData(std::optional<int> level = std::nullopt) const;

    static bool isPassiveMagic(int magicType);

    // ---- 1-based accessors ---------------------------------------------
    int& levelResult(int level) { return LevelsArray.at(level - 1); }
    int& levelMode(int level) { return LevelsModeArray.at(level - 1); }
    int& skillTier(int branch, int tier) { return SkillsArray.at(branch - 1).at(tier - 1); }
    int& skillLevel(int skillNum) { return SkillsBooleanArray.at(skillNum - 1); }
    double& heroXP(int heroNum) { return heroXPArray.at(heroNum - 1); }
    int& heroLevel(int heroNum) { return heroLevelsArray.at(heroNum - 1); }
    int& shopCount(int itemId) { return shopArray.at(itemId - 1); }
    int& heroMagic(int heroNum, int slot) { return HerosMagicsArray.at(heroNum - 1).at(slot - 1); }
    double& bestScore(int survivalIndex) { return bestScoreArray.at(survivalIndex - 1); }
    int& bestWave(int survivalIndex) { return bestWaveArray.at(survivalIndex - 1); }
    static int heroTypeMagic(int heroNum, int slot) { return HeroTypesMagics.at(heroNum - 1).at(slot - 1); }
    static double moneyFactor(int mode) { return gameModeMoneyArray.at(mode - 1); }
    bool hasHelpMark(int mark) const;

    // ---- survival data --------------------------------------------------
    // Parses and checks the survival records; on success they replace the
    // loaded ones. Errors name the file, the field and what was wrong.
    static bool loadSurvival(const std::string& jsonText, std::string& err);
    // Reads the records of data/survival/ under the asset root.
    static bool loadSurvivalFile(std::string& err);
    // For --validate-data: the survival file loads and passes every check.
    static bool validateData(std::string& err);
};
