/*
 * Checks the start values of GameData, its lookups by level and item, the text tables of
 * GameConstants, and how both loaders refuse spoiled JSON. The fixture points the asset root at
 * the source tree, resets the shared services and loads both shipped tables, so the tests compare
 * against real data. The error tests take the shipped JSON, break one spot, and hand the text to
 * the loader, which must fail with a message naming the source and the field.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core_reset.h"
#include "platform/Runtime.h"

namespace {

// Reads a file under the source folder in one go, without the game's own reader. A file that can't
// be opened gives an empty text, which the JSON parse in the callers then rejects.
std::string readSource(const std::string& rel) {
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = plat::assetRoot();
        plat::setAssetRoot(TV_SOURCE_DIR);
        // GameData is one object shared by the tests, so it is reset here and again in TearDown.
        tv_test::resetGameServices();
        std::string err;
        ASSERT_TRUE(GameData::loadSurvivalFile(err)) << err;
        ASSERT_TRUE(GameConstants::loadTextsFile(err)) << err;
    }
    void TearDown() override {
        tv_test::resetGameServices();
        plat::setAssetRoot(savedRoot_);
    }
    // Returns a reference to the shared object; what a test assigns through it stays until it is
    // reset.
    static GameData& g() { return GameData::get(); }
    std::string savedRoot_;
};

TEST_F(GameDataTest, NewGameValues) {
    EXPECT_EQ(g().LevelsArray.size(), 29u);
    // levelResult counts levels from 1, so level 1 is the first of the 29 entries and the only one
    // open at the start.
    EXPECT_EQ(g().levelResult(1), 0);
    for (int l = 2; l <= 29; ++l) EXPECT_EQ(g().levelResult(l), GameData::LEVEL_LOCKED) << l;
    EXPECT_EQ(g().LevelsModeArray, std::vector<int>(31, 0));
    ASSERT_EQ(g().HerosMagicsArray.size(), 14u);
    EXPECT_EQ(g().HerosMagicsArray[0], (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(g().HerosMagicsArray[8], (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(g().HerosMagicsArray[9], (std::vector<int>{1, 1, 1, 0, 0}));
    EXPECT_EQ(g().HerosMagicsArray[13], (std::vector<int>(5, 0)));
    EXPECT_EQ(g().SkillsArray, (std::vector<std::vector<int>>(4, {0, -1, -1, -1})));
    EXPECT_EQ(g().shopArray.size(), 8u);  // the crystal offer is never counted here
    EXPECT_EQ(g().heroBuyArray, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(g().heroLevel(7), 7);
    EXPECT_EQ(g().heroXP(5), 15201);
    EXPECT_EQ(g().adsLevel, 1);
    // Both values fit (type - 1) * 5 + slot: 1 * 5 + 1 = 6 and 9 * 5 + 5 = 50. The row at index 13
    // is no such run and is compared in full.
    EXPECT_EQ(GameData::heroTypeMagic(2, 1), 6);
    EXPECT_EQ(GameData::heroTypeMagic(10, 5), 50);
    EXPECT_EQ(GameData::HeroTypesMagics[13], (std::vector<int>{6, 1, 4, 12, 5}));
    EXPECT_DOUBLE_EQ(GameData::moneyFactor(2), 0.75);

    // A new game leaves the window mode alone.
    g().isFullScrin = true;
    g().CurrentLevel = 104;
    g().reset();
    EXPECT_TRUE(g().isFullScrin);
    EXPECT_EQ(g().CurrentLevel, 1);
    // Put back by hand, because reset() leaves this field as it is.
    g().isFullScrin = false;
}

// The result is the number of entries before the first 0. A 0 in front gives 0, and 28 threes
// followed by a 0 give 28. Without a 0 the whole length, 29, is returned.
TEST_F(GameDataTest, LevelsComplete) {
    std::vector<int> levels(29, 6);
    levels[0] = 0;
    EXPECT_EQ(GameData::getLevelsComplette(levels), 0);

    std::vector<int> upTo28(29, 3);
    upTo28[28] = 0;
    EXPECT_EQ(GameData::getLevelsComplette(upTo28), 28);

    EXPECT_EQ(GameData::getLevelsComplette(std::vector<int>(29, 2)), 29);  // no open level

    // The results 3, 1, 2 and 3 count alike, whatever their value; the 0 at the fifth place ends
    // the count at 4.
    std::vector<int> fifthOpen = {3, 1, 2, 3, 0};
    fifthOpen.resize(29, 6);
    EXPECT_EQ(GameData::getLevelsComplette(fifthOpen), 4);

    g().LevelsArray = fifthOpen;
    EXPECT_EQ(g().getLevelsComplette(), 4);
}

TEST_F(GameDataTest, SurvivalIndexAndData) {
    ASSERT_EQ(GameData::survivalLevelsArray(), (std::vector<int>{3, 8, 15, 24}));
    EXPECT_EQ(g().getSurvivalIndex(8), 2);
    // Numbers above 100 name the same maps with 100 added: 108 becomes 8, the second in the list,
    // and 124 becomes 24, the fourth. 100 itself becomes 0, which is no map, so there is no index.
    EXPECT_EQ(g().getSurvivalIndex(108), g().getSurvivalIndex(8));
    EXPECT_EQ(g().getSurvivalIndex(124), 4);
    EXPECT_EQ(g().getSurvivalIndex(5), std::nullopt);
    EXPECT_EQ(g().getSurvivalIndex(100), std::nullopt);

    EXPECT_EQ(g().getSurvivalData(115).level, 15);
    EXPECT_EQ(g().getSurvivalData(5).level, 0);  // the default record
    // Comparing addresses shows that a level without survival data gets the shared default record
    // itself, not a copy.
    EXPECT_EQ(&g().getSurvivalData(5), &GameData::survivalDefault());

    g().CurrentLevel = 103;  // the level defaults to the current one
    EXPECT_EQ(g().getSurvivalIndex(), 1);
    EXPECT_EQ(g().getSurvivalData().showHelp, 171);
    g().CurrentLevel = 1;
}

TEST_F(GameDataTest, SurvivalFileErrorsNameTheField) {
    // The records lie in one file each; loadSurvival takes them as one object keyed by record
    // name, so it is put together here.
    nlohmann::json good = nlohmann::json::object();
    for (const char* name : {"SurvivalLevel1", "SurvivalLevel2", "SurvivalLevel3", "SurvivalLevel4", "SurvivalLevelDefault"})
        good[name] = nlohmann::json::parse(readSource(std::string("data/survival/") + name + ".json"));
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* expect;
    };
    // The last case gives SurvivalLevel2 the map 3, which SurvivalLevel1 already uses. Two records
    // for one map would make the lookup by level ambiguous.
    const Case cases[] = {
        {"missing record", [](nlohmann::json& d) { d.erase("SurvivalLevel3"); }, "SurvivalLevel3: missing"},
        {"short boss list", [](nlohmann::json& d) { d["SurvivalLevel1"]["bosesArray"].erase(0); },
         "SurvivalLevel1.bosesArray"},
        {"melee gap",
         [](nlohmann::json& d) {
             // Leaves only hps 10 and 400, so the steps between them have no entry and the loader
             // must refuse the list.
             auto& m = d["SurvivalLevel2"]["melleEnemys"];
             m = nlohmann::json::array({{{"type", 1}, {"hps", 10}, {"dps", 1}}, {{"type", 2}, {"hps", 400}, {"dps", 1}}});
         },
         "SurvivalLevel2.melleEnemys: no entry has hps"},
        {"text where a number belongs", [](nlohmann::json& d) { d["SurvivalLevel4"]["SurvivalStartHps"] = "many"; },
         "SurvivalLevel4.SurvivalStartHps"},
        {"same map twice", [](nlohmann::json& d) { d["SurvivalLevel2"]["level"] = 3; }, "listed twice"},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one fault never hides behind an earlier one.
        nlohmann::json doc = good;
        c.spoil(doc);
        std::string err;
        EXPECT_FALSE(GameData::loadSurvival(doc.dump(), err)) << c.name;
        EXPECT_NE(err.find("data/survival: "), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.name << ": " << err;
    }
    std::string err;
    EXPECT_FALSE(GameData::loadSurvival("{not json", err));
    // A failed load keeps the tables that were there.
    EXPECT_EQ(GameData::survivalLevelsArray().size(), 4u);
}

TEST_F(GameDataTest, BagHoldsTheActiveItemsOwned) {
    g().shopArray = {2, 0, 1, 5, 0, 0, 3, 0};
    g().rebuildBag();
    // Entries pair an item number, counted from 1, with the amount owned. Items 2, 5, 6 and 8 are
    // left out because none are owned; items 4 and 7 are owned but are not active ones.
    EXPECT_EQ(g().bagArray, (std::vector<BagEntry>{{1, 2}, {3, 1}}));
    g().shopArray.assign(8, 0);
    // The rebuild has to drop the old entries as well as add new ones, or the two from above would
    // remain.
    g().rebuildBag();
    EXPECT_TRUE(g().bagArray.empty());
}

TEST_F(GameDataTest, TextTableForms) {
    const GameConstants::Texts& t = GameConstants::texts();
    ASSERT_EQ(t.MagicNames.size(), 40u);
    EXPECT_EQ(t.MagicNames[0], (std::vector<std::string>{"Chain Lightning", "Chain Lightning II", "Chain Lightning III",
                                                          "Chain Lightning IV", "Chain Lightning IV"}));
    // The first argument counts rows from 1, the second counts grades from 0. A magic with fewer
    // grades than columns repeats its last name, so grade 2 of Storm is still "Storm II".
    EXPECT_EQ(GameConstants::magicName(4, 0), "Storm");
    EXPECT_EQ(GameConstants::magicName(4, 1), "Storm II");
    EXPECT_EQ(GameConstants::magicName(4, 2), "Storm II");
    EXPECT_EQ(GameConstants::magicName(5, 4), "Basher (passive) IV");
    EXPECT_EQ(GameConstants::magicName(8, 0), "Death Stamp");
    EXPECT_EQ(GameConstants::magicName(41, 0), "");  // no such row
    EXPECT_EQ(t.MagicDescriptions.size(), 40u);
    EXPECT_EQ(t.MagicSubText[39].size(), 5u);
    EXPECT_EQ(t.SkillNames.size(), 16u);
    EXPECT_EQ(t.SkillDescriptions[15].size(), 4u);
    EXPECT_EQ(t.ShopNames.size(), 9u);

    EXPECT_EQ(t.AwardNames.size(), 67u);
    EXPECT_EQ(GameConstants::awardPages(), 3);
    EXPECT_EQ(GameConstants::awardDescription(1), "Stop 100 enemies");
    EXPECT_EQ(GameConstants::awardDescription(67), "Complete the Trap stage without any hero dieing");
    EXPECT_EQ(t.levelNamesArray.size(), 29u);
    EXPECT_EQ(t.levelTextArray.size(), 29u);
    EXPECT_FALSE(t.survivalText.empty());
    EXPECT_EQ(GameConstants::bossTexts(79).size(), 4u);
    EXPECT_EQ(GameConstants::bossTexts(100).size(), 5u);
    EXPECT_EQ(GameConstants::bossTexts(114).size(), 5u);
    EXPECT_EQ(GameConstants::bossTexts(133).size(), 4u);
    // Boss texts are looked up by number, and a number without any gives an empty list instead of
    // an error.
    EXPECT_TRUE(GameConstants::bossTexts(80).empty());

    EXPECT_STREQ(GameConstants::COMIX_MENU, "ComisMenu");
    EXPECT_STREQ(GameConstants::SKILLS_MENU, "GradeMenu");
}

TEST_F(GameDataTest, TextFileErrorsNameTheField) {
    const nlohmann::json good = nlohmann::json::parse(readSource("data/texts.json"));
    struct Case {
        std::function<void(nlohmann::json&)> spoil;
        const char* expect;
    };
    // Names are checked against fixed ones, not just for shape: the Zap row is numbered correctly
    // throughout and still fails, because row 0 must be Chain Lightning. The indexes in the
    // messages count from 0, unlike the arguments of magicName.
    const Case cases[] = {
        {[](nlohmann::json& d) { d["MagicNames"][1][2] = "Healing Ward 3"; }, "MagicNames[1][2]: expected \"Healing Ward III\""},
        {[](nlohmann::json& d) { d["MagicNames"][3][2] = "Storm III"; }, "MagicNames[3][2]: expected \"Storm II\""},
        {[](nlohmann::json& d) { d["MagicNames"][0] = {"Zap", "Zap II", "Zap III", "Zap IV", "Zap IV"}; },
         "MagicNames[0][0]: expected \"Chain Lightning\""},
        {[](nlohmann::json& d) { d["AwardNames"].erase(66); }, "AwardNames: expected a list of 67 texts"},
        {[](nlohmann::json& d) { d["AwardDescriptions"][0] = "Stop some enemies"; }, "AwardDescriptions[0]"},
        {[](nlohmann::json& d) { d["SkillNames"][4][1] = 5; }, "SkillNames[4][1]: expected a non-empty text"},
        {[](nlohmann::json& d) { d["BossTexts"]["114"].erase(0); }, "BossTexts.114: expected a list of 5 lines"},
        {[](nlohmann::json& d) { d.erase("survivalText"); }, "survivalText: missing"},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = good;
        c.spoil(doc);
        std::string err;
        EXPECT_FALSE(GameConstants::loadTexts(doc.dump(), err)) << c.expect;
        // File name and field are searched as one text, so the message must hold them side by side
        // and in this order.
        EXPECT_NE(err.find(std::string("data/texts.json: ") + c.expect), std::string::npos) << err;
    }
    // The shipped files pass, as --validate-data checks.
    std::string err;
    EXPECT_TRUE(GameConstants::validateData(err)) << err;
    EXPECT_TRUE(GameData::validateData(err)) << err;
}

}  // namespace
