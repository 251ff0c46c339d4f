// The battle engine driven headless on the fixture level: waves and their
// timing, money, lives, the end of a battle and its panels, the loop's
// pause and speed, area reach and the chain, two battles in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/Cues.h"
#include "battle/LevelLoader.h"
#include "battle/SmallHelpManager.h"
#include "battle/TimeController.h"
#include "battle/UnitsInfoWindow.h"
#include "core/Utils.h"
#include "battle_fixture.h"

using namespace tv_test;

namespace {

// Drives a seeded battle headless through GameEngine's static calls and checks the state it leaves
// behind. A test calls start(), often sets a field of the current battle by hand, such as the wave
// number or the timer, then advances it with steps() or frames() and reads the result. Counts can
// be exact because the level and the seed are fixed and a frame at normal speed runs one step. The
// fixture records panels and exits, so the end of a battle is read from those lists and answered
// through answer. The early-call streak outlives a battle, so tests set it or read it before they
// act.
int unitsOf(int wave, int line) {
    int n = 0;
    for (const auto& u : GameEngine::current().manArray)
        if (u->logData.wave == wave && u->logData.line == line) ++n;
    return n;
}

}  // namespace

// ---- waves -------------------------------------------------------------------

TEST_F(BattleTest, WaveOneWaitsForThePlayerAndLaterWavesKeepTheTickAndTheCountdown) {
    start();
    ASSERT_TRUE(GameEngine::active());
    EXPECT_EQ(b().waveCount, 4);
    EXPECT_EQ(b().towerArray.size(), 3u);
    steps(3000);
    EXPECT_FALSE(b().isWaveGoTime) << "wave 1 never counts down";
    EXPECT_EQ(b().waveStartTimer, 1800);

    GameEngine::startNextWave();
    // Release ticks are 25 steps apart and count from 0, so tick n comes 25 x (n + 1) steps after
    // the start: tick 0 at step 25, tick 1 at 50, tick 2 at 75.
    steps(24);
    EXPECT_EQ(unitsOf(1, 1), 0);
    steps(1);
    EXPECT_EQ(unitsOf(1, 1), 1) << "the first unit comes 25 steps after the start";
    EXPECT_EQ(unitsOf(1, 2), 1);
    steps(50);  // tick 2 finds no slot left: the release is complete
    EXPECT_EQ(b().currentWave, 2);
    EXPECT_FALSE(b().isWaveGoTime);
    EXPECT_EQ(b().waveStartTimer, 1800);

    // The split into 1799 and 1 pins the very step in which isWaveGoTime turns true. The release
    // ticks of wave 2 are counted from that step.
    steps(1799);
    EXPECT_FALSE(b().isWaveGoTime);
    steps(1);
    EXPECT_TRUE(b().isWaveGoTime) << "the countdown starts the next wave 1800 steps later";
    // Line 1 of wave 2 is {0,3},{10,2}: its units come at ticks 3 and 4.
    steps(99);
    // 99 steps is one short of tick 3 (25 x 4 = 100). Ticks 0 to 2 only used up the three pause
    // slots.
    EXPECT_EQ(unitsOf(2, 1), 0);
    steps(1);
    EXPECT_EQ(unitsOf(2, 1), 1);
    steps(25);
    EXPECT_EQ(unitsOf(2, 1), 2);
    EXPECT_EQ(unitsOf(2, 2), 5) << "line 2's five slots";
    steps(24);
    EXPECT_TRUE(b().isWaveGoTime);
    steps(1);
    EXPECT_FALSE(b().isWaveGoTime) << "the longest line of 5 slots completes at tick 5";
    EXPECT_EQ(b().currentWave, 3);
}

