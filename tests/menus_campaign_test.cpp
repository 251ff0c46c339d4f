// The campaign screens: the win panel's arithmetic and medals, the
// experience counter, the world map's flags and replay, the level card and
// its mode toggles, the lose, pause and survival panels, and the save after
// a win.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/UnitsLoader.h"
#include "headless_fixture.h"
#include "heroes/ExperienceCounter.h"
#include "menus/GameModeMenu.h"
#include "menus/LevelDataMenu.h"
#include "menus/LevelsMenu.h"
#include "menus/LoseMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SurvivalMenu.h"
#include "menus/WinMenu.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"
#include "widgets/Button.h"

namespace {

// Checks the campaign's bookkeeping and its screens through their static functions, since WinMenu,
// LevelsMenu and the other panels each keep one current screen. A test fills GameData, shows a
// panel on the fixture's layer, lets frames run for the animations, and compares the panel's state
// with GameData, the medal counts and the save slot. Answers arrive through callbacks, which have
// to fire once even when a button is pressed twice. The arithmetic is tested without any screen,
// and the last test runs the real program as a separate process. Medal ids count from 1 and
// countArray from 0.
int medalCount(int id) { return MedalManager::countArray.at(static_cast<size_t>(id - 1)); }

// Gives each test a save slot in a temporary directory and a layer on the stage for the panels.
// Slot 1 must be current before a map is shown, because showing the map writes the slot.
class Campaign : public tv_test::HeadlessTest {
protected:
    Campaign() : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_campaign_", tv_test::SaveDir::TempDir) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        layer_ = plat::newGroup(plat::stage().get());
    }
    void TearDown() override {
        // The layer goes first, while the base fixture's runtime is still up.
        layer_->removeSelf();
        HeadlessTest::TearDown();
    }
    // The map's module as the menu manager drives it.
    void showMap(bool replay) {
        map_ = LevelsMenu::module();
        // The callback writes to left_, so the fixture must outlive the shown map. The tests that
        // use it call map_.remove() at their end.
        map_.showMenu(layer_, [this](const std::string& c, const std::string&) { left_.push_back(c); }, replay);
    }
    // Turns milliseconds into frames at 30 a second, rounded down, plus one so that a timer due at
    // that moment has fired. 1550 ms are 46.5 frames, which gives 46 + 1 = 47.
    static void ms(double t) { plat::runFrames(static_cast<long long>(t * 30 / 1000) + 1); }

    plat::GroupPtr layer_;
    MenuManager::ScreenModule map_;
    std::vector<std::string> left_;
};

// ---- win panel -------------------------------------------------------------------

// The numbers of each panel have their captions drawn beside them in the
// panel's picture.
TEST_F(Campaign, EveryNumberOfTheResultPanelsHasItsCaptionInThePicture) {
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/data/art/interface.json");
    // Comments in the file are allowed and a syntax error does not throw. It yields a discarded
    // value, which the check for an object then catches.
    const auto art = nlohmann::json::parse(in, nullptr, false, true);
    ASSERT_TRUE(art.is_object());
    constexpr double S = GameData::SCALE_CONST;
    struct Case {
        const char* picture;
        const char* caption;
        double x, y;  // where the panel writes the number
    } cases[] = {
        {"images/menu/winMenu/SurvivalBack.png", "Best score", 320, 270},
        {"images/menu/winMenu/SurvivalBack.png", "Score", 697, 270},
        {"images/menu/winMenu/SurvivalBack.png", "Wave", 512, 452},
        {"images/menu/winMenu/SurvivalBack.png", "Gold", 780, 480},
        {"images/menu/winMenu/Defeat.png", "Kept gold", 244 * S, 420 * S},
        {"images/menu/winMenu/Defeat.png", "Gold this battle", 420 * S, 237 * S},
        {"images/menu/winMenu/Voctory.png", "Crystals won", 402 * S, 379 * S},
        {"images/menu/winMenu/HeroXpBack.png", "Level", 300, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + ": " + c.caption);
        bool found = false;
        // A picture without an entry, or an entry without captions, falls back to an empty value
        // and ends as a failed expectation that names the case.
        const auto& entry = art["images"].value(c.picture, nlohmann::json::object());
        for (const auto& cap : entry.value("captions", nlohmann::json::array()))
            if (cap.value("text", "") == c.caption) {
                const double dx = cap["at"][0].get<double>() - c.x, dy = cap["at"][1].get<double>() - c.y;
                // Straight-line distance: a caption 40 across and 50 up is about 64 away and
                // passes, one 60 across and 40 up is about 72 away and does not.
                found = std::hypot(dx, dy) <= 70;
            }
        EXPECT_TRUE(found) << "no caption beside the number";
    }
}

