// The player's actions as commands: for each action, a table of the game's
// reasons to refuse it (a refused action changes nothing, by query or by
// execute), and a row that is done and takes its cost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/PlayerActions.h"
#include "battle/TimeController.h"
#include "battle_fixture.h"
#include "heroes/Hero.h"
#include "heroes/HeroMagicIcon.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"
#include "heroes_fixture.h"

namespace tv_test {
namespace {

namespace R = PlayerActions::Refusal;
using PlayerActions::Result;

// Each test starts in a running battle with three empty posts and plenty of money, so a refusal
// comes from the one rule that the test breaks on purpose.
class ActionsTest : public BattleTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The wrapper stops
        // this one too, before it touches a battle that isn't there.
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        start();
        ASSERT_EQ(b().towerArray.size(), 3u);
        b().money = 100000;
    }

    // k counts from 0 and isn't checked here; the assertion in SetUp makes 0 to 2 valid. Slots
    // count from 1 instead, so slot 2 is mansArray[1].
    TowerPtr post(int k = 0) { return b().towerArray[static_cast<size_t>(k)]; }
    // Hires through the real action, so it pays the price and obeys every rule. A refusal shows
    // only as false, which is why callers assert the result.
    static bool hire(const TowerPtr& t, int slot, int unitType) {
        return PlayerActions::Hire{t, slot, unitType}.execute().ok();
    }
    // toType is the unit type that the slot shall hold afterwards: 1 becomes 2, and 10 becomes 11.
    static bool upgrade(const TowerPtr& t, int slot, int toType) {
        return PlayerActions::Upgrade{t, slot, toType}.execute().ok();
    }

    // Fills a post's three slots with one defender of each branch.
    void fill(const TowerPtr& t) {
        // The next free slot is worked out anew for each hire, since slots must fill in order: 1,
        // 2, 3. It needs an empty post.
        for (int type : {1, 10, 19}) ASSERT_TRUE(hire(t, t->occupiedSlots() + 1, type));
    }

    // A refused action: the query and the execute give the same reason and
    // leave the battle as it was.
    template <class Action>
    void expectRefused(const Action& a, const std::string& why) {
        // Taken before both calls, so a change made by the query is caught as well as one made by
        // execute.
        const std::uint64_t hash = GameEngine::stateHash();
        const int money = b().money;
        EXPECT_EQ(a.query().error, why);
        EXPECT_EQ(a.execute().error, why);
        EXPECT_EQ(GameEngine::stateHash(), hash);
        // The hash only tells that something changed; a mismatch here prints both amounts.
        EXPECT_EQ(b().money, money);
    }

    // A done action: its query allowed it at the cost that execute then took
    // from the money.
    template <class Action>
    Result expectDone(const Action& a) {
        // The query has to come first: after execute the same action may be refused, for example
        // because the slot is now taken.
        const Result asked = a.query();
        EXPECT_TRUE(asked.ok()) << asked.error;
        const int money = b().money;
        const Result done = a.execute();
        EXPECT_TRUE(done.ok()) << done.error;
        EXPECT_EQ(done.cost, asked.cost);
        // A negative cost is a payment to the player, so the same line covers a sale: -225 raises
        // the money by 225.
        EXPECT_EQ(b().money, money - done.cost);
        return done;
    }

};