TEST_F(BattleTest, SpawnedUnitsCarryTheirSpawnRecordAndOneGoldCarrierPerWave) {
    start();
    GameEngine::startNextWave();
    steps(75);
    int carriers = 0;
    for (const auto& u : b().manArray) {
        EXPECT_EQ(u->logData.level, 2);
        EXPECT_EQ(u->logData.wave, 1);
        EXPECT_EQ(u->logData.type, u->type);
        if (u->goldCount > 0) {
            ++carriers;
            EXPECT_EQ(u->type, 11) << "the toughest type of the wave carries the gold";
        }
    }
    EXPECT_EQ(carriers, 1);
}

TEST_F(BattleTest, EarlyCallPaysWholeSecondsPerLineInTheModesFactorAndCountsTheStreak) {
    struct Case {
        int timer, mode, paid;
    } cases[] = {{1800, 1, 60}, {1799, 1, 58}, {59, 1, 0}, {1799, 2, 44}, {1799, 3, 70}, {1800, 3, 72}};
    for (const Case& c : cases) {
        start();
        GameData::get().gameMode = c.mode;
        b().currentWave = 4;  // both lines begin with a unit
        b().waveStartTimer = c.timer;
        const int before = b().money;
        // The streak is kept outside the battle and grows from case to case, so it is compared
        // with its value just before the call. At timer 59 the pay is 0, yet the call still counts
        // as early.
        const int streak = GameEngine::earlyCallStreak();
        GameEngine::startNextWave();
        EXPECT_EQ(b().money - before, c.paid) << "timer " << c.timer << " mode " << c.mode;
        EXPECT_EQ(GameEngine::earlyCallStreak(), streak + 1) << "every early call extends the streak";
        GameEngine::remove();
    }
    // A wave whose lines all begin with a pause pays nothing.
    start();
    // The timer stands at its full 1800 here, so only the leading pauses, {0,2} and {0,1}, can
    // bring the pay down to nothing.
    b().currentWave = 3;
    const int before = b().money;
    GameEngine::startNextWave();
    EXPECT_EQ(b().money, before);
}

TEST_F(BattleTest, TheFifthEarlyCallCountsMedalNineAndTheCountdownResetsTheStreak) {
    // The medal counts are static, so they are reset first; otherwise a count left by another test
    // could sit in the entry checked below. That entry is 8 because countArray counts from 0.
    MedalManager::resetMedals();
    start();
    // Four calls are taken as made, so the next early one is the fifth without playing four waves.
    GameEngine::setEarlyCallStreak(4);
    b().currentWave = 2;
    GameEngine::startNextWave();
    EXPECT_EQ(GameEngine::earlyCallStreak(), 5);
    EXPECT_EQ(MedalManager::countArray[8], 1);
    GameEngine::remove();
    start();
    EXPECT_EQ(GameEngine::earlyCallStreak(), 5) << "the streak carries over into the next battle";
    b().currentWave = 2;
    // A timer at 0 marks the start as the countdown's own. With time left on it, the same call
    // would count as early and take the streak to 6.
    b().waveStartTimer = 0;  // started by its countdown
    GameEngine::startNextWave();
    EXPECT_EQ(GameEngine::earlyCallStreak(), 0);
}

// Rounding the sum of five coins would give 37.5 and so 38; rounding coin by coin gives 5 x 8 =
// 40. The order of rounding is part of the rule.
TEST_F(BattleTest, MoneyRoundsEachPaymentByItselfAndNeverGoesBelowZero) {
    start();
    GameData::get().gameMode = 2;
    b().money = 0;
    for (int i = 0; i < 5; ++i) GameEngine::createMonet(0, 0);
    EXPECT_EQ(b().money, 40) << "five coins of 7.5 pay 8 each";
    // 40 - 100 is cut off at 0 and leaves no debt, so the next coin in mode 3 brings its full 12.
    GameEngine::addMoney(-100);
    EXPECT_EQ(b().money, 0);
    GameData::get().gameMode = 3;
    GameEngine::createMonet(0, 0);
    EXPECT_EQ(b().money, 12);
    // Kind 10 pays as much as ten coins: 10 x 12 = 120 on top of the 12 already there.
    GameEngine::createMonet(0, 0, 10);
    EXPECT_EQ(b().money, 132);
    GameEngine::createMonet(0, 0, 3);
    EXPECT_EQ(b().money, 132) << "other kinds pay nothing";
}