// The pairs sit on the edges of the bands: up to 2 lives lost give 3 crystals, 3 to 9 give 2, 10
// to 119 give 1, and 120 gives none. A battle may end with more lives than it began with, so -3 is
// valid and earns the full 3.
TEST(WinArithmetic, CrystalsFromLivesLost) {
    const std::pair<int, int> cases[] = {{2, 3}, {3, 2}, {9, 2}, {10, 1}, {119, 1}, {120, 0}, {-3, 3}};
    for (auto [lost, crystals] : cases) EXPECT_EQ(WinMenu::crystalsFor(200, 200 - lost), crystals) << lost;
}

// The mode numbers are not in order of difficulty: 3 is the easiest, 1 the middle and 2 the
// hardest. A comparison of the plain numbers would record the wrong mode.
TEST(WinArithmetic, RecordKeepsTheBestAndTheHardestModeAndOpensTheNextLevelOnce) {
    GameData gd;
    gd.CurrentLevel = 3;
    gd.levelResult(3) = GameData::LEVEL_OPEN;
    gd.gameMode = 1;
    gd.shopArray = {2, 1, 0, 1, 0, 3, 1, 0};
    WinMenu::Settled r = WinMenu::settle(gd, 2);
    EXPECT_EQ(gd.levelResult(3), 2);
    EXPECT_EQ(gd.levelMode(3), 1);
    // Crystals are paid out as skill points by the gain over the old record. The first win pays 2,
    // and the later step from 2 to 3 pays only 1.
    EXPECT_EQ(gd.skillPoints, 2);
    EXPECT_TRUE(r.nextOpened);
    EXPECT_EQ(gd.levelResult(4), GameData::LEVEL_OPEN);
    EXPECT_EQ(gd.shopArray, (std::vector<int>{2, 1, 0, 0, 0, 2, 0, 0})) << "passive items lose a charge";

    struct Step {
        int mode, crystals, wantResult, wantMode, wantPoints;
    };
    // The rows build on each other, since gd carries the record from one win to the next. Level 4
    // is open already, so none of them opens anything.
    const Step steps[] = {
        {3, 1, 2, 1, 2},  // fewer crystals, easier: nothing recorded
        {2, 2, 2, 2, 2},  // same crystals, harder: the mode is recorded
        {1, 2, 2, 2, 2},  // same crystals, easier: the harder mode stays
        {3, 3, 3, 2, 3},  // more crystals, easier: the crystals, the mode stays
        {2, 1, 3, 2, 3},  // fewer crystals, harder: nothing
    };
    for (const Step& s : steps) {
        gd.gameMode = s.mode;
        r = WinMenu::settle(gd, s.crystals);
        EXPECT_FALSE(r.nextOpened);
        EXPECT_EQ(gd.levelResult(3), s.wantResult) << s.mode << " " << s.crystals;
        EXPECT_EQ(gd.levelMode(3), s.wantMode) << s.mode << " " << s.crystals;
        EXPECT_EQ(gd.skillPoints, s.wantPoints) << s.mode << " " << s.crystals;
    }
    // Five more wins take the sixth count from 2 to 0, where it stays without going negative. The
    // first two counts are not touched by wins.
    EXPECT_EQ(gd.shopArray, (std::vector<int>{2, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(WinArithmetic, LastLevelOpensNothingAndASurvivalWinRecordsNoLevel) {
    GameData gd;
    gd.LevelsArray.assign(29, 3);
    gd.LevelsArray[28] = GameData::LEVEL_OPEN;
    gd.CurrentLevel = 29;
    // Level 29 is the last, so its win is recorded but there is no level 30 to open.
    EXPECT_FALSE(WinMenu::settle(gd, 3).nextOpened);
    EXPECT_EQ(gd.levelResult(29), 3);

    GameData s;
    s.CurrentLevel = 103;
    s.shopArray = {1, 0, 0, 1, 0, 0, 0, 0};
    const auto before = s.LevelsArray;
    // A survival map has no place in LevelsArray and pays no skill points, but the fourth item
    // still loses its charge.
    WinMenu::settle(s, 3);
    EXPECT_EQ(s.LevelsArray, before);
    EXPECT_EQ(s.skillPoints, 0);
    EXPECT_EQ(s.shopArray, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Campaign, WinPanelRevealsTheCrystalsGrantsTheMedalsThenOffersItsButtonsAndAnswersOnce) {
    GameData& gd = GameData::get();
    gd.CurrentLevel = 3;
    gd.goldPointsLevel = 7;
    std::vector<std::string> words;
    // One life of 20 is lost, which is worth 3 crystals. The result is settled inside showMenu, so
    // leaving before the animation ends cannot lose it.
    WinMenu::showMenu(layer_, 20, 19, {}, [&](const std::string& w) { words.push_back(w); });
    EXPECT_EQ(WinMenu::crystals(), 3);
    EXPECT_EQ(gd.levelResult(3), 3) << "settled before anything is drawn";
    // The crystals appear one per 300 ms after a lead of 600 ms, and 50 ms of slack make 1550.
    ms(600 + 3 * 300 + 50);
    EXPECT_EQ(WinMenu::crystalsShown(), 3);
    EXPECT_TRUE(WinMenu::medalsGranted());
    EXPECT_EQ(WinMenu::goldText(), "+7 Gold");
    EXPECT_EQ(medalCount(20), 1) << "level 3";
    EXPECT_EQ(medalCount(33), 3);
    EXPECT_FALSE(WinMenu::continueButton());
    ms(2300);
    ASSERT_TRUE(WinMenu::continueButton());
    WinMenu::press(WinMenu::NEXT);
    // The first press closes the panel, so the second finds nothing to answer and adds no word.
    WinMenu::press(WinMenu::RESTART);
    EXPECT_EQ(words, (std::vector<std::string>{"next"}));
    EXPECT_FALSE(WinMenu::shown());
}

// The same flags object goes through all three grants, so the hero's death still counts in the
// later ones. Medal 67 is withheld for that death and medal 19 for having built units, while the
// other medals checked are granted.
TEST_F(Campaign, EndOfLevelMedalsFollowTheBattleFlags) {
    GameData& gd = GameData::get();
    MedalManager::LevelFlags f;
    f.isHeroDie = true;
    gd.CurrentLevel = 10;
    WinMenu::grantLevelMedals(gd, 1, f);
    EXPECT_EQ(medalCount(67), 0) << "a hero died";
    EXPECT_EQ(medalCount(27), 1);
    gd.CurrentLevel = 8;
    WinMenu::grantLevelMedals(gd, 3, f);  // footmen only
    EXPECT_EQ(medalCount(18), 1);
    EXPECT_EQ(medalCount(3), 1);
    f.isBuildUnits = true;
    gd.CurrentLevel = 5;
    WinMenu::grantLevelMedals(gd, 3, f);
    EXPECT_EQ(medalCount(19), 0);
}

// ---- experience counter ----------------------------------------------------------

TEST_F(Campaign, ExperienceCountRaisesTheLevelAtItsThresholdAndLeavingEarlyStoresTheSame) {
    GameData& gd = GameData::get();
    gd.CurrentLevel = 1;
    gd.heroLevel(1) = 1;
    gd.heroXP(1) = 801;
    // Level 1 with 3 crystals gains 1000, which takes 801 to 1801.
    HeroXpCounter::show(layer_, 0, 0, 3);
    EXPECT_EQ(HeroXpCounter::gain(), 1000);
    // The count starts after 1000 ms and runs for 4000.
    ms(1000 + 4000 + 100);
    ASSERT_TRUE(HeroXpCounter::stored());
    EXPECT_EQ(gd.heroLevel(1), 2);
    EXPECT_EQ(gd.heroXP(1), 1801);
    // The text counts from the level just reached: 1801 - 1400 = 401, out of the 1800 between the
    // thresholds 1400 and 3200.
    EXPECT_EQ(HeroXpCounter::progressText(), "401/1800");
    EXPECT_EQ(medalCount(31), 1);
    // The result was stored when the count ended, so removing the counter must not add the gain a
    // second time.
    HeroXpCounter::remove();
    EXPECT_EQ(gd.heroXP(1), 1801) << "stored once";

    // Cut short two seconds into the count: the same result, the same medals.
    gd.heroLevel(1) = 1;
    gd.heroXP(1) = 801;
    // Item 7 doubles the gain, so 801 + 2000 = 2801. That is past 1400 but short of 3200, and one
    // level is earned.
    gd.shopCount(7) = 1;
    HeroXpCounter::show(layer_, 0, 0, 3);
    EXPECT_TRUE(HeroXpCounter::doubled());
    ms(3000);
    HeroXpCounter::remove();
    EXPECT_EQ(gd.heroLevel(1), 2);
    EXPECT_EQ(gd.heroXP(1), 2801);
    EXPECT_EQ(medalCount(31), 2);

    HeroXpCounter::show(layer_, 0, 0, 0);
    EXPECT_EQ(HeroXpCounter::gain(), 200) << "no crystal: never doubled";
    EXPECT_FALSE(HeroXpCounter::doubled());
}

// A level is earned only when the total is strictly above the next
// threshold: landing on it exactly, or one short, earns none; one above
// earns it. Counted in full and cut short alike.
TEST_F(Campaign, ExperienceLandingExactlyOnAThresholdEarnsNoLevel) {
    struct Row {
        int campaignLevel, crystals, level;
        double xp;
        int endLevel;
        double endXp;
    };
    // The gain is fixed by campaign level and crystals: level 1 without crystals pays 200, so 1200
    // lands exactly on 1400 and 1201 passes it. Likewise level 5 with 1 crystal pays 3037, and
    // 20963 + 3037 = 24000 earns nothing while 24001 does.
    const Row rows[] = {
        {1, 0, 1, 1200, 1, 1400},        {1, 0, 1, 1199, 1, 1399},     {1, 0, 1, 1201, 2, 1401},
        {1, 0, 3, 5400, 3, 5600},        {1, 0, 6, 23800, 6, 24000},   {5, 1, 6, 20963, 6, 24000},
        {5, 1, 6, 20964, 7, 24001},      {7, 3, 9, 76610, 9, 88000},   {12, 2, 12, 236402, 12, 305600},
        {12, 2, 12, 236403, 13, 305601},
    };
    GameData& gd = GameData::get();
    for (bool cutShort : {false, true})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.campaignLevel) + " from " + std::to_string(r.xp) +
                         (cutShort ? " cut short" : ""));
            gd.CurrentLevel = r.campaignLevel;
            // Level and experience are written afresh for each row, so no row depends on the one
            // before.
            gd.heroLevel(1) = r.level;
            gd.heroXP(1) = r.xp;
            HeroXpCounter::show(layer_, 0, 0, r.crystals);
            // 2000 ms stop one second into the count, and remove() has to settle the rest.
            ms(cutShort ? 2000 : 1000 + 4000 + 100);
            HeroXpCounter::remove();
            EXPECT_EQ(gd.heroLevel(1), r.endLevel);
            EXPECT_EQ(gd.heroXP(1), r.endXp);
        }
}

TEST(ExperienceTables, GainsAndThresholds) {
    EXPECT_EQ(HeroXpCounter::levelGain(5, 1), 3037);
    EXPECT_EQ(HeroXpCounter::levelGain(7, 3), 11390);
    EXPECT_EQ(HeroXpCounter::levelGain(25, 0), 443367);
    EXPECT_EQ(HeroXpCounter::levelGain(0, 3), 0) << "a survival win with no level complete pays nothing";
    EXPECT_EQ(HeroXpCounter::threshold(20), 5310400);
}

// ---- world map ---------------------------------------------------------------------

TEST_F(Campaign, MapShowsFlagsByResultAndModeAndSavesTheSlot) {
    GameData& gd = GameData::get();
    // A result of 1 to 3 is the crystals won and 0 marks a level that is open but not yet won. The
    // remaining levels are filled in as locked and get no flag.
    gd.LevelsArray = {3, 1, 2, 0};
    gd.LevelsArray.resize(29, GameData::LEVEL_LOCKED);
    gd.LevelsModeArray[0] = 2;
    gd.LevelsModeArray[1] = 3;
    gd.LevelsModeArray[2] = 1;
    showMap(false);
    ASSERT_TRUE(LevelsMenu::shown());
    EXPECT_EQ(LevelsMenu::flags()->size(), 4u) << "three won flags and the next one";
    // A won level's flag takes its look from the recorded mode, 2 for hard and 3 for easy, while
    // an open level has the start flag whatever its mode.
    EXPECT_EQ(LevelsMenu::flag(1)->button->type.find("BtnFlagHard") != std::string::npos, true);
    EXPECT_NE(LevelsMenu::flag(2)->button->type.find("BtnFlagEasy"), std::string::npos);
    EXPECT_NE(LevelsMenu::flag(4)->button->type.find("BtnFlagStart"), std::string::npos);
    EXPECT_EQ(LevelsMenu::litCrystals(1), 3);
    EXPECT_EQ(LevelsMenu::litCrystals(2), 1);
    EXPECT_EQ(LevelsMenu::litCrystals(3), 2);
    EXPECT_FALSE(LevelsMenu::flag(1)->route);
    EXPECT_TRUE(LevelsMenu::flag(4)->route);
    EXPECT_EQ(LevelsMenu::survivalMarks(), 1) << "the survival map of level 3 is open";
    // Showing the map is enough to write the slot; nothing here asks for a save.
    auto saved = LoadSave::getSlotData(1);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["LevelsArray"][2], 2);

    LevelsMenu::tapModeToggle();
    EXPECT_EQ(gd.gameMode, 2);
    EXPECT_EQ(LevelsMenu::modeToggle()->frame(), 2);
    LevelsMenu::leave(GameConstants::SKILLS_MENU);
    // The map can be left once. The second call is ignored, so the menu manager gets one
    // destination.
    LevelsMenu::leave(GameConstants::START_MENU);
    EXPECT_EQ(left_, (std::vector<std::string>{GameConstants::SKILLS_MENU}));
    map_.remove();
}

// Flags 1 and 27 have no route leading to them, so code that draws or replays routes has to cope
// with a missing one in the middle of the campaign.
TEST_F(Campaign, LevelTwentySevenStandsApartFromTwentySix) {
    GameData& gd = GameData::get();
    gd.LevelsArray.assign(29, 1);
    gd.LevelsArray[27] = 0;
    showMap(false);
    EXPECT_TRUE(LevelsMenu::flag(26)->route);
    EXPECT_FALSE(LevelsMenu::flag(27)->route);
    EXPECT_TRUE(LevelsMenu::flag(28)->route);
    map_.remove();
}

TEST_F(Campaign, WinThenMapReplaysTheNewFlagTheCrystalsAndTheRouteAndTheSlotKeepsTheWin) {
    GameData& gd = GameData::get();
    gd.LevelsArray = {2, 2, 0};
    gd.LevelsArray.resize(29, GameData::LEVEL_LOCKED);
    gd.LevelsModeArray[0] = gd.LevelsModeArray[1] = 1;
    gd.CurrentLevel = 3;
    gd.gameMode = 1;
    gd.skillPoints = 4;
    WinMenu::showMenu(layer_, 20, 12, {}, [](const std::string&) {});  // 8 lost: 2 crystals
    // The panel is removed before its animation has run, which leaves the settled win in place: 4
    // + 2 = 6 skill points.
    WinMenu::remove();
    EXPECT_EQ(gd.skillPoints, 6);
    showMap(true);
    // The counter starts from the old total, 6 - 2 = 4, and reaches 6 in the course of the replay.
    // GameData holds the final value throughout, so what is shown lags behind what is recorded.
    EXPECT_EQ(LevelsMenu::crystalCounter(), "4") << "the new crystals wait for the replay";
    EXPECT_EQ(LevelsMenu::litCrystals(3), 0);
    EXPECT_FALSE(LevelsMenu::flag(4)) << "the replay brings the next flag";
    ms(12000);
    EXPECT_FALSE(LevelsMenu::replaying());
    EXPECT_EQ(LevelsMenu::crystalCounter(), "6");
    EXPECT_EQ(LevelsMenu::litCrystals(3), 2);
    ASSERT_TRUE(LevelsMenu::flag(3)->button);
    EXPECT_NE(LevelsMenu::flag(3)->button->type.find("BtnFlagNormal"), std::string::npos);
    ASSERT_TRUE(LevelsMenu::flag(4) && LevelsMenu::flag(4)->button);
    EXPECT_NE(LevelsMenu::flag(4)->button->type.find("BtnFlagStart"), std::string::npos);
    auto saved = LoadSave::getSlotData(1);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["LevelsArray"][2], 2);
    EXPECT_EQ((*saved)["LevelsArray"][3], 0) << "level 4 saved as open";
    EXPECT_EQ((*saved)["skillPoints"], 6);
    map_.remove();
}

