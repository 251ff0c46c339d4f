// The end of a battle, which must always run out into its result panel.
#include <gtest/gtest.h>

#include "battle/HelpShowIcon.h"
#include "core/SoundManager.h"
#include "platform/Audio.h"
#include "battle/SmallHelpManager.h"
#include "battle_fixture.h"
#include "menus/LoseMenu.h"
#include "menus/Screens.h"
#include "menus/WinMenu.h"

using namespace tv_test;

namespace {

// The real result panels, so that a win is recorded as the player sees it.
class EndOfBattle : public BattleTest {
public:
    using BattleTest::b;
    void SetUp() override {
        BattleTest::SetUp();
        Screens::installPanels();
    }
    // Whole platform frames: the pages grow and shrink on the display clock.
    bool runUntil(const std::function<bool()>& pred, int limit) {
        for (int i = 0; i < limit && !pred(); ++i) plat::runFrames(1);
        return pred();
    }
};

TEST_F(EndOfBattle, APageAskedForInTheLastFourSecondsNeverHoldsTheBattle) {
    struct Case {
        const char* request;
        bool win;
        std::function<void(EndOfBattle&)> before, ask;
    } cases[] = {
        {"a defender hired", true, nullptr,
         [](EndOfBattle& t) { t.b().towerArray.front()->eventIconClick(1); }},
        {"a wave announced after the loss", false, [](EndOfBattle&) { GameEngine::startNextWave(); },
         [](EndOfBattle& t) { t.runUntil([&] { return t.b().currentWave == 2; }, 100); }},
        {"a guard's death on level 11", true, nullptr,
         [](EndOfBattle& t) {
             GameData::get().CurrentLevel = 11;
             GameEngine::createManInPos(600, 600, 58, TEAM_LEVEL)->death(0);
             GameData::get().CurrentLevel = 2;
         }},
        {"the help button", false, nullptr, [](EndOfBattle&) { HelpShowIcon::showHelp(60); }},
    };
    const std::vector<int> results = GameData::get().LevelsArray;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        GameData::get().HelpShowerArray.clear();
        start();
        HelpShowIcon::showHelp(40);  // a page waits behind the hint button as the end comes
        ASSERT_TRUE(HelpShowIcon::hintShown());
        if (c.before) c.before(*this);
        if (c.win) b().isGameOwer = true;
        else GameEngine::eventMonsterPass(99);
        plat::runFrames(1);
        ASSERT_TRUE(b().endHandled);
        const long long endStep = b().stepCount;
        EXPECT_FALSE(HelpShowIcon::hintShown());
        plat::runFrames(5);
        c.ask(*this);
        plat::runFrames(1);
        EXPECT_FALSE(HelpShowIcon::hintShown()) << "the help button stays away";
        HelpShowIcon::eventHintClick();  // the player taps where it stood
        plat::runFrames(20);
        EXPECT_FALSE(HelpShowIcon::isWindowShowed());
        if (!runUntil([] { return WinMenu::shown() || LoseMenu::shown(); }, 200)) {
            ADD_FAILURE() << "the battle froze with no result panel";
            GameEngine::remove();
            continue;
        }
        EXPECT_EQ(b().stepCount, endStep + 121);
        EXPECT_EQ(WinMenu::shown(), c.win);
        EXPECT_EQ(LoseMenu::shown(), !c.win);
        if (c.win) {
            const int result = GameData::get().LevelsArray.at(1);
            EXPECT_TRUE(result >= 1 && result <= 3) << "the win is recorded: " << result;
        }
        WinMenu::remove();
        LoseMenu::remove();
        GameEngine::remove();
        GameData::get().LevelsArray = results;
    }
}

// A hint the player brings up in the last four seconds (a tower's bubble)
// does not outlive the battlefield: the result panel opens with no hint.
TEST_F(EndOfBattle, AHintShownAfterTheEndIsGoneWhenTheResultPanelOpens) {
    start();
    b().isGameOwer = true;
    plat::runFrames(1);
    ASSERT_TRUE(b().endHandled);
    ASSERT_FALSE(b().towerArray.empty());
    SmallHelpManager::showHelp(2, b().towerArray.front()->mcTower, "smallHelps/SmallHelps");
    ASSERT_TRUE(SmallHelpManager::isHelpShowed(2));
    ASSERT_TRUE(runUntil([] { return WinMenu::shown(); }, 200));
    EXPECT_FALSE(SmallHelpManager::isHelpShowed(2));
    EXPECT_TRUE(SmallHelpManager::shown().empty());
}

}  // namespace
