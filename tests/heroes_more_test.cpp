// The heroes around the shop over the battle, the draining lightning's
// give-back and the boss inferno's marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/HeroService.h"
#include "battle_fixture.h"
#include "core/GameConstants.h"
#include "heroes/Hero.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroWorld.h"
#include "heroes/HeroesInstall.h"
#include "heroes/casts/BigBossCast.h"
#include "heroes/casts/EllectricSnakeCast.h"
#include "heroes/casts/CastEngine.h"

namespace tv_test {
namespace {

class HeroesMoreTest : public BattleTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        HeroesInstall::install();
        HeroWorld::Calls w;
        w.openShop = [this](std::function<void()> back) { shopReturn = std::move(back); };
        HeroWorld::install(w);
        CastEngine::setListener([this](const CastEngine::Call& c) { calls.push_back(c); });
    }
    int companions(const HeroPtr& h, int type) {
        int n = 0;
        for (const auto& u : b().manArray)
            n += u->type == type && !u->isDead && u->friendParent.lock() == h->man;
        return n;
    }
    GameUnitPtr enemyAt(double x, double y, int type = 11) {
        auto u = GameEngine::createManInPos(x, y, type, TEAM_ENEMY);
        u->isBot = false;
        return u;
    }
    std::function<void()> shopReturn;
    std::vector<CastEngine::Call> calls;
};

TEST_F(HeroesMoreTest, CompanionsBoughtInTheBattleShopJoinOnceAndTheMarkIsKeptOnce) {
    GameData& g = GameData::get();
    start();
    HeroPtr h = HeroManager::getFirstHero();
    ASSERT_TRUE(h && h->man);
    EXPECT_EQ(companions(h, 118) + companions(h, 137), 0);
    auto shop = [&](int item4, int item8) {
        HeroManager::selectHero(h);
        const auto& btn = h->magicMenu->shopButton();
        btn->skin->dispatchTouch({plat::TouchPhase::Began, 0, 0});
        btn->skin->dispatchTouch({plat::TouchPhase::Ended, 0, 0});
        ASSERT_TRUE(shopReturn);
        EXPECT_TRUE(b().isPause);
        g.shopCount(4) = item4;
        g.shopCount(8) = item8;
        auto back = std::move(shopReturn);
        shopReturn = nullptr;
        back();
        EXPECT_FALSE(b().isPause);
        EXPECT_EQ(HeroManager::getSelectedHero(), h);
    };
    shop(1, 0);
    EXPECT_EQ(companions(h, 118), 1);
    shop(2, 1);  // more of item 4 brings no second one
    EXPECT_EQ(companions(h, 118), 1);
    EXPECT_EQ(companions(h, 137), 1);
    const auto& marks = g.HelpShowerArray;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), GameConstants::BUY_ITEMS_LEVEL), 1);

    // The shop-offer help page's shop returns through the battle's service.
    std::vector<int> before = g.shopArray;
    before[3] = 0;
    HeroService::addShopCompanions(before);
    EXPECT_EQ(companions(h, 118), 2);
    HeroService::addShopCompanions(g.shopArray);
    EXPECT_EQ(companions(h, 118), 2);
    h->man->haveDemage(1e9, 0);
    steps(1);
    HeroService::addShopCompanions(std::vector<int>(8, 0));  // a dead body gets none
    EXPECT_EQ(companions(h, 118), 2);
}

TEST_F(HeroesMoreTest, DrainingLightningGivesBackWhatItTookFromEachAttack) {
    start();
    HeroPtr h = HeroManager::getFirstHero();
    h->man->x = 100, h->man->y = 100;
    auto e = enemyAt(600, 400);
    e->hp = e->maxHp = 1000;
    e->isHaveSecondAttack = true;
    e->demageArray = {0, 3, 2, 0};
    std::make_shared<EllectricSnakeCast>(h->man, e, 1)->execute();  // alone: struck at once
    EXPECT_DOUBLE_EQ(e->demageArray[1], 1);
    EXPECT_DOUBLE_EQ(e->demageArray[2], 1);
    EXPECT_LT(e->hp, 1000);
    steps(601);
    EXPECT_DOUBLE_EQ(e->demageArray[1], 3);
    EXPECT_DOUBLE_EQ(e->demageArray[2], 2);
}