// ---- level card and mode choice --------------------------------------------------

TEST_F(Campaign, CardOnAnOpenSurvivalMapOpensOnSurvivalAndStartsWhatIsChosen) {
    GameData& gd = GameData::get();
    gd.LevelsArray = {1, 1, 2, 0};
    gd.LevelsArray.resize(29, GameData::LEVEL_LOCKED);
    gd.LevelsModeArray[2] = 2;
    gd.CurrentLevel = 3;
    gd.gameMode = 3;
    std::vector<int> results;
    LevelDataMenu::showMenu(layer_, [&](int r) { results.push_back(r); });
    // The survival map of level 3 is open, which outranks the stored mode 3 when the card chooses
    // its first toggle.
    EXPECT_EQ(GameModeMenu::chosen(), GameModeMenu::SURVIVAL);
    EXPECT_EQ(LevelDataMenu::modeTitle(), "Survival Mode");
    EXPECT_TRUE(LevelDataMenu::survivalShown());
    GameModeMenu::choose(GameModeMenu::HARD);
    EXPECT_EQ(LevelDataMenu::modeTitle(), "Campaign");
    EXPECT_FALSE(LevelDataMenu::survivalShown());
    ASSERT_TRUE(LevelDataMenu::modeMark() && LevelDataMenu::crystalsMark());
    // The marks show the record of level 3, won in mode 2 with 2 crystals, and not the toggle just
    // chosen. Two crystals are frame 3 of their mark.
    EXPECT_EQ(LevelDataMenu::modeMark()->frame(), 2);
    EXPECT_EQ(LevelDataMenu::crystalsMark()->frame(), 3);
    LevelDataMenu::start();
    // The second start is dropped, so the callback cannot start the level twice.
    LevelDataMenu::start();
    EXPECT_EQ(results, (std::vector<int>{LevelDataMenu::START}));
    EXPECT_EQ(gd.gameMode, 2);

    LevelDataMenu::showMenu(layer_, [&](int r) { results.push_back(r); });
    LevelDataMenu::start();
    EXPECT_EQ(results.back(), LevelDataMenu::START_SURVIVAL);
    // A survival start sets the mode to 1 and replaces the 2 left by the campaign start.
    EXPECT_EQ(gd.gameMode, 1);

    // Level 4 is open with no win, so there is no record to mark and the stored mode 3 decides the
    // toggle, which is easy.
    gd.CurrentLevel = 4;  // never won, no survival
    gd.gameMode = 3;
    LevelDataMenu::showMenu(layer_, [&](int r) { results.push_back(r); });
    EXPECT_EQ(GameModeMenu::chosen(), GameModeMenu::EASY);
    EXPECT_FALSE(GameModeMenu::toggle(GameModeMenu::SURVIVAL)->visible);
    EXPECT_FALSE(LevelDataMenu::modeMark());
    EXPECT_FALSE(LevelDataMenu::crystalsMark());
    LevelDataMenu::close();
    EXPECT_EQ(results.back(), LevelDataMenu::QUIT);
    EXPECT_EQ(gd.gameMode, 3) << "closing keeps the mode";
}

