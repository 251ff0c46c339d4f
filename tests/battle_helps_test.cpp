// Help pages, hint bubbles, unit texts and the information panel.
#include <gtest/gtest.h>

#include "battle/EnemysShowIcon.h"
#include "battle/GameEngineInternal.h"
#include "battle/HelpShowIcon.h"
#include "battle/ManDataHelp.h"
#include "battle/SmallHelpManager.h"
#include "battle/UnitsInfoWindow.h"
#include "battle/Way.h"
#include "battle_fixture.h"

using namespace tv_test;

namespace {

// Checks what the player reads during a battle: queued help pages, hint bubbles, the words and
// colours of unit stats and the information panel. The page tests work on a running battle whose
// own pages are marked as read beforehand, so only pages a test asks for can open. A page asked
// for waits behind a hint button or opens at once, pauses the battle while it is up, and goes into
// HelpShowerArray so that it does not return, except for the shop offer. Opening and closing are
// animated, so tests let frames pass before they look.
class HelpPages : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Both this flag and the list below have to be set before start(), which reads the flag
        // and may open pages at once. The pages for map 2's new units are added so that they do
        // not open either.
        seeScriptedPagesAsRead = false;
        GameData::get().HelpShowerArray = {191, 186, 188};  // map 2's own pages
        for (int id : Tower::getNewUnits(2)) GameData::get().HelpShowerArray.push_back(id);
        start();
    }
    // Runs whole platform frames, so that page animations move along with the battle; the
    // fixture's frames() calls only the battle's own callback. The default of 25 is enough for a
    // page to open or close.
    void settle(int frames = 25) { plat::runFrames(frames); }
};

TEST_F(HelpPages, QueueOpensTheOldestFirstAndSeenPagesNeverReturn) {
    HelpShowIcon::showHelp(40);
    HelpShowIcon::showHelp(41);
    EXPECT_TRUE(HelpShowIcon::hintShown());
    EXPECT_FALSE(b().isPause);
    // Asking at once opens the queue, not the page named: 40 and 41 have waited longer, so 42
    // stays behind them.
    HelpShowIcon::showHelp(42, true);  // at once: the oldest waiting page comes first
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), 40);
    EXPECT_TRUE(b().isPause);
    EXPECT_EQ(HelpShowIcon::pageButtons(), (std::vector<std::string>{"skip", "next"}));
    GameEngine::pauseGame(false);  // nothing else resumes the battle under a page
    EXPECT_TRUE(b().isPause);
    HelpShowIcon::onBtnClick("next");
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), 41);
    // Skip closes the window although page 42 is still queued, and the battle resumes. The hint
    // button stays as the way back to it.
    HelpShowIcon::onBtnClick("skip");
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), 0);
    EXPECT_FALSE(HelpShowIcon::isWindowShowed());
    EXPECT_FALSE(b().isPause);
    EXPECT_TRUE(HelpShowIcon::hintShown()) << "page 42 still waits";
    // Page 40 was shown above, so the request is dropped. It does not open the waiting page 42 in
    // its place either.
    HelpShowIcon::showHelp(40, true);  // seen: nothing opens
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), 0);
}

TEST_F(HelpPages, TapsWhileThePageGrowsAreIgnoredAndTheShopOfferIsNeverRecorded) {
    HelpShowIcon::showHelp(HelpShowIcon::kShopOffer, true);
    plat::runFrames(10);  // the dim back is in, the page is still growing
    ASSERT_EQ(HelpShowIcon::pageShown(), HelpShowIcon::kShopOffer);
    // A tap counts only once the page has finished growing. The same tap after settle() closes the
    // page, so it was the timing that stopped the first one.
    HelpShowIcon::onBtnClick("skip");
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), HelpShowIcon::kShopOffer) << "the tap during growth did nothing";
    EXPECT_EQ(HelpShowIcon::pageButtons(), (std::vector<std::string>{"skip", "shop"}));
    HelpShowIcon::onBtnClick("skip");
    settle();
    // A page listed here would not open again. The offer stays out of the list, so it can be made
    // another time.
    const auto& seen = GameData::get().HelpShowerArray;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), HelpShowIcon::kShopOffer), 0);
}