// A lone enemy: struck at once, the bolt comes back and the hero glows for
// 600 steps with nothing gained. Beside another: the chain starts at the
// chosen enemy and never comes back to it.
TEST_F(HeroesMoreTest, DrainingLightningOnALoneEnemyGlowsAndTheChainNeverReturns) {
    start();
    HeroPtr h = HeroManager::getFirstHero();
    h->man->x = 100, h->man->y = 100;
    const auto glows = [&] {
        return std::count_if(h->man->effects.begin(), h->man->effects.end(), [](const EffectSpritePtr& e) {
            return e && e->type.find("JinSnakeGoodAnimation2") != std::string::npos;
        });
    };
    auto lone = enemyAt(600, 400);
    lone->hp = lone->maxHp = 1000;
    const double attack = h->man->demageArray[1], hp = h->man->hp;
    bool ended = false;
    std::make_shared<EllectricSnakeCast>(h->man, lone, 1, [&] { ended = true; })->execute();
    EXPECT_LT(lone->hp, 1000);
    EXPECT_EQ(glows(), 1);
    EXPECT_EQ(h->man->demageArray[1], attack);
    EXPECT_EQ(h->man->hp, hp);
    steps(599);
    EXPECT_EQ(glows(), 1);
    EXPECT_FALSE(ended);
    steps(2);
    EXPECT_EQ(glows(), 0);
    EXPECT_TRUE(ended);
    lone->deleteIt();

    auto chosen = enemyAt(600, 400), other = enemyAt(640, 400);
    chosen->hp = chosen->maxHp = other->hp = other->maxHp = 1000;
    auto cast = std::make_shared<EllectricSnakeCast>(h->man, chosen, 1);
    cast->execute();
    EXPECT_EQ(cast->victims(), 1);
    steps(10);
    EXPECT_EQ(chosen->hp, 1000) << "the chosen enemy is only the start";
    EXPECT_LT(other->hp, 1000);
}

// A crowd in an evenly spaced file: from the second unit the chosen enemy
// and the third stand equally near, and only the unmarked third is taken.
TEST_F(HeroesMoreTest, DrainingLightningThroughAnEvenFileStrikesEachOtherUnitOnce) {
    start();
    HeroPtr h = HeroManager::getFirstHero();
    h->man->x = 100, h->man->y = 100;
    auto chosen = enemyAt(600, 400), second = enemyAt(640, 400), third = enemyAt(680, 400);
    for (const auto& u : {chosen, second, third}) u->hp = u->maxHp = 1000;
    auto cast = std::make_shared<EllectricSnakeCast>(h->man, chosen, 1);
    cast->execute();
    EXPECT_EQ(cast->victims(), 2);
    steps(20);
    EXPECT_EQ(chosen->hp, 1000) << "the chosen enemy is only the start";
    EXPECT_LT(second->hp, 1000);
    EXPECT_LT(third->hp, 1000);
    EXPECT_EQ(second->hp, third->hp) << "one strike each";
}

// The beast that dies takes its form's end with it: the hero that respawns
// keeps its body past the 1800 steps.
TEST_F(HeroesMoreTest, ARespawnedHeroIsNotReplacedWhenTheDeadBeastsFormRunsOut) {
    GameData::get().CurrentHero = 3;
    start();
    HeroPtr h = HeroManager::getFirstHero();
    h->changeHeroSkin(131, 1800);
    ASSERT_EQ(h->man->type, 131);
    h->man->haveDemage(1e9, 0);
    steps(450);
    ASSERT_FALSE(h->man->isDead);
    const GameUnitPtr respawned = h->man;
    EXPECT_EQ(respawned->type, 121);
    steps(1800 - 450 + 5);
    EXPECT_EQ(h->man, respawned);
}

TEST_F(HeroesMoreTest, BossInfernoMarksAtLeastOneAndNoMoreThanInReach) {
    start();
    HeroManager::getFirstHero()->man->deleteIt();  // the boss marks the player's units only
    struct Case {
        double count;
        int targets, fires;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{5, 2, 2}, Case{3, 0, 0}}) {
        SCOPED_TRACE(c.count);
        calls.clear();
        auto boss = enemyAt(500, 300, 136);
        boss->randomDemageArray[0] = c.count;
        std::vector<GameUnitPtr> mine;
        for (int i = 0; i < c.targets; ++i) {
            mine.push_back(GameEngine::createManInPos(450 + 40 * i, 350, 10, TEAM_PLAYER));
            mine.back()->isBot = false;
        }
        bossCast(boss);
        steps(182);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [&](const CastEngine::Call& k) {
                                    return k.op == "setFire" && k.radius == 60 && k.team == TEAM_ENEMY;
                                }),
                  c.fires);
        boss->deleteIt();
        for (auto& u : mine) u->deleteIt();
    }
}

// In beast form hero 3 still casts its first three magics, with the beast's
// own cast animations and hit frames.
TEST_F(HeroesMoreTest, TheBeastFormCastsWithItsOwnAnimations) {
    GameData::get().CurrentHero = 3;
    GameData::get().HerosMagicsArray[2] = {1, 0, 0, 2, 0};
    start();
    HeroPtr h = HeroManager::getFirstHero();
    h->changeHeroSkin(131, 1800);
    ASSERT_EQ(h->man->type, 131);
    h->addMana(1e6);
    auto icon = h->magicMenu->icons()[0];  // the animals, instant
    ASSERT_EQ(icon->type, 11);
    icon->tryToDo(0, 0);
    ASSERT_TRUE(h->man->guySprite);
    EXPECT_EQ(h->man->guySprite->sequence(), "move6");
    EXPECT_EQ(h->man->timeToAttack, 8);
    steps(10);
    EXPECT_EQ(companions(h, 71), 2);
}

}  // namespace
}  // namespace tv_test