// ---- lose, pause and survival panels ----------------------------------------------

TEST_F(Campaign, LosePanelShowsTheGoldAndOffersItsButtonsAfterTheFades) {
    GameData::get().goldPoints = 55;
    std::string word;
    LoseMenu::showMenu(layer_, [&](const std::string& w) { word = w; });
    // The battle's own gold and the kept gold are separate counts, so the 55 kept does not show up
    // in the first text.
    EXPECT_EQ(LoseMenu::levelGoldText(), "0 Gold");
    EXPECT_EQ(LoseMenu::keptGoldText(), "55");
    EXPECT_FALSE(LoseMenu::button("shop"));
    // The buttons do not exist before the fades end, so a press has to wait for them.
    ms(850);
    ASSERT_TRUE(LoseMenu::button("shop"));
    LoseMenu::press("shop");
    EXPECT_EQ(word, "shop");
    EXPECT_FALSE(LoseMenu::shown());
}

TEST_F(Campaign, PauseContinueFadesOutOnceAndTheGuideWaitsMeanwhile) {
    std::vector<std::string> words;
    PauseMenu::showMenu(layer_, [&](const std::string& w) { words.push_back(w); });
    PauseMenu::press("guide");
    EXPECT_TRUE(PauseMenu::helpOpen());
    PauseMenu::press("guide");
    plat::runFrames(2);
    // Continue answers with the word "resume", and only when the fade is over. Nothing has arrived
    // after 100 ms, and the second press neither restarts the fade nor repeats the answer.
    PauseMenu::press("continue");
    PauseMenu::press("continue");
    ms(100);
    EXPECT_TRUE(words.empty()) << "still fading";
    ms(700);
    EXPECT_EQ(words, (std::vector<std::string>{"resume"}));
    EXPECT_FALSE(PauseMenu::shown());
}

