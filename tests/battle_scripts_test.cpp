// Wave icons and the level scripts.
#include <gtest/gtest.h>

#include "battle/EnemysShowIcon.h"
#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "battle_fixture.h"

using namespace tv_test;

namespace {

class Scripts : public BattleTest {
protected:
    // The fixture map under another level number.
    void startAs(int level) {
        LevelFile f;
        std::string err;
        ASSERT_TRUE(LevelData::parse(kFixtureLevel, "fixture", f, err)) << err;
        f.level = level;
        LevelData::put(level, f);
        start(level);
    }
    plat::TouchEvent ended() {
        plat::TouchEvent e;
        e.phase = plat::TouchPhase::Ended;
        return e;
    }
};

TEST_F(Scripts, IconsPreviewOnTheFirstTapAndCallTheWaveOnTheSecond) {
    start();
    ASSERT_EQ(EnemysShowIcon::getShowedButtons().size(), 2u);
    EnemysShowIcon::eventMouseClick(1, ended());
    EXPECT_EQ(EnemysShowIcon::panelsShown(), 1);
    EnemysShowIcon::eventMouseClick(2, ended());
    EXPECT_EQ(EnemysShowIcon::selected(), "2");
    EXPECT_FALSE(b().isWaveGoTime);
    EnemysShowIcon::eventMouseClick(2, ended());
    EXPECT_TRUE(b().isWaveGoTime);
    EXPECT_TRUE(EnemysShowIcon::getShowedButtons().empty());
}

TEST_F(Scripts, ATouchOnTheMapClearsTheChoiceButNeverOneOverAnIcon) {
    start();
    EnemysShowIcon::eventMouseClick(1, ended());
    const auto icon = EnemysShowIcon::getShowedButtons().front();
    const plat::Point at = icon->localToContent(0, 0);
    plat::TouchEvent over = ended();
    over.x = at.x;
    over.y = at.y;
    EnemysShowIcon::eventStageTouch(over);
    EXPECT_EQ(EnemysShowIcon::selected(), "1") << "the icon's own tap is not a battlefield touch";
    plat::TouchEvent away = ended();
    away.x = 500;
    away.y = 700;
    EnemysShowIcon::eventStageTouch(away);
    EXPECT_EQ(EnemysShowIcon::selected(), "");
    EXPECT_EQ(EnemysShowIcon::panelsShown(), 0);
    EnemysShowIcon::eventMouseClick(1, ended());
    EXPECT_FALSE(b().isWaveGoTime) << "after a map touch the icon only previews again";
}

TEST_F(Scripts, PreviewRowsSumTypesAndIconsRunWithTheCountdown) {
    start();
    const WaveLine line = {{30, 5}, {0, 3}, {30, 2}, {31, 1}};
    EXPECT_EQ(EnemysShowIcon::recalculateArray(line),
              (std::vector<EnemysShowIcon::Row>{{30, 7}, {31, 1}}));
    EnemysShowIcon::showProgress(0);
    EXPECT_EQ(EnemysShowIcon::getShowedButtons().front()->frame(), 25);
    EnemysShowIcon::showProgress(2);
    EXPECT_EQ(EnemysShowIcon::getShowedButtons().front()->frame(), 1);
}

TEST_F(Scripts, Level4StrikesElevenBoltsThenTheStatueFallsIntoItsMonster) {
    startAs(4);
    ASSERT_TRUE(GameScenario::statueStands());
    b().currentWave = b().waveCount;
    GameEngine::startNextWave();
    // 90, then 45 + 30 + 22 + 18 + 15 + 12 + 11 + 10 + 9 + 8 + 7 between the
    // eleven bolts, then 24 to the fall; a timer started inside a step
    // counts from the next one, one step more for each of the thirteen.
    int n = 0;
    while (GameScenario::statueStands() && n < 1000) {
        steps(1);
        ++n;
    }
    EXPECT_EQ(n, 90 + 187 + 24 + 13);
    bool monster = false;
    for (const auto& u : b().manArray) monster |= u->type == 65 && u->team == TEAM_ENEMY;
    EXPECT_TRUE(monster);
    EXPECT_NE(std::find(HelpShowIcon::queue().begin(), HelpShowIcon::queue().end(), 65), HelpShowIcon::queue().end())
        << "page 65 is only queued";
}

TEST_F(Scripts, TheGateOfLevel23IsHeldByHandleAndItsFallBringsTheAllies) {
    startAs(23);
    GameUnitPtr gate = GameScenario::gateForLevel();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->type, 64);
    gate->deleteIt();  // it leaves the battle without dying
    b().manArray.erase(std::remove(b().manArray.begin(), b().manArray.end(), gate), b().manArray.end());
    gate.reset();
    EXPECT_EQ(GameScenario::gateForLevel(), nullptr);
    const size_t before = b().manArray.size();
    b().currentWave = b().waveCount;
    GameScenario::addScenarioMonsters();
    EXPECT_EQ(b().manArray.size(), before + 32);
}

TEST_F(Scripts, Level20FinaleSparesThePlayersSideAndClearsTheTraps) {
    startAs(20);
    GameUnitPtr enemy = GameEngine::createManInPos(600, 300, 11, TEAM_SCENARIO);
    enemy->maxHp = enemy->hp = 5000;
    b().currentWave = b().waveCount;
    GameEngine::startNextWave();
    steps(451);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_TRUE(b().trapsArray.empty());
    for (const auto& u : b().manArray)
        if (u->team == TEAM_PLAYER) {
            EXPECT_GT(u->hp, 0);
        }
}

TEST(ScenarioLevels, TheConstraintsOfTheScriptsAreChecked) {
    LevelFile f;
    f.roads = {UnitPath(40, UnitPoint{10, 10})};
    f.waves = {{{{10, 1}}}};
    const auto e1 = GameScenario::validateLevel(1, f);
    EXPECT_EQ(e1.size(), 2u) << "too few waves and too short a road";
    EXPECT_EQ(GameScenario::validateLevel(16, f).size(), 1u) << "a last wave of 50 steps";
    f.waves = {{{{10, 20}}}};
    EXPECT_TRUE(GameScenario::validateLevel(16, f).empty());
    f.roads = {{{100, 100}, {900, 100}}};
    f.MPoints = {{540, 310}};
    const auto e5 = GameScenario::validateLevel(5, f);
    EXPECT_FALSE(e5.empty()) << "posts far from the road and a tower point on one of them";
}

TEST(ScenarioLevels, TheShippedLevelsKeepTheScriptsConstraints) {
    LevelData::reset();
    EXPECT_EQ(GameScenario::validateAllLevels(), std::vector<std::string>{});
}

}  // namespace