TEST_F(ActionsTest, HireIsRefusedByThePostsRules) {
    using PlayerActions::Hire;
    struct Row {
        const char* name;
        // Brings the post, and for some rows the whole battle, into the state to be refused, then
        // returns the action. It runs in the loop, not when the table is built.
        std::function<Hire(const TowerPtr&)> make;
        const char* why;
    };
    const std::vector<Row> rows = {
        {"no post", [](const TowerPtr&) { return Hire{nullptr, 1, 10}; }, R::kNoPost},
        {"a post that is gone",
         [](const TowerPtr& t) {
             // The pointer is still set after remove(), so a removed post must be recognised by
             // more than a null check.
             t->remove();
             return Hire{t, 1, 10};
         },
         R::kNoPost},
        {"not a defender of this post", [](const TowerPtr& t) { return Hire{t, 1, 77}; }, R::kNotOffered},
        {"a full post",
         [this](const TowerPtr& t) {
             // With all three slots taken the answer for slot 4 is that the post is full, not that
             // the order is wrong.
             fill(t);
             return Hire{t, 4, 10};
         },
         R::kPostFull},
        {"the slot is taken",
         [](const TowerPtr& t) {
             // EXPECT, because an ASSERT would need a lambda that returns nothing.
             EXPECT_TRUE(hire(t, 1, 10));
             return Hire{t, 1, 10};
         },
         R::kSlotTaken},
        {"the slots fill in order", [](const TowerPtr& t) { return Hire{t, 2, 10}; }, R::kSlotOrder},
        {"too little gold",
         [this](const TowerPtr& t) {
             // One coin short is the closest case to the limit that must still be refused.
             b().money = Tower::priceOf(10) - 1;
             return Hire{t, 1, 10};
         },
         R::kNoGold},
        {"a paused battle",
         [](const TowerPtr& t) {
             GameEngine::pauseGame(true);
             return Hire{t, 1, 10};
         },
         R::kPaused},
    };
    double x = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new post for each row, so that no row inherits hires or a removal. The first stands at
        // x = 200 and the eighth at 900.
        const TowerPtr t = GameEngine::createTower(x += 100, 600);
        // make runs before expectRefused takes its hash, so the preparation doesn't count as a
        // change.
        expectRefused(row.make(t), row.why);
        // Pause and money belong to the battle, not the post, and would spoil the following rows
        // if they weren't put back.
        GameEngine::pauseGame(false);
        b().money = 100000;
    }
    b().money = 0;
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Hire{post(), 1, 10}.query().cost), Tower::priceOf(10)) << "the price it lacks";
}

TEST_F(ActionsTest, HireTakesThePriceAndFillsTheNextSlot) {
    const Result r = expectDone(PlayerActions::Hire{post(), 1, 10});
    EXPECT_EQ(r.cost, Tower::priceOf(10));
    // The post keeps count of what was paid for it; a sale works from this sum.
    EXPECT_EQ(post()->moneySpent, r.cost);
    ASSERT_EQ(post()->occupiedSlots(), 1);
    EXPECT_EQ(post()->mansArray[0]->type, 10);
}

TEST_F(ActionsTest, UpgradeIsRefusedByTheGradeTreeAndTheLocks) {
    // Level 2 frees grade 2 of the footman's line; grade 3 comes on level 3.
    auto t = post();
    ASSERT_TRUE(hire(t, 1, 1));
    // One defender isn't enough: upgrades open only when the post's three slots are filled.
    expectRefused(PlayerActions::Upgrade{t, 1, 2}, R::kNotFull);
    ASSERT_TRUE(hire(t, 2, 10));
    ASSERT_TRUE(hire(t, 3, 19));
    // Type 3 is two steps from type 1, and a grade can't be skipped.
    expectRefused(PlayerActions::Upgrade{t, 1, 3}, R::kNotAGrade);
    expectRefused(PlayerActions::Upgrade{t, 1, 0}, R::kNotAGrade);
    // Slots outside 1 to 3 are answered like empty ones, on both sides of the range.
    expectRefused(PlayerActions::Upgrade{t, 4, 2}, R::kEmptySlot);
    expectRefused(PlayerActions::Upgrade{t, 0, 2}, R::kEmptySlot);
    const int money = b().money;
    b().money = 0;
    expectRefused(PlayerActions::Upgrade{t, 1, 2}, R::kNoGold);
    // The gold is put back so that the next upgrade can go through.
    b().money = money;
    ASSERT_TRUE(upgrade(t, 1, 2));
    // The same request was no grade at all before. Now that the slot holds type 2 it is the next
    // step, and only the level's lock stands in its way.
    expectRefused(PlayerActions::Upgrade{t, 1, 3}, R::kLocked);

    auto single = GameEngine::createTower(500, 600, 2);
    // Type 77 is the one an ordinary post refuses as not offered. This post takes it, and has no
    // grades to give it.
    ASSERT_TRUE(hire(single, 1, 77));
    expectRefused(PlayerActions::Upgrade{single, 1, 78}, R::kNoGrades);
    GameEngine::pauseGame(true);
    // Type 11 is the proper next grade for slot 2, so the pause alone is the reason.
    expectRefused(PlayerActions::Upgrade{t, 2, 11}, R::kPaused);
}