TEST_F(Campaign, SurvivalKeepsTheBestWaveAndScoreAndShowsItsButtonsAfterTheCount) {
    GameData& gd = GameData::get();
    gd.CurrentLevel = 103;  // the survival map on level 3
    // The index follows from CurrentLevel, so the level has to be set first. A level that is no
    // survival map may have no index to take.
    const int index = *gd.getSurvivalIndex();
    gd.bestWave(index) = 15;
    gd.bestScore(index) = 500;
    gd.score = 500;
    std::string word;
    SurvivalMenu::showMenu(layer_, 12, [&](const std::string& w) { word = w; });
    // Wave 12 does not replace the best wave 15.
    EXPECT_EQ(gd.bestWave(index), 15);
    SurvivalMenu::press("quit");
    EXPECT_TRUE(word.empty()) << "no button before the count ends";
    ms(300 + 2000 + 100);
    EXPECT_TRUE(SurvivalMenu::countDone());
    EXPECT_EQ(SurvivalMenu::scoreText(), "500");
    EXPECT_EQ(gd.bestScore(index), 500) << "an equal score is no new best";
    SurvivalMenu::submit();
    // Submitting hides its own button but leaves the panel open, so quit still answers.
    EXPECT_FALSE(SurvivalMenu::submitShown());
    SurvivalMenu::press("quit");
    EXPECT_EQ(word, "quit");

    gd.score = 900;
    SurvivalMenu::showMenu(layer_, 16, [](const std::string&) {});
    // The best wave is stored as soon as the panel is shown, whereas the best score is read after
    // the count has run.
    EXPECT_EQ(gd.bestWave(index), 16);
    ms(2500);
    EXPECT_EQ(gd.bestScore(index), 900);
    EXPECT_EQ(SurvivalMenu::bestText(), "900");
}

}  // namespace