TEST_F(BattleTest, SkippedWavesPayTheirCoinsAndLines) {
    start();
    b().money = 0;
    GameEngine::startGameFromWave(3);
    // Waves 1 and 2: type 10 x 9 (1 coin), type 11 x 1 (3 coins) = 120; lines led by a unit: 3 = 30.
    EXPECT_EQ(b().money, 150);
    EXPECT_EQ(b().currentWave, 3);
}

// ---- lives and the end --------------------------------------------------------

TEST_F(BattleTest, LivesRunOutAndTheLosePanelOpensAfter120StepsOfPlay) {
    start();
    GameEngine::eventMonsterPass(3);
    EXPECT_EQ(b().monstersLeft, 2);
    EXPECT_EQ(TimeController::txtLives()->text, "2");
    // Only 2 lives are left when 10 enemies pass. The count stops at 0 instead of going to -8, and
    // reaching 0 marks the battle as lost.
    GameEngine::eventMonsterPass(10);
    EXPECT_EQ(b().monstersLeft, 0);
    EXPECT_TRUE(b().isGameOwer);
    EXPECT_FALSE(b().isGoodEnd);
    GameEngine::startNextWave();  // the release goes on after a loss
    // eventMonsterPass() only flags the loss. The next frame handles it: it locks the buttons and
    // starts the wait for the panel.
    frames(1);
    ASSERT_TRUE(b().endHandled);
    EXPECT_FALSE(TimeController::getButton("mcBtnAttack")->enabled);
    EXPECT_FALSE(TimeController::getButton("btnPause")->enabled);
    const long long endStep = b().stepCount;
    // A timer of n steps fires in step n + 1, so after 120 frames the panel is still closed and
    // the 121st opens it.
    frames(120);
    EXPECT_TRUE(panels.empty());
    EXPECT_FALSE(b().manArray.empty()) << "the battle runs on for the 120 steps";
    frames(1);
    ASSERT_EQ(panels, std::vector<std::string>{"lose"});
    EXPECT_TRUE(b().isPause);
    EXPECT_TRUE(b().manArray.empty() && b().towerArray.empty()) << "the battlefield is cleared";
    frames(100);
    EXPECT_EQ(b().stepCount, endStep + 121) << "nothing runs under the panel";

    // The first answer leads out of the battle. The second finds it already left, so exits keeps
    // its single entry.
    answer("restart");
    answer("quit");
    EXPECT_EQ(exits, std::vector<std::string>{"GAME_GAME GAME_GAME"}) << "the battle leaves once";
}

// At speed 3 a frame runs three steps, and 121 = 40 x 3 + 1, so the end timer fires in the first
// step of the 41st frame. If the other two steps of that frame ran, stepCount would read endStep +
// 123 and the cleared battlefield would be stepped under the panel.
TEST_F(BattleTest, NoStepRunsAfterTheEndTimerFiredInAFastForwardFrame) {
    start();
    GameEngine::eventMonsterPass(99);
    frames(1);
    ASSERT_TRUE(b().endHandled);
    EXPECT_EQ(b().speedConst, 1) << "the end sets the speed back to 1";
    const long long endStep = b().stepCount;
    // This has to come after the end is handled, since handling it puts the speed back to 1.
    GameEngine::setSpeed(3);  // the player presses fast-forward again
    ASSERT_TRUE(framesUntil([&] { return !panels.empty(); }, 200));
    EXPECT_EQ(b().stepCount, endStep + 121) << "the rest of the frame's steps are skipped";
}