TEST_F(ActionsTest, UpgradeReplacesTheSlotsDefenderForItsPrice) {
    fill(post());
    // Read after fill, so that the difference below is the upgrade alone.
    const int spent = post()->moneySpent;
    const Result r = expectDone(PlayerActions::Upgrade{post(), 2, 11});
    EXPECT_EQ(r.cost, Tower::priceOf(11));
    EXPECT_EQ(post()->mansArray[1]->type, 11);
    EXPECT_EQ(post()->mansArray[0]->type, 1) << "the other slots keep theirs";
    EXPECT_EQ(post()->moneySpent, spent + r.cost);
}

TEST_F(ActionsTest, SellIsRefusedWithoutADefender) {
    expectRefused(PlayerActions::Sell{post()}, R::kNothingToSell);
    expectRefused(PlayerActions::Sell{nullptr}, R::kNoPost);
    ASSERT_TRUE(hire(post(), 1, 10));
    // Paused only after the hire, since an empty post would have been refused anyway.
    GameEngine::pauseGame(true);
    expectRefused(PlayerActions::Sell{post()}, R::kPaused);
}

TEST_F(ActionsTest, SellPaysBackThreeQuartersOfWhatThePostCost) {
    // A post that cost 300, sold in mode 2 (money factor 0.75), gives 225.
    GameData::get().gameMode = 2;
    ASSERT_TRUE(hire(post(), 1, 10));
    // Set by hand so that the result doesn't hang on the price of type 10: 300 x 0.75 = 225.
    post()->moneySpent = 300;
    const Result r = expectDone(PlayerActions::Sell{post()});
    EXPECT_EQ(r.cost, -225);
    EXPECT_EQ(post()->occupiedSlots(), 0);
    // The count starts again from zero, so the old sum can't be paid back a second time.
    EXPECT_EQ(post()->moneySpent, 0);
}

TEST_F(ActionsTest, RallyStaysInThePostsReach) {
    auto t = post();
    const double reach = t->attackDistance;
    // The point is well within reach, so the refusal is about the empty post and nothing else.
    expectRefused(PlayerActions::Rally{t, t->x + reach / 2, t->y}, R::kNoDefenders);
    ASSERT_TRUE(hire(t, 1, 1));
    // Beyond attackDistance x sqrt(1.6) (1.265 times the reach) a move order is refused.
    expectRefused(PlayerActions::Rally{t, t->x + reach * 1.3, t->y}, R::kOutOfReach);
    expectRefused(PlayerActions::Rally{nullptr, t->x, t->y}, R::kNoPost);
    GameEngine::pauseGame(true);
    expectRefused(PlayerActions::Rally{t, t->x + reach / 2, t->y}, R::kPaused);
    GameEngine::pauseGame(false);
    // The same point that the pause refused is accepted once the battle runs again.
    expectDone(PlayerActions::Rally{t, t->x + reach / 2, t->y});
    EXPECT_DOUBLE_EQ(t->rallyPoint.x, t->x + reach / 2);
    EXPECT_DOUBLE_EQ(t->rallyPoint.y, t->y);
    // The rally point itself must match exactly, while the defender's own place may be up to 0.1
    // off.
    EXPECT_NEAR(t->mansArray[0]->pointToStay.x, t->x + reach / 2, 0.1);
}

TEST_F(ActionsTest, CallWaveOnlyBetweenWavesWhileTheBattleRuns) {
    GameEngine::pauseGame(true);
    expectRefused(PlayerActions::CallWave{}, R::kPaused);
    GameEngine::pauseGame(false);
    expectDone(PlayerActions::CallWave{});
    EXPECT_TRUE(b().isWaveGoTime);
    expectRefused(PlayerActions::CallWave{}, R::kWaveOut);
    // From here the battle's fields are set by hand to reach states that would otherwise take a
    // whole level of play.
    b().isWaveGoTime = false;
    b().currentWave = b().waveCount + 1;
    expectRefused(PlayerActions::CallWave{}, R::kNoWaveLeft);
    // Back to a wave within the count, so that the next refusal can come only from
    // isLastWaveEnded.
    b().currentWave = 2;
    b().isLastWaveEnded = true;
    expectRefused(PlayerActions::CallWave{}, R::kNoWaveLeft);
    // Cleared again, or kNoWaveLeft could hide the refusal for the level's end.
    b().isLastWaveEnded = false;
    // From the end of the level on, the call button is disabled.
    b().endHandled = true;
    expectRefused(PlayerActions::CallWave{}, R::kOver);
}

