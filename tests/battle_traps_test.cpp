// Traps, level devices and the grave.
#include <gtest/gtest.h>

#include "battle/LevelGrave.h"
#include "battle/LevelTrap.h"
#include "battle/MagicItem.h"
#include "battle/Way.h"
#include "battle_fixture.h"

using namespace tv_test;

namespace {

class Traps : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        start();
        b().trapsArray.clear();  // map 2's healing grounds are not under test here
    }
};

TEST_F(Traps, AMineBlowsOnThe22ndStepAndIsGoneTheSameStep) {
    auto mine = GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_MINE, b().mcUnitsContainer, 300, 300, 1, TEAM_PLAYER,
                                            1);
    GameUnitPtr enemy = GameEngine::createManInPos(300, 300, 11, TEAM_ENEMY);
    enemy->maxHp = enemy->hp = 1000;
    int step = 0;
    while (!mine->acting && step < 5) {
        steps(1);
        ++step;
    }
    ASSERT_TRUE(mine->acting);
    GameEngine::setSpeed(3);  // the attack sprite keeps game-step time at any speed
    steps(7);                 // 21 counted steps
    EXPECT_FALSE(mine->finished);
    EXPECT_EQ(mine->state, LevelTrap::ANIM_ATTACK);
    GameEngine::setSpeed(1);
    steps(1);
    EXPECT_TRUE(mine->finished);
    EXPECT_NEAR(enemy->hp, 1000 - 100, 30);
    EXPECT_TRUE(b().trapsArray.empty());
}

TEST_F(Traps, ATotemEndsOnIts3599thStepAndAFractionalLifeStillEnds) {
    auto totem = GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_NIKRO, nullptr, 100, 100, 1, TEAM_PLAYER, 1);
    for (int i = 1; i < 3599; ++i) ASSERT_FALSE(totem->doSome()) << i;
    EXPECT_TRUE(totem->doSome());
    auto ward = LevelTrap::create(LevelTrap::TRAP_TYPE_HEEL_WARP, nullptr, 100, 100, 1, TEAM_ENEMY, 1);
    ward->life = 10.5;  // never equal to the whole-number age
    int n = 0;
    while (!ward->doSome() && n < 100) ++n;
    EXPECT_EQ(n + 1, 10) << "done on its 10th step, at age 11";
}

TEST_F(Traps, RainOfPowerOneDropsFourIceBalls) {
    auto rain = GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_ICE_BALLS, b().mcBackContainer, 400, 400, 1,
                                            TEAM_ENEMY, 1);
    size_t shots = 0;
    for (int i = 0; i < 200 && !rain->finished; ++i) {
        const size_t before = b().fireballsArray.size();
        rain->doSome();
        shots += b().fireballsArray.size() - before;
    }
    EXPECT_TRUE(rain->finished);
    EXPECT_EQ(shots, 4u);
}

TEST_F(Traps, TheCannonAimsCancelsAndRecharges) {
    auto gun = GameEngine::createMagicItem(MagicItem::TYPE_FIRE_BUTTON, 50, 600, b().mcFireBallsLevel);
    gun->eventButtonClick();
    EXPECT_TRUE(gun->aiming());
    gun->eventButtonClick();
    EXPECT_FALSE(gun->aiming()) << "a second tap leaves it ready";
    EXPECT_FALSE(gun->recharging());
    gun->eventButtonClick();
    plat::TouchEvent ev;
    ev.phase = plat::TouchPhase::Began;
    ev.x = 500;
    ev.y = 300;
    gun->eventStageClick(ev);
    ev.phase = plat::TouchPhase::Cancelled;
    gun->eventStageClick(ev);
    EXPECT_FALSE(gun->aiming()) << "a cancelled touch ends the aim";
    EXPECT_FALSE(gun->recharging()) << "and fires nothing";
    EXPECT_EQ(gun->marker(), nullptr);
    gun->eventButtonClick();
    ev.phase = plat::TouchPhase::Ended;
    gun->eventStageClick(ev);
    EXPECT_TRUE(gun->recharging());
    gun->doSome();
    const int n = gun->progressLine()->sheet()->frameCount();
    EXPECT_EQ(gun->progressLine()->frame(), 1);
    while (gun->remaining() > 1800) gun->doSome();
    gun->doSome();
    EXPECT_EQ(gun->progressLine()->frame(), n / 2 + 1);
    int s = 0;
    while (gun->recharging() && s < 4000) {
        gun->doSome();
        ++s;
    }
    EXPECT_FALSE(gun->progressLine()->isVisible);
    EXPECT_FALSE(gun->button()->locked);
}

TEST_F(Traps, TheStunMachineFiresOnceAndHurtsOnlyOtherTeams) {
    auto machine = GameEngine::createMagicItem(MagicItem::TYPE_STUN_ROUND_BUTTON, 300, 300, b().mcUnitsContainer);
    GameUnitPtr enemy = GameEngine::createManInPos(320, 300, 11, TEAM_LEVEL);
    GameUnitPtr ally = GameEngine::createManInPos(310, 300, 11, TEAM_PLAYER);
    enemy->maxHp = enemy->hp = ally->maxHp = ally->hp = 1000;
    machine->eventButtonClick();
    EXPECT_TRUE(machine->recharging());
    const int left = machine->remaining();
    machine->eventButtonClick();
    EXPECT_EQ(machine->remaining(), left);
    steps(20);
    EXPECT_LT(enemy->hp, 1000);
    EXPECT_DOUBLE_EQ(ally->hp, 1000);
}

TEST_F(Traps, TheGraveRaisesItsUnitAtThe50thCountedDeath) {
    LevelGrave grave(b().mcUnitsContainer, 400, 300);
    for (int i = 0; i < 60; ++i) grave.manDie(TEAM_ENEMY);
    EXPECT_EQ(grave.counter(), 50);
    for (int i = 0; i < 49; ++i) grave.manDie(TEAM_PLAYER);
    EXPECT_EQ(grave.counter(), 1);
    const size_t before = b().manArray.size();
    grave.manDie(TEAM_PLAYER);
    ASSERT_EQ(b().manArray.size(), before + 1);
    EXPECT_EQ(b().manArray.back()->type, LevelGrave::kRisenType);
    EXPECT_EQ(b().manArray.back()->team, TEAM_SCENARIO);
    EXPECT_TRUE(b().medalFlags.isTobrinRice);
    grave.manDie(TEAM_PLAYER);
    EXPECT_EQ(b().manArray.size(), before + 1);
    grave.remove();
}

}  // namespace