TEST_F(HelpPages, APageUpWhenTheEndComesClosesWithTheEndAndTheEndRunsOut) {
    HelpShowIcon::showHelp(50, true);
    settle();
    ASSERT_EQ(HelpShowIcon::pageShown(), 50);
    ASSERT_TRUE(b().isPause);
    b().isGameOwer = true;
    // Called by hand because a paused frame does nothing and would not notice the end. If the page
    // stayed up, the pause would hold back the end timer and the result panel would not come.
    GameEngine::testGameOwer();  // the end is detected in the frame the page opened in
    const long long endStep = b().stepCount;
    EXPECT_EQ(HelpShowIcon::pageShown(), 0) << "the page closes with the end";
    EXPECT_FALSE(HelpShowIcon::isWindowShowed());
    EXPECT_FALSE(b().isPause) << "the end's 120 steps run";
    HelpShowIcon::showHelp(51, true);
    settle();
    EXPECT_EQ(HelpShowIcon::pageShown(), 0) << "nothing opens after the end";
    // With the 25 frames before it this makes 125, past the 121 steps the end timer needs. The
    // battle pauses itself again at step 121, so the extra frames add nothing to stepCount.
    settle(100);
    ASSERT_EQ(panels, std::vector<std::string>{"win 5 5"});
    EXPECT_EQ(b().stepCount, endStep + 121);
    EXPECT_TRUE(b().isPause) << "paused under its result panel";
}

TEST_F(HelpPages, TheEndOfALevelRemovesTheHintButton) {
    HelpShowIcon::showHelp(60);
    ASSERT_TRUE(HelpShowIcon::hintShown());
    b().isGameOwer = true;
    GameEngine::testGameOwer();
    EXPECT_FALSE(HelpShowIcon::hintShown());
}

// Pages in the display tree by name, at any depth.
int countNamed(const plat::ObjectPtr& o, const std::string& name) {
    // An empty pointer counts as 0. Otherwise the object counts itself and, if it is a group, adds
    // the counts of its children, so a page nested at any depth is found.
    if (!o) return 0;
    int n = o->name == name ? 1 : 0;
    if (auto g = std::dynamic_pointer_cast<plat::Group>(o))
        for (const auto& c : g->children()) n += countNamed(c, name);
    return n;
}

// Map 2 read from the start: its own page opens at once, and the three
// others due at the same moment and the shop offer asked for at once while
// the first is opening wait their turn, one page on screen at a time.
class HelpPagesAtTheStart : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        seeScriptedPagesAsRead = false;
        // Unlike in HelpPages nothing is marked as read, so start() itself opens page 191 and
        // leaves the others queued.
        start();
    }
};

TEST_F(HelpPagesAtTheStart, SeveralDueAtOnceOpenOneAtATimeInTheOrderAsked) {
    HelpShowIcon::showHelp(HelpShowIcon::kShopOffer, true);
    std::vector<int> opened;
    std::vector<std::vector<std::string>> buttons;
    int most = 0;
    // The limit of 400 frames keeps a page that does not close from hanging the test. It allows 20
    // taps for five pages, so a tap lost while a page grows is made up by the next.
    for (int frame = 0; frame < 400 && HelpShowIcon::isWindowShowed(); ++frame) {
        most = std::max(most, countNamed(plat::stage(), "helpPage"));
        const int id = HelpShowIcon::pageShown();
        // A page stays up for many frames, so it is noted only when the number changes; 0 between
        // two pages is passed over.
        if (id != 0 && (opened.empty() || opened.back() != id)) {
            opened.push_back(id);
            buttons.push_back(HelpShowIcon::pageButtons());
        }
        // Checked in the gaps between pages as well: the battle must not run for a frame while one
        // page gives way to the next.
        EXPECT_TRUE(b().isPause) << "frame " << frame;
        plat::runFrames(1);
        // The player reads each page for a moment, then goes on.
        if (id != 0 && frame % 20 == 19) {
            // While pages wait there is a next button; the last page has none, so skip ends the
            // queue.
            const auto& bs = buttons.back();
            HelpShowIcon::onBtnClick(std::find(bs.begin(), bs.end(), "next") != bs.end() ? "next" : "skip");
        }
    }
    EXPECT_EQ(most, 1) << "never two pages on screen";
    EXPECT_EQ(opened, (std::vector<int>{191, 186, 188, 185, HelpShowIcon::kShopOffer}));
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0], (std::vector<std::string>{"skip", "next"}));
    EXPECT_EQ(buttons[4], (std::vector<std::string>{"skip", "shop"})) << "the last one closes with Done";
    EXPECT_FALSE(HelpShowIcon::isWindowShowed());
    EXPECT_FALSE(b().isPause);
    EXPECT_FALSE(HelpShowIcon::hintShown());
}