TEST_F(ActionsTest, SpeedIsOneOrThreeAndStillChangesWhileTheEndPlaysOut) {
    expectRefused(PlayerActions::SetSpeed{2}, R::kBadSpeed);
    GameEngine::pauseGame(true);
    expectRefused(PlayerActions::SetSpeed{3}, R::kPaused);
    GameEngine::pauseGame(false);
    // The end of the level alone doesn't block the speed; the call just below is still done.
    b().endHandled = true;
    expectDone(PlayerActions::SetSpeed{3});
    EXPECT_EQ(b().speedConst, 3);
    GameEngine::pauseGame(true);  // the result panel is up
    // With both the end and a pause the answer is kOver, where the pause alone gave kPaused above.
    expectRefused(PlayerActions::SetSpeed{1}, R::kOver);
}

TEST_F(ActionsTest, PauseOpensThePanelAndResumeIsItsAnswer) {
    expectRefused(PlayerActions::SetPause{false}, R::kNotPaused);
    expectDone(PlayerActions::SetPause{true});
    EXPECT_TRUE(b().isPause);
    // The fixture's list of opened panels must hold just this one, so pausing opens the panel
    // once.
    EXPECT_EQ(panels, (std::vector<std::string>{"pause"}));
    expectRefused(PlayerActions::SetPause{true}, R::kAlreadyPaused);
    expectDone(PlayerActions::SetPause{false});
    EXPECT_FALSE(b().isPause);
    // The battle runs again at this point, so the refusal comes from the end and not from a pause.
    b().endHandled = true;
    expectRefused(PlayerActions::SetPause{true}, R::kOver);
}

TEST_F(ActionsTest, TheTopBarAndThePostsMenuActThroughTheActions) {
    // The call button in a paused battle calls nothing; the menu's second
    // tap on a buy icon hires, with the menu's own close after.
    GameEngine::pauseGame(true);
    TimeController::eventButtonClick("mcBtnAttack");
    // A click has no result to check, so the flag shows whether the wave was called.
    EXPECT_FALSE(b().isWaveGoTime);
    GameEngine::pauseGame(false);
    TimeController::eventButtonClick("mcBtnAttack");
    EXPECT_TRUE(b().isWaveGoTime);
    auto t = post();
    t->showMenu();
    Tower::MenuIconPtr icon;
    for (const auto& ic : t->menuIcons)
        if (ic->unitType == 19) icon = ic;
    // Without an icon for type 19 the clicks below would be handed a null pointer.
    ASSERT_TRUE(icon);
    const int money = b().money;
    t->eventGradeClick(icon);
    t->eventGradeClick(icon);
    ASSERT_EQ(t->occupiedSlots(), 1);
    // Two taps cost one price, so the first tap didn't buy.
    EXPECT_EQ(b().money, money - Tower::priceOf(19));
    EXPECT_TRUE(t->menuClosing);
}

class HeroActionsTest : public WithHeroes<BattleTest> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WithHeroes::SetUp());
        // Set before start(), as the hero and its magic menu are fetched right after it. The ones
        // at places 0 and 2 match magics 1 and 3 asked for below.
        GameData::get().HerosMagicsArray[0] = {1, 0, 1, 0, 0};  // the first and the third magic
        start();
        hero = HeroManager::getFirstHero();
        ASSERT_TRUE(hero && hero->man && hero->magicMenu);
        // Ample mana, so that kNoMana comes up only where a test drains it.
        hero->addMana(1e6);
        bolt = GameData::heroTypeMagic(1, 1);
        mine = GameData::heroTypeMagic(1, 3);
    }

    GameUnitPtr enemyAt(double x, double y, int type = 11) {
        auto u = GameEngine::createManInPos(x, y, type, TEAM_ENEMY);
        u->isBot = false;
        return u;
    }

    // The same check as in ActionsTest, with the hero's mana in place of the money.
    template <class Action>
    void expectRefused(const Action& a, const std::string& why) {
        const std::uint64_t hash = GameEngine::stateHash();
        const double mana = hero->mana;
        EXPECT_EQ(a.query().error, why);
        EXPECT_EQ(a.execute().error, why);
        EXPECT_EQ(GameEngine::stateHash(), hash);
        EXPECT_EQ(hero->mana, mana);
    }

    HeroPtr hero;
    int bolt = 0, mine = 0;
};