TEST_F(BattleTest, ResultWordsLeadWhereTheyShouldAndAnUnknownWordQuits) {
    struct Case {
        std::string word, exit;
    } cases[] = {{"restart", "GAME_GAME"}, {"quit", "LEVELS_MENU"}, {"shop", "ShopMenu"},
                 {"next", "LEVELS_MENU_TRUE"}, {"nonsense", "LEVELS_MENU"}};
    for (const Case& c : cases) {
        exits.clear();
        start();
        GameEngine::eventMonsterPass(99);
        // One frame handles the loss and 121 more let the end timer open the panel, which sets
        // answer.
        frames(122);
        ASSERT_TRUE(answer);
        answer(c.word);
        // An exit is recorded as the command, a space and the screen the battle itself runs under,
        // so the second word is the same in the five cases.
        EXPECT_EQ(exits, std::vector<std::string>{c.exit + " GAME_GAME"}) << c.word;
        GameEngine::remove();
    }
}

TEST_F(BattleTest, TheLastWaveBeatenWinsWithFireworks) {
    start();
    // Wave 1 has no countdown and must be called by hand; waves 2 to 4 then start by their own
    // timers, which is why the loop below needs no further call.
    GameEngine::startNextWave();
    // Each frame the defence kills whatever came.
    ASSERT_TRUE(framesUntil([&] {
        killEnemies();
        return b().isGameOwer;
    }));
    EXPECT_TRUE(b().isLastWaveEnded);
    // There are four waves, so 5 is one past the last. No enemy got through, hence the 5 of 5 in
    // the win panel's record.
    EXPECT_EQ(b().currentWave, 5);
    ASSERT_TRUE(framesUntil([&] { return !panels.empty(); }, 200));
    EXPECT_GE(b().mcTopMenuLevel->numChildren(), 11u) << "11 to 20 bursts";
    EXPECT_EQ(panels, std::vector<std::string>{"win 5 5"});
    EXPECT_TRUE(GameEngine::outcome().won);
}

// With the last wave marked as ended, the unit in manArray is all that holds back the win. isDead
// alone does not free its place; isCanDelete lets the list drop it, and the end is then seen
// within two frames.
TEST_F(BattleTest, ADyingEnemyStillListedDelaysTheWin) {
    start();
    b().isLastWaveEnded = true;
    GameUnitPtr u = GameEngine::createManInPos(100, 100, 10, TEAM_ENEMY);
    u->isDead = true;
    frames(5);
    EXPECT_FALSE(b().isGameOwer);
    u->isCanDelete = true;
    frames(2);
    EXPECT_TRUE(b().isGameOwer);
    EXPECT_TRUE(b().isGoodEnd);
}

TEST_F(BattleTest, ASurvivalBattleThatOutlivesItsWavesEndsOnTheSurvivalPanel) {
    start(101);
    ASSERT_TRUE(GameEngine::active());
    EXPECT_EQ(b().waveCount, 200);
    EXPECT_EQ(b().monstersLeft, 10);
    // Setting the flag by hand skips 200 waves. The 10 lives are untouched, so this is an end
    // without a loss.
    b().isGameOwer = true;  // as after the 200th wave
    frames(122);
    EXPECT_EQ(panels, std::vector<std::string>{"survival"});
    EXPECT_EQ(GameData::get().LevelsArray, GameData().LevelsArray) << "no campaign result is written";
}

// ---- loop, pause, two battles ---------------------------------------------------

TEST_F(BattleTest, APausedFrameDoesNothing) {
    start();
    GameEngine::startNextWave();
    frames(10);
    GameEngine::showPauseMenu();
    EXPECT_EQ(panels, std::vector<std::string>{"pause"});
    const long long s = b().stepCount;
    const size_t timers = GameTimersManager::count();
    frames(100);
    EXPECT_EQ(b().stepCount, s);
    // generateTimer counts the steps towards the next release tick. Ten steps had run before the
    // pause; if it moved on, units would come early after a resume.
    EXPECT_EQ(b().generateTimer, 10);
    EXPECT_EQ(GameTimersManager::count(), timers);
    answer("resume");
    EXPECT_FALSE(b().isPause);
    frames(1);
    EXPECT_EQ(b().stepCount, s + 1);
    EXPECT_TRUE(exits.empty());
}