// validateTexts() returns what it finds wrong as strings, so a failure prints the entries
// concerned.
TEST_F(HelpPages, EveryPageTheBattleAsksForHasAText) { EXPECT_EQ(HelpShowIcon::validateTexts(), std::vector<std::string>{}); }

// A bubble opens towards the middle of the screen: a point on the left gets a right corner, a
// point near the top a down corner. So (600, 200) gives DOWN_LEFT.
TEST_F(HelpPages, HintCornersFollowTheScreenQuarter) {
    struct Case {
        double x, y;
        int corner;
    } cases[] = {{100, 100, SmallHelp::DOWN_RIGHT}, {100, 500, SmallHelp::TOP_RIGHT},
                 {600, 200, SmallHelp::DOWN_LEFT}, {900, 700, SmallHelp::TOP_LEFT}};
    for (const Case& c : cases) EXPECT_EQ(SmallHelpManager::cornerFor(c.x, c.y), c.corner) << c.x << "," << c.y;
    // The box is centred on (600, 200), so its left edge is at 600 - 20 = 580, its bottom at 200 +
    // 10 = 210 and its top at 190. The bubble starts at the edge and comes to rest further out,
    // left of 580 and below 210.
    auto target = plat::newRect(plat::stage().get(), 600, 200, 40, 20);
    auto h = SmallHelpManager::showHelp(1, target, "smallHelps/SmallHelps");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->corner, SmallHelp::DOWN_LEFT);
    EXPECT_NEAR(h->group->x, 580, 1e-6) << "it grows from the box's bottom-left corner";
    EXPECT_NEAR(h->group->y, 210, 1e-6);
    settle(12);
    EXPECT_LT(h->resting.x, 580);
    EXPECT_GT(h->resting.y, 210);
    SmallHelpManager::showHelp(1, target, "smallHelps/SmallHelps", "up");
    EXPECT_EQ(SmallHelpManager::shown().back()->group->y, 190) << "side up: at the top edge of the box";
    // showHelp() was called twice with number 1; after one hideHelp() no bubble of that number may
    // be left.
    SmallHelpManager::hideHelp(1);
    EXPECT_FALSE(SmallHelpManager::isHelpShowed(1));
}

TEST_F(HelpPages, StatCardIsHalfSizeOnTheDesktop) {
    // The configuration is shared by the whole process, so it is saved here and put back at the
    // end.
    const auto before = Config::current();
    auto cfg = before;
    cfg.isWin = true;
    Config::setCurrent(cfg);
    auto card = SmallHelpManager::showHelpAt(12, 300, 300, "smallHelps/mcSmallHelpDefenders");
    EXPECT_DOUBLE_EQ(card->scale, 0.5);
    EXPECT_FALSE(card->texts.empty());
    SmallHelpManager::clearIt();
    EXPECT_TRUE(SmallHelpManager::shown().empty());
    Config::setCurrent(before);
}