TEST_F(HeroActionsTest, OrderHeroIsRefusedOffTheFieldAndForAHeroThatIsNot) {
    using PlayerActions::OrderHero;
    // Heroes count from 1 and there is only one here, so both 2 and 0 must find nobody.
    expectRefused(OrderHero{2, 300, 400}, R::kNoHero);
    expectRefused(OrderHero{0, 300, 400}, R::kNoHero);
    // The top strip (y below 64) and the magic bar's strip (above 704).
    expectRefused(OrderHero{1, 300, 60}, R::kOffField);
    // One past the last allowed row, 704.
    expectRefused(OrderHero{1, 300, 705}, R::kOffField);
    GameEngine::pauseGame(true);
    expectRefused(OrderHero{1, 300, 400}, R::kPaused);
    GameEngine::pauseGame(false);
    // Selected first, so that the check below can see the order end the selection.
    HeroManager::selectHero(hero);
    const Result r = OrderHero{1, 300, 400}.execute();
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.cost, 0);
    EXPECT_DOUBLE_EQ(hero->man->pointToStay.x, 300);
    EXPECT_DOUBLE_EQ(hero->man->pointToStay.y, 400);
    EXPECT_FALSE(HeroManager::getSelectedHero()) << "an order ends the selection";
    // Damage far beyond any health kills the hero; the order that was just carried out is then
    // refused.
    hero->man->haveDemage(1e9, 0);
    expectRefused(OrderHero{1, 300, 400}, R::kHeroDead);
}

TEST_F(HeroActionsTest, CastMagicIsRefusedWithTheWordsTheHeroSays) {
    using PlayerActions::CastMagic;
    auto boss = enemyAt(200, 500, 133);
    auto ghost = enemyAt(300, 500);
    ghost->isInvisible = true;
    expectRefused(CastMagic{99, 100, 400}, R::kNoSuchMagic);
    // No enemy stands at this point, and the bolt needs one as its target.
    expectRefused(CastMagic{bolt, 100, 650}, R::kChooseEnemy);
    expectRefused(CastMagic{bolt, boss->heart().x, boss->heart().y}, R::kNoBosses);
    expectRefused(CastMagic{bolt, ghost->heart().x, ghost->heart().y}, R::kUnseen);
    expectRefused(CastMagic{bolt, 100, 705}, R::kOffField);
    hero->man->x = 60, hero->man->y = 700;  // far from every road
    // The point 0, 0 lies in the top strip, yet the answer is about the road: here it matters
    // where the hero stands.
    expectRefused(CastMagic{mine, 0, 0}, R::kOffRoad);
    hero->man->isFreeze = true;
    // The boss was refused as a target before. Now the answer is kFrozen, so the hero's own state
    // comes before the target.
    expectRefused(CastMagic{bolt, boss->heart().x, boss->heart().y}, R::kFrozen);
    hero->man->isFreeze = false;
    GameEngine::pauseGame(true);
    expectRefused(CastMagic{bolt, 100, 400}, R::kPaused);
    GameEngine::pauseGame(false);
    hero->addMana(-1e6);
    // No enemy is at this point either, so lack of mana is reported ahead of the missing target.
    expectRefused(CastMagic{bolt, 100, 400}, R::kNoMana);
}

TEST_F(HeroActionsTest, CastMagicTakesItsManaAndThenRecharges) {
    using PlayerActions::CastMagic;
    auto foe = enemyAt(400, 450);
    const double mana = hero->mana;
    const Result r = CastMagic{bolt, foe->heart().x, foe->heart().y}.execute();
    ASSERT_TRUE(r.ok()) << r.error;
    // Without this a free cast would pass the next check without showing that mana is taken.
    EXPECT_GT(r.cost, 0);
    EXPECT_DOUBLE_EQ(hero->mana, mana - r.cost);
    // Filled up again so that mana can't be the reason; the same cast is now held back by the
    // recharge alone.
    hero->addMana(1e6);
    expectRefused(CastMagic{bolt, foe->heart().x, foe->heart().y}, R::kRecharging);
}

}  // namespace
}  // namespace tv_test
