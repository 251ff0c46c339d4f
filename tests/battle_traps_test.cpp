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

// ---- the healing traps and the worm: who is reached, by how much, how often ----

class HealingTraps : public Traps {
protected:
    void SetUp() override {
        Traps::SetUp();
        MedalManager::resetMedals();
    }
    // A unit standing still at (x, y), wounded by 100 of its 1000.
    GameUnitPtr wounded(double x, double y, int team) {
        auto u = GameEngine::createManInPos(x, y, 11, team);
        u->isBot = false;
        u->maxHp = 1000;
        u->hp = 900;
        u->regenTimer = 1 << 30;  // its own regeneration stays out of the count
        if (team != TEAM_PLAYER) u->setSleep(100000);  // no fight breaks out
        return u;
    }
    void clearField() {
        for (const auto& u : b().manArray) u->deleteIt();
        steps(1);
    }
    // Steps until u's health changes; the steps taken, or -1 past the limit.
    int stepsUntilHealed(const GameUnitPtr& u, int limit = 400) {
        const double hp = u->hp;
        for (int i = 1; i <= limit; ++i) {
            steps(1);
            if (u->hp != hp) return i;
        }
        return -1;
    }
};

// A level-2 healing ground of power 192: triggered within 96 by any unit,
// it heals the player's units within 122.88 by 5 every 92 steps; enemies
// are never healed.
TEST_F(HealingTraps, AHealingGroundHealsThePlayersUnitsInItsWiderReach) {
    clearField();
    GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL, b().mcEffectsContainer, 500, 400, 1, TEAM_NOBODY, 192);
    auto near = wounded(450, 400, TEAM_PLAYER), wide = wounded(390, 400, TEAM_PLAYER),
         out = wounded(360, 400, TEAM_PLAYER), enemy = wounded(550, 400, TEAM_ENEMY);
    ASSERT_GT(stepsUntilHealed(near), 0);
    EXPECT_DOUBLE_EQ(near->hp, 905);
    EXPECT_DOUBLE_EQ(wide->hp, 905);
    EXPECT_DOUBLE_EQ(out->hp, 900);
    EXPECT_DOUBLE_EQ(enemy->hp, 900);
    EXPECT_EQ(stepsUntilHealed(near), 92);
    EXPECT_DOUBLE_EQ(wide->hp, 910);
}

// The healing artefact of level 20, seen (power 1) or not (power 0): every
// player's unit within 64 of its point (60 below where it stands) is cured
// of its slow and stun and gains 20; nobody else is touched.
TEST_F(HealingTraps, AHealingArtefactCuresAndHealsSeenOrNot) {
    for (int power : {1, 0}) {
        SCOPED_TRACE(power);
        clearField();
        auto trap = GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL_ARTEFACT, b().mcFireBallsLevel, 400, 240, 1,
                                                TEAM_NOBODY, power);
        auto in = wounded(430, 300, TEAM_PLAYER), out = wounded(480, 300, TEAM_PLAYER),
             enemy = wounded(370, 300, TEAM_ENEMY);
        in->slaw(3, 1000);
        in->stun(1000, false);
        ASSERT_GT(stepsUntilHealed(in), 0);
        EXPECT_DOUBLE_EQ(in->hp, 920);
        EXPECT_FALSE(in->isSlowed);
        EXPECT_FALSE(in->isFreeze);
        EXPECT_DOUBLE_EQ(out->hp, 900);
        EXPECT_DOUBLE_EQ(enemy->hp, 900);
        EXPECT_EQ(stepsUntilHealed(in), 92);
        trap->clearIt();
        b().trapsArray.clear();
    }
}

// A hero's healing ward of power 2 heals the player's units whose hearts
// lie within 150 by 15 % of their health every 92 steps, and is gone after
// 1800 steps.
TEST_F(HealingTraps, AHealingWardHealsByAShareOfHealthForItsLife) {
    clearField();
    GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL_WARP, b().mcUnitsContainer, 400, 300, 1, TEAM_ENEMY, 2);
    auto in = wounded(450, 300, TEAM_PLAYER), out = wounded(600, 300, TEAM_PLAYER),
         enemy = wounded(350, 300, TEAM_ENEMY);
    in->hp = 500;
    ASSERT_GT(stepsUntilHealed(in), 0);
    EXPECT_DOUBLE_EQ(in->hp, 650);
    EXPECT_DOUBLE_EQ(out->hp, 900);
    EXPECT_DOUBLE_EQ(enemy->hp, 900);
    EXPECT_EQ(stepsUntilHealed(in), 92);
    for (int i = 0; i < 1800 && !b().trapsArray.empty(); ++i) steps(1);
    EXPECT_TRUE(b().trapsArray.empty());
    in->hp = 100;
    steps(200);
    EXPECT_DOUBLE_EQ(in->hp, 100) << "a ward past its life heals no more";
}

// The worm of level 21 bites every unit within 64 of its mouth, of any team,
// with a blow that kills; a player's unit within 50 of it counts medal 41.
TEST_F(HealingTraps, TheWormBitesEveryTeamInReachAndCountsTheMedalNearThePlayer) {
    struct Row {
        const char* what;
        int playerTeam;
        bool medal;
    };
    for (const Row& r : {Row{"the player's unit beside it", TEAM_PLAYER, true}, Row{"enemies only", TEAM_LEVEL, false}}) {
        SCOPED_TRACE(r.what);
        clearField();
        b().medalFlags.isEated = false;
        const int before = MedalManager::countArray[40];
        auto worm =
            GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_WORM, b().mcUnitsContainer, 400, 310, 1, TEAM_NOBODY, 1);
        ASSERT_TRUE(worm);
        auto a = wounded(400, 300, r.playerTeam), c = wounded(410, 300, TEAM_ENEMY), far = wounded(520, 300, TEAM_LEVEL);
        for (int i = 0; i < 20 && !a->isDead; ++i) steps(1);
        EXPECT_TRUE(a->isDead);
        EXPECT_TRUE(c->isDead);
        EXPECT_FALSE(far->isDead);
        EXPECT_EQ(MedalManager::countArray[40] - before, r.medal ? 1 : 0);
        EXPECT_EQ(b().medalFlags.isEated, r.medal);
        worm->clearIt();
        b().trapsArray.clear();
    }
}

}  // namespace