TEST(ManDataHelpTexts, WordsAndNumbersWithSkills) {
    // No fixture stands behind this test, so it clears the shared records and skills before it
    // starts and again when it is done.
    ManDataStore::reset();
    GameData::get().reset();
    ManData& m = ManDataStore::mutableRecord(5);
    m.demageArray = {0, 10, 0, 0};
    m.randomDemageArray = {0, 5, 0, 0};
    m.armor = 2;
    GameData::get().skillLevel(9) = 2;
    GameData::get().skillLevel(1) = 3;
    // Without skills the damage would be 10 to 10 + 5 = 15. With them it is a fifth higher, 12 to
    // 18, and the armor of 2 becomes 2 + 3 = 5.
    EXPECT_EQ(ManDataHelp::getManTextDemage(5), "12-18");
    EXPECT_EQ(ManDataHelp::getArmorTextAmount(5), 5);
    struct Speed {
        double t;
        const char* word;
    } speeds[] = {{29, "very fast"}, {59, "fast"}, {60, "average"}, {150, "very slow"}};
    // The values sit at the edges of the words: 59 is still fast and 60 is already average. A
    // smaller number means a quicker attack.
    for (auto s : speeds) EXPECT_EQ(ManDataHelp::speedWord(s.t), s.word) << s.t;
    // Below 100 there is no word at all. From 100 to 169 it is very short, and 170 begins short.
    EXPECT_FALSE(ManDataHelp::rangeWord(99));
    EXPECT_EQ(ManDataHelp::rangeWord(100), "very short");
    EXPECT_EQ(ManDataHelp::rangeWord(169), "very short");
    EXPECT_EQ(ManDataHelp::rangeWord(170), "short");
    EXPECT_EQ(ManDataHelp::rangeWord(300), "very long");
    // The longest distance stored is 160, which by itself reads very short. The answer below is
    // taken with skill 6 at level 1 and reads short.
    ManDataStore::mutableRecord(12).attackDistanceArray = {150, 160, 50, 25};
    GameData::get().skillLevel(6) = 1;
    EXPECT_EQ(ManDataHelp::getManTextRange(12), "short");
    EXPECT_EQ(ManDataHelp::getManTextRange(23), "none");
    EXPECT_EQ(ManDataHelp::getManTextDemage(23, 2), "none");
    EXPECT_EQ(ManDataHelp::parentOf(17), 16) << "the cannon line's grades";
    EXPECT_EQ(ManDataHelp::parentOf(18), 17);
    ManDataStore::mutableRecord(4).attackTimeArray = {0, 40, 0};
    ManDataStore::mutableRecord(5).attackTimeArray = {0, 30, 0};
    // Type 5 is compared with the type before it in its line: 30 steps between attacks against 40,
    // and for reloading the smaller number is the better one.
    EXPECT_EQ(ManDataHelp::getFieldReloadinColor(5).g, ManDataHelp::kBetter.g);
    EXPECT_EQ(ManDataHelp::getFieldLifeColor(1).r, ManDataHelp::kEqual.r) << "a line's first type equals itself";
    EXPECT_EQ(ManDataHelp::spellsText(8), "  Splash \n  Bash: Chance that a Thornmaul will stun an enemy for 4 seconds.");
    GameData::get().reset();
    ManDataStore::reset();
}

TEST_F(HelpPages, InformationPanelOfAnEnemyAHeroWithoutItsHeroAndAFallenUnit) {
    auto& panel = *b().unitsInfoWindow;
    GameUnitPtr enemy = GameEngine::createMan(Way::getWay(2, 1), 11, 1, TEAM_ENEMY, true);
    GameData::get().gameMode = 2;
    // Set by hand in place of the 3 coins in type 11's record, so the bounty is one coin, 7.5 in
    // mode 2.
    enemy->coinsCount = 1;
    panel.setMan(enemy);
    auto f = panel.fields();
    EXPECT_EQ(f.bounty, "8") << "7.5 rounds up";
    EXPECT_EQ(f.lives, "1");
    EXPECT_EQ(f.manaFrame, 1);
    enemy->coinsCount = 0;
    panel.update();
    EXPECT_EQ(panel.fields().bounty, "0");
    EXPECT_EQ(panel.fields().lives, "1");
    enemy->isHero = true;  // no hero stands behind this body
    panel.update();
    EXPECT_EQ(panel.fields().mana, "-");
    EXPECT_EQ(panel.fields().manaFrame, 2);
    EXPECT_EQ(panel.fields().bounty, "");
    // The list and the local pointer both let go, so the unit is gone while the panel still shows
    // it. The update has to notice that and must not read the unit's fields.
    enemy->deleteIt();
    b().manArray.clear();
    enemy.reset();
    panel.update();
    EXPECT_FALSE(panel.shown()) << "a unit that left the battle hides the panel";
    EXPECT_EQ(panel.unit(), nullptr);
}

}  // namespace

namespace {

TEST_F(HelpPages, TheStartWaveTutorialWithoutAWaveIconPointsAtTheCallButtonOnly) {
    // The tutorial has two things to point at, the wave icon and the call button. With the icon
    // gone it must skip the first and still reach the second.
    EnemysShowIcon::remove();  // wave 1 shows no icon
    ASSERT_TRUE(EnemysShowIcon::getShowedButtons().empty());
    GameEngine::detail::startWaveTutorial();
    EXPECT_TRUE(SmallHelpManager::isHelpShowed(91)) << "the call button still gets its hint";
}

}  // namespace