// ---- the first level, tapped through the real program ---------------------------

TEST(CampaignRoad, NewGameWinsLevelOneByTapsAndOpensLevelTwo) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart, and a folder left by an earlier process with the
    // same id is cleared first.
    const fs::path base = fs::temp_directory_path() / ("tv_camp_road_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const char* env = std::getenv("TV_ROAD_SHOTS");
    const fs::path shots = env && *env ? fs::path(env) : base / "shots";
    fs::create_directories(base);
    fs::create_directories(shots);
    const fs::path save = base / "save", log = base / "run.log";
    // The program starts inside the picture folder because its screenshots are looked for there by
    // bare name. The paths stand in single quotes, so they may hold spaces but no single quote. A
    // fixed seed and frame count keep the recorded taps in step with the battle.
    const std::string cmd = "cd '" + shots.string() + "' && '" + TV_THORNVALE_EXE +
                            "' --headless --frames 4700 --seed 1 --input '" + TV_SOURCE_DIR +
                            "/tests/road/campaign_run.txt' --save-dir '" + save.string() + "' >'" + log.string() +
                            "' 2>&1";
    const int st = std::system(cmd.c_str());
    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // system() returns a wait status and not the exit code. The code may be read only after a
    // normal exit, hence the order of the two tests.
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    EXPECT_NE(out.find("WinMenu: level 1 won"), std::string::npos) << out;
    EXPECT_NE(out.find("LEVELS_MENU shown, levels complete 1"), std::string::npos) << "back on the map after the win\n" << out;
    for (const char* png : {"camp_map.png", "camp_card.png", "camp_battle.png", "camp_win_buttons.png", "camp_map_after.png"})
        EXPECT_TRUE(fs::exists(shots / png)) << png;

    nlohmann::json f;
    std::ifstream(save / "thornvale.dat") >> f;
    // The file holds an array of four slots, and the first is the one this game was played in.
    ASSERT_TRUE(f.is_array() && f.size() == 4 && f[0].is_object()) << f.dump();
    const nlohmann::json& slot = f[0];
    const int result = slot["LevelsArray"][0].get<int>();
    EXPECT_GE(result, 1) << "level 1 won";
    EXPECT_LE(result, 3);
    EXPECT_EQ(slot["LevelsArray"][1], GameData::LEVEL_OPEN) << "level 2 open";
    EXPECT_EQ(slot["LevelsArray"][2], GameData::LEVEL_LOCKED);
    // A new game starts without skill points, so the total equals the crystals of this one win,
    // whichever of 1 to 3 that is.
    EXPECT_EQ(slot["skillPoints"], result) << "the crystals of the win";
    EXPECT_EQ(slot["gameMode"], 1);
    // A failed ASSERT returns before this line and leaves the log and the save in place. Pictures
    // taken into a folder named by TV_ROAD_SHOTS remain in either case, unless that folder lies
    // inside the one removed.
    fs::remove_all(base);
}
