// Pictures of the result panels and of the grey in the skill tree and the
// shop, for a person to look at: the victory panel with its medal pop-up and
// then its buttons, the defeat panel and the survival panel over a battle,
// the skill tree with closed skills and the shop with offers above the gold.
// Runs only when TV_PANEL_SHOTS names a folder for the PNG files;
// TV_PANEL_SHOTS_TAG, when set, starts every file name.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle_fixture.h"
#include "core/GameConstants.h"
#include "core/MedalManager.h"
#include "heroes/ExperienceCounter.h"
#include "menus/GradeMenu.h"
#include "menus/LoseMenu.h"
#include "menus/Screens.h"
#include "menus/ShopMenu.h"
#include "menus/SurvivalMenu.h"
#include "menus/WinMenu.h"
#include "widgets/NewMedalShower.h"

namespace tv_test {
namespace {

class PanelShots : public BattleTest {
protected:
    void SetUp() override {
        const char* dir = std::getenv("TV_PANEL_SHOTS");
        if (!dir || !*dir) GTEST_SKIP() << "set TV_PANEL_SHOTS to a folder to take the pictures";
        dir_ = dir;
        if (const char* tag = std::getenv("TV_PANEL_SHOTS_TAG")) tag_ = tag;
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        Screens::installPanels();
    }
    void TearDown() override {
        if (dir_.empty()) return;
        BattleTest::TearDown();
    }
    void shot(const std::string& name) {
        plat::runFrames(1);
        EXPECT_TRUE(plat::screenshot(dir_ + "/" + tag_ + name)) << name;
    }
    static void ms(int t) { plat::runFrames(t * 30 / 1000 + 1); }
    bool runUntil(const std::function<bool()>& pred, int limit = 400) {
        for (int i = 0; i < limit && !pred(); ++i) plat::runFrames(1);
        return pred();
    }
    void screen(MenuManager::ScreenModule m, const std::string& name) {
        auto layer = plat::newGroup(plat::stage().get());
        m.showMenu(layer, [](const std::string&, const std::string&) {}, {});
        ms(600);
        shot(name);
        m.remove();
        layer->removeSelf();
    }

    std::string dir_, tag_;
};

TEST_F(PanelShots, VictoryDefeatAndSurvival) {
    GameData& gd = GameData::get();
    start();
    gd.goldPointsLevel = 35;
    b().isGameOwer = true;
    ASSERT_TRUE(runUntil([] { return WinMenu::shown(); }));
    ms(2300);  // the crystals are in and the medal of three crystals has grown in
    shot("victory_medal.png");
    ms(2800);
    shot("victory.png");
    WinMenu::remove();
    HeroXpCounter::remove();
    NewMedalShower::reset();
    GameEngine::remove();

    gd.goldPoints = 35;
    gd.goldPointsLevel = 12;
    start();
    GameEngine::eventMonsterPass(99);
    ASSERT_TRUE(runUntil([] { return LoseMenu::shown(); }));
    ms(1200);
    shot("defeat.png");
    LoseMenu::remove();

    gd.CurrentLevel = GameData::kSurvivalLevelBase + gd.survivalLevelsArray().front();
    gd.score = 1850;
    gd.goldPointsLevel = 240;
    if (auto i = gd.getSurvivalIndex()) gd.bestScore(*i) = 1200;
    SurvivalMenu::showMenu(b().mcMenuContainer, 17, [](const std::string&) {});
    ms(3000);
    shot("survival.png");
}

TEST_F(PanelShots, SkillTreeAndShopInGrey) {
    GameData& gd = GameData::get();
    gd.skillPoints = 2;
    gd.skillTier(1, 1) = 2;
    gd.skillTier(1, 2) = 0;
    gd.goldPoints = 350;
    gd.HelpShowerArray.push_back(GameConstants::HELP_SHOP_FIRST);
    screen(GradeMenu::module(), "skills.png");
    screen(ShopMenu::module(), "shop.png");
}

}  // namespace
}  // namespace tv_test