TEST_F(BattleTest, FastForwardRunsThreeStepsAFrame) {
    start();
    TimeController::eventButtonClick("mc2XSpeed");
    EXPECT_EQ(b().speedConst, 3);
    // The two speed buttons take turns: the one for the speed now running hides and the other is
    // offered.
    EXPECT_TRUE(TimeController::getButton("mc1XSpeed")->visible);
    EXPECT_FALSE(TimeController::getButton("mc2XSpeed")->visible);
    int fired = 0;
    GameTimersManager::addTimer(30, [&] { ++fired; });
    // Ten frames at three steps are 30 steps, one too few. The eleventh frame runs steps 31 to 33:
    // the timer fires in the first and must not fire again in the other two.
    frames(10);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1) << "a 30-step timer fires in the 31st step";
    TimeController::eventButtonClick("mc1XSpeed");
    EXPECT_EQ(b().speedConst, 1);
}

TEST_F(BattleTest, TwoBattlesInARowStartClean) {
    start();
    GameEngine::startNextWave();
    GameEngine::setSpeed(3);
    // 60 frames at speed 3 are 180 steps, enough to release wave 1 in full, so there are units,
    // timers and a changed speed that could leak into the next battle.
    frames(60);
    // This copy of the pointer keeps the panel alive past remove(), so it can still be asked for
    // its unit when the battle no longer has a panel.
    auto info = b().unitsInfoWindow;
    info->setMan(b().manArray.front());
    ASSERT_FALSE(b().manArray.empty());
    GameEngine::remove();
    EXPECT_FALSE(GameEngine::active());
    EXPECT_EQ(GameTimersManager::count(), 0u);
    EXPECT_EQ(info->unit(), nullptr) << "the information panel lets go of its unit";
    EXPECT_EQ(b().unitsInfoWindow, nullptr);
    start();
    EXPECT_EQ(b().currentWave, 1);
    EXPECT_EQ(b().speedConst, 1);
    EXPECT_TRUE(b().manArray.empty());
    EXPECT_EQ(b().towerArray.size(), 3u);
    EXPECT_TRUE(b().fireballsArray.empty() && b().hpOutArray.empty());
    EXPECT_EQ(b().trapsArray.size(), 3u) << "only map 2's three healing grounds";
    EXPECT_EQ(GameTimersManager::count(), 1u) << "only the start-money timer";
    EXPECT_FALSE(b().isPause);
}

TEST_F(BattleTest, ABattleIsCurrentFromItsStartToItsEndAndLetsGoOfAllItHeld) {
    start();
    GameEngine::Battle* first = GameEngine::Battle::shown();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&b(), first);
    GameEngine::startNextWave();
    frames(60);
    ASSERT_FALSE(b().manArray.empty());
    // Weak pointers watch the objects without keeping them alive, and const void lets one list
    // hold units, a tower, a trap, display objects and a hint bubble. One that has not expired
    // after the change of battle still has an owner outside the first battle.
    const std::vector<std::weak_ptr<const void>> held = {
        b().manArray.front(),
        b().towerArray.front(),
        b().trapsArray.front(),
        b().mcUnitsContainer,
        TimeController::getAttackButton(),
        SmallHelpManager::showHelpAt(7, 300, 300, "smallHelps/ClickHere"),
    };
    for (const auto& w : held) ASSERT_FALSE(w.expired());

    // A battle started over a shown one ends that one first.
    start();
    ASSERT_NE(GameEngine::Battle::shown(), nullptr);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "object " << i << " outlived its battle";
    EXPECT_TRUE(SmallHelpManager::shown().empty()) << "a bubble of the first battle is not the second's";
    GameEngine::remove();
    EXPECT_EQ(GameEngine::Battle::shown(), nullptr);
    EXPECT_FALSE(GameEngine::active());
    // Between battles the battle asked for is an empty stand-in.
    EXPECT_TRUE(b().manArray.empty() && b().towerArray.empty() && b().trapsArray.empty());
    EXPECT_FALSE(TimeController::exists());
    EXPECT_FALSE(LevelLoader::isLoaded());
    EXPECT_EQ(EffectsEngine::stepClock(), nullptr) << "effects made now go on the display clock";
    EXPECT_EQ(EffectsEngine::defaultParent(), plat::stage());
}

TEST_F(BattleTest, EachBattleDrawsItsLooksFromItsOwnSeed) {
    auto draws = [] {
        // Four draws from a range of a million make two equal lists by chance very unlikely.
        std::vector<int> v;
        for (int i = 0; i < 4; ++i) v.push_back(Utils::looksInt(0, 1000000));
        return v;
    };
    start();
    const std::vector<int> first = draws();
    GameEngine::remove();
    // These draws move the generator used outside a battle. If a battle took its looks from that
    // one, the second list would differ from the first.
    draws();  // between battles, from the process's own generator
    start();
    EXPECT_EQ(draws(), first) << "the same seed gives the same looks, whatever was drawn before";
}

TEST_F(BattleTest, TheSameSeedPlaysTheSameBattle) {
    auto run = [&] {
        start();
        GameEngine::startNextWave();
        frames(200);
        std::vector<double> xs;
        // Packs position and gold into one number. The roads end at x = 800, so 1000 per gold
        // piece keeps the two apart, and gold that lands on another unit changes the list as
        // surely as a unit that walked differently.
        for (const auto& u : b().manArray) xs.push_back(u->x + 1000 * u->goldCount);
        GameEngine::remove();
        return xs;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(BattleTest, TheMapIsLaidOutAndTakenDown) {
    start();
    // The level has one TreeArray entry, which is the one piece of scenery. The marks are an entry
    // and an exit for each road, 2 x 2 = 4.
    EXPECT_EQ(LevelLoader::sceneryCount(), 1u);
    EXPECT_EQ(LevelLoader::marks().size(), 4u) << "two roads with separate entries and exits";
    GameEngine::remove();
    EXPECT_FALSE(LevelLoader::isLoaded());
}

// ---- taps ---------------------------------------------------------------------

TEST_F(BattleTest, ATapNearATowerOpensItsMenuAndATapOnAUnitShowsItsPanel) {
    start();
    const auto& t = b().towerArray[0];
    // The reach around a tower is wider than it is high: 44 to the side hits, while 34 straight
    // below misses. The tap that misses must leave the open menu alone, so the third tap is the
    // one that closes it.
    GameEngine::eventUnitClick({plat::TouchPhase::Ended, t->x + 44, t->y});
    EXPECT_TRUE(t->isMenuShown());
    GameEngine::eventUnitClick({plat::TouchPhase::Ended, t->x, t->y + 34});
    EXPECT_TRUE(t->isMenuShown()) << "34 straight below is out of reach: the tap went to the field";
    GameEngine::eventUnitClick({plat::TouchPhase::Ended, t->x - 44, t->y});
    EXPECT_FALSE(t->isMenuShown()) << "a second tap on the post closes its menu";
    GameUnitPtr u = GameEngine::createManInPos(100, 500, 10, TEAM_ENEMY);
    GameEngine::eventUnitClick({plat::TouchPhase::Began, 100, 500});
    EXPECT_FALSE(b().unitsInfoWindow->shown()) << "only a lift counts";
    GameEngine::eventUnitClick({plat::TouchPhase::Ended, 100, 500});
    EXPECT_EQ(b().unitsInfoWindow->unit(), u);
    // Nothing stands at this point, so the tap takes the panel off the unit shown before.
    GameEngine::eventUnitClick({plat::TouchPhase::Ended, 700, 700});
    EXPECT_FALSE(b().unitsInfoWindow->shown());
}

// ---- area effects and queries ------------------------------------------------------

TEST_F(BattleTest, AreaReachIsAnEllipseAndSparesTheCastersTeam) {
    start();
    // Radius 50 reaches 64 to the side, and a distance up or down counts 1.33 times. side is 63
    // away and inside; below is only 49 away but counts as 49 x 1.33 = 65.17 and is outside; own
    // stands in the centre on the caster's team.
    GameUnitPtr side = GameEngine::createManInPos(363, 300, 10, TEAM_ENEMY);
    GameUnitPtr below = GameEngine::createManInPos(300, 349, 10, TEAM_ENEMY);
    GameUnitPtr own = GameEngine::createManInPos(300, 300, 10, TEAM_PLAYER);
    std::vector<GameUnitPtr> reached;
    EXPECT_TRUE(GameEngine::bigBum(300, 300, 50, 1, 0, false, TEAM_PLAYER));
    EXPECT_TRUE(GameEngine::testDistToUnitType(300, 300, 50, TEAM_ENEMY, 10));
    // side now shares the caster's team and is spared, so the next blast finds nobody and returns
    // false. TEAM_NOBODY has no team mates to spare, so the same blast then returns true.
    side->team = TEAM_PLAYER;  // now only the unit 49 below is an enemy
    EXPECT_FALSE(GameEngine::bigBum(300, 300, 50, 1, 0, true, TEAM_PLAYER)) << "49 x 1.33 is beyond 64";
    EXPECT_TRUE(GameEngine::bigBum(300, 300, 50, 1, 0, true, TEAM_NOBODY)) << "TEAM_NOBODY reaches every side";
    EXPECT_TRUE(GameEngine::bigBum(300, 300, 50, 0.1, 4, true, TEAM_NOBODY)) << "a tiny lightning roll is defined";
    // 5 of 10 health counts as in need of healing. At 0 the unit still stands in range, but the
    // heal passes it by.
    own->hp = 5;
    own->maxHp = 10;
    EXPECT_TRUE(GameEngine::isNeedHeel(300, 300, 10, TEAM_PLAYER));
    own->hp = 0;
    EXPECT_FALSE(GameEngine::heelSomeOne(300, 300, 10, 5, TEAM_PLAYER)) << "a unit at 0 health is not healed";
    EXPECT_EQ(GameEngine::getUnits(300, 300, 70, TEAM_ENEMY, true).size(), 1u);
    EXPECT_EQ(GameEngine::getUnitInPos(below->heart().x, below->heart().y, 5, TEAM_PLAYER), below)
        << "queries measure to the heart point";
}

// The quick answers (the fight seen last, the per-type lists) must follow
// the list itself: a unit that leaves it, or stops fighting, no longer counts.
TEST_F(BattleTest, FightAndTypeQueriesFollowTheUnitListAsItChanges) {
    start();
    // Taken from GameEngine::current() because the local unit b hides the fixture's b() further
    // down.
    auto& list = GameEngine::current().manArray;
    list.clear();
    GameUnitPtr a = GameEngine::createManInPos(100, 100, 10, TEAM_PLAYER);
    GameUnitPtr b = GameEngine::createManInPos(300, 300, 11, TEAM_PLAYER);
    for (const auto& u : {a, b}) u->isBot = false;
    EXPECT_FALSE(GameEngine::isPlayMeeleSound());
    // The sound needs a listed unit that is in melee with attackKind 1. With kind 2 the unit is
    // still marked as in melee, yet the answer is no.
    a->isInMeleBattle = true;
    a->attackKind = 1;
    EXPECT_TRUE(GameEngine::isPlayMeeleSound());
    a->attackKind = 2;
    EXPECT_FALSE(GameEngine::isPlayMeeleSound()) << "the fighter seen last stopped";
    a->attackKind = 1;
    EXPECT_TRUE(GameEngine::isPlayMeeleSound());
    // The list goes from a, b to b alone. a still fights and lives on through this test's pointer,
    // so an answer remembered from a would be wrong; being in the list decides.
    list[0] = b;  // replaced in place, as no battle code does, yet answered right
    list.pop_back();
    EXPECT_FALSE(GameEngine::isPlayMeeleSound());

    list.clear();
    for (int type : {10, 700, 10, 11}) GameEngine::createManInPos(200, 200, type, TEAM_ENEMY);
    auto types = [](int t) {
        std::vector<int> at;
        for (const GameUnit* u : GameEngine::unitsOfType(t)) at.push_back(u->type);
        return at;
    };
    EXPECT_EQ(types(10).size(), 2u);
    EXPECT_EQ(types(700), std::vector<int>{700}) << "a type past the flat table";
    EXPECT_TRUE(types(12).empty());
    list.erase(list.begin());
    EXPECT_EQ(types(10).size(), 1u);
    // After the erase the list holds types 700, 10 and 11, so the remaining 10 sits at index 1.
    // Comparing addresses shows that the query returns that very unit and not the erased one.
    EXPECT_EQ(GameEngine::unitsOfType(10).front(), list[1].get());
}

TEST_F(BattleTest, AChainOverTwoUnitsJumpsBackAndHoldsNoDanglingTarget) {
    start();
    GameUnitPtr a = GameEngine::createManInPos(100, 100, 10, TEAM_ENEMY);
    GameUnitPtr c = GameEngine::createManInPos(150, 100, 10, TEAM_ENEMY);
    const size_t timers = GameTimersManager::count();
    // The chain starts beside a, goes to c 50 away and then back to a. Both are marked as damaged
    // before a frame has run, while the two jumps wait in timers due at steps 8 and 16.
    GameEngine::setEffectMultiLight(90, 100, 3, 40);
    EXPECT_EQ(GameTimersManager::count(), timers + 2) << "B, then A again; then nobody is left";
    EXPECT_TRUE(a->isDemaged && c->isDemaged);
    auto bolts = [&] {
        size_t n = 0;
        for (const auto& child : b().mcEffectsContainer->children())
            if (auto e = std::dynamic_pointer_cast<EffectSprite>(child); e && e->type == "effects/MageLight") ++n;
        return n;
    };
    const size_t before = bolts();
    // Clearing the list and resetting a drops the test's and the battle's hold on a before its
    // second turn comes. c is still held by the test, so jump 1 keeps a live target.
    b().manArray.clear();  // the units leave the battle while the jumps wait
    a.reset();
    frames(12);  // jump 1's bolt comes at step 8 and plays for 9 steps
    EXPECT_EQ(bolts(), before + 1) << "the live target still gets its bolt";
    // This ends at step 24. Jump 1's bolt is over by then (8 + 9 = 17), while a bolt from jump 2
    // would still be playing until 25, so a wrong one would be counted.
    frames(12);  // jump 2 (back to the unit that is gone) would come at step 16
    EXPECT_EQ(bolts(), before) << "the gone one is skipped";
}

// Angles are brought into 0 to 360 with both ends possible: -30 + 360 = 330 and 725 - 720 = 5.
// Positive full turns stay at 360, while -360 comes out as 0.
TEST(BattleSmallOps, NormRotationAndTheEmptyRandomRange) {
    struct Case {
        double in, out;
    } cases[] = {{-30, 330}, {725, 5}, {360, 360}, {720, 360}, {-360, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GameEngine::normRotation(c.in), c.out) << c.in;
    // NaN and infinity cannot be reduced by full turns, so they give 0 and the caller gets a
    // finite angle.
    EXPECT_EQ(GameEngine::normRotation(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(GameEngine::normRotation(std::numeric_limits<double>::infinity()), 0);
    GameEngine::Rng r;
    r.seed(3);
    // With the upper end below the lower one the range is empty and the lower end comes back. In a
    // proper range both ends can be drawn, as the loop allows for.
    EXPECT_EQ(r.range(1, 0), 1);
    for (int i = 0; i < 100; ++i) {
        const int v = r.range(-3, 1);
        EXPECT_TRUE(v >= -3 && v <= 1);
    }
}
