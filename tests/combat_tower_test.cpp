// The tower post: grades, locks, prices, the rally point, hiring, re-spawn,
// upgrades, sale and removal.
#include <cmath>

#include "combat_tower_fixture.h"
#include "core/MedalManager.h"
#include "core/Utils.h"

using tower_test::TowerBattleTest;

namespace {
// Checks the tower from its rule tables up to a working post with defenders. The TowerTables tests
// read static tables without a battle and reset the global state they change themselves; the
// others take a fresh battle from the fixture. There a hire fills a slot and fixes the rally
// point, a reported death starts a respawn clock that doSome counts down, and an upgrade, sale or
// removal has to clear what these left behind. Road points are in design units while towers and
// results are scaled, hence the factor S.
constexpr double S = GameData::SCALE_CONST;
}

// A list holding just 0 marks a last grade, for which the menu offers nothing. The tower kind
// picks the table: grade 3 leads to 4 or 7 in kind 1 but is final in kind 3. Kind 3 is asked with
// the unit type less 80 and answers with full types, so unit 82 is grade 2 and leads to 83.
TEST(TowerTables, GradeTreeOptions) {
    struct Case {
        int tower, grade;
        std::vector<int> options;
    } cases[] = {
        {1, 1, {2}},      {1, 3, {4, 7}},   {1, 6, {0}},   {1, 9, {0}},   {1, 12, {13, 16}}, {1, 15, {0}},
        {1, 21, {22, 25}}, {1, 24, {0}},    {1, 26, {27}}, {3, 2, {83}},  {3, 3, {0}},       {3, 4, {85}},
        {3, 8, {89}},     {2, 77, {0}},     {4, 29, {0}},  {1, 28, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tower::gradesOf(c.tower, c.grade), c.options) << "tower " << c.tower << " grade " << c.grade;
}

// A row lists the types still locked at that level, so rows shrink as levels rise: 24 entries at
// level 1, only 18 left at level 22, none from 23 on. Unit 4 shows the edge, locked at level 5 and
// free at 6. Unit 29 is outside the locked range and free from the start.
TEST(TowerTables, LockRowsFollowFirstFreeLevels) {
    Tower::resetLocks();
    EXPECT_EQ(Tower::lockRow(1).size(), 24u);  // all of 1-27 but 1, 10, 19
    EXPECT_TRUE(Tower::lockRow(23).empty());
    EXPECT_TRUE(Tower::lockRow(32).empty());
    EXPECT_EQ(Tower::lockRow(22), std::vector<int>{18});
    EXPECT_EQ(Tower::lockRow(0), Tower::lockRow(1));  // a level below 1 counts as 1
    EXPECT_TRUE(Tower::isNotLocked(29, 1));
    EXPECT_TRUE(Tower::isNotLocked(4, 6));
    EXPECT_FALSE(Tower::isNotLocked(4, 5));

    EXPECT_EQ(Tower::getNewUnits(21), (std::vector<int>{9, 24}));
    EXPECT_EQ(Tower::getNewUnits(20), std::vector<int>{27});
    EXPECT_EQ(Tower::getNewUnits(1), std::vector<int>{182});
    EXPECT_EQ(Tower::getNewUnits(12), std::vector<int>{192});
    EXPECT_TRUE(Tower::getNewUnits(5).empty());
    EXPECT_TRUE(Tower::getNewUnits(102).empty());
}

// The unlock applies to the row it was made for: 26 opens at level 11 but stays locked at level
// 10. The rows are static, so the closing reset keeps the change out of later tests.
TEST(TowerTables, UnlockLastsForTheRun) {
    Tower::resetLocks();
    EXPECT_FALSE(Tower::isNotLocked(26, 11));
    Tower::unlockTower(26, 11);
    EXPECT_TRUE(Tower::isNotLocked(26, 11));
    EXPECT_TRUE(Tower::isNotLocked(26, 11));  // a later battle of the same run
    EXPECT_FALSE(Tower::isNotLocked(26, 10));
    Tower::resetLocks();
}

// Levels 1 to 7 are completed and 8 is merely open, so survival level 105 must use row 8.
// Comparing all 27 types with that row catches a neighbouring row being used instead.
TEST(TowerTables, SurvivalUsesTheRowAfterTheCompletedLevels) {
    Tower::resetLocks();
    auto& gd = GameData::get();
    gd.reset();
    for (int l = 1; l <= 7; ++l) gd.levelResult(l) = 3;
    gd.levelResult(8) = GameData::LEVEL_OPEN;
    for (int t = 1; t <= 27; ++t)
        EXPECT_EQ(Tower::isNotLocked(t, 105), !Utils::hasElement(Tower::lockRow(8), t)) << t;
    gd.reset();
}

// A skill level takes 5 percent off its own branch: three levels bring unit 4 from 100 to 85, two
// bring 13 to 90, one brings 22 to 95. Unit 29 belongs to none of these branches and keeps its
// full price. Having exactly the price is enough to pay, one less is not.
TEST_F(TowerBattleTest, PricesCarryTheArmySkillDiscount) {
    setCost(4, 100);
    setCost(13, 100);
    setCost(22, 100);
    setCost(29, 100);
    auto& gd = GameData::get();
    gd.skillLevel(5) = 3;
    gd.skillLevel(10) = 2;
    gd.skillLevel(7) = 1;
    EXPECT_EQ(Tower::priceOf(4), 85);
    EXPECT_EQ(Tower::priceOf(13), 90);
    EXPECT_EQ(Tower::priceOf(22), 95);
    EXPECT_EQ(Tower::priceOf(29), 100);
    auto t = makeTower();
    GameEngine::current().money = 84;
    EXPECT_FALSE(t->isCanPay(4));
    GameEngine::current().money = 85;
    EXPECT_TRUE(t->isCanPay(4));
}

// Melee units gather on the road itself, ranged ones ROAD_HEIGHT to the side, here at a smaller y
// because the tower stands at 250 and the road at 300. A tower too far from every road point, or a
// list without roads, yields an empty result.
TEST_F(TowerBattleTest, RallyPointOnTheRoadForMeleeAndBesideItForRanged) {
    const double tx = 400 * S, ty = 250 * S;
    // Nearest scanned point: index 40 (x 400); ten before it: x 300.
    auto melee = Tower::findClosedPointOn(roads, tx, ty, 1);
    ASSERT_TRUE(melee);
    EXPECT_NEAR(melee->x, 300 * S, 1e-9);
    EXPECT_NEAR(melee->y, 300 * S, 1e-9);
    auto ranged = Tower::findClosedPointOn(roads, tx, ty, 12);
    ASSERT_TRUE(ranged);
    EXPECT_NEAR(ranged->x, 300 * S, 1e-6);
    EXPECT_NEAR(ranged->y, (300 - Tower::ROAD_HEIGHT) * S, 1e-6);  // the tower's side
    // Nothing in reach: no point.
    EXPECT_FALSE(Tower::findClosedPointOn(roads, 5000, 5000, 1));
    EXPECT_FALSE(Tower::findClosedPointOn({}, tx, ty, 1));
}

// Road B's nearest point is (400, 400), only five places after its start, so the step back stops
// at its first point, x 350. The sideways offset must use the same limit, or its direction would
// be taken across the jump between the roads.
TEST_F(TowerBattleTest, RallyPointNeverCrossesTheSeamToTheRoadBefore) {
    // Road A: 15 points far away; road B starts at list index 15, so the
    // scanned index 20 is road B's sixth point and "ten places before" would
    // be road A's eleventh.
    UnitPath a, b;
    for (int i = 0; i < 15; ++i) a.push_back({50, 10.0 * i});
    for (int i = 0; i < 12; ++i) b.push_back({350.0 + 10 * i, 400});
    const double tx = 405 * S, ty = 380 * S;
    auto p = Tower::findClosedPointOn({a, b}, tx, ty, 1);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 350 * S, 1e-9);  // road B's start, not road A
    EXPECT_NEAR(p->y, 400 * S, 1e-9);
    auto r = Tower::findClosedPointOn({a, b}, tx, ty, 20);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->x, 350 * S, 1e-6);  // side offset across road B's own direction
    EXPECT_NEAR(r->y, (400 - Tower::ROAD_HEIGHT) * S, 1e-6);

    // A short road of two points still gives a direction of its own.
    auto s = Tower::findClosedPointOn({{{395, 400}, {405, 400}}, a}, tx, ty, 20);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->y, (400 - Tower::ROAD_HEIGHT) * S, 1e-6);
}

// The first hire is ranged, so the stored point lies beside the road and the footman-only flag is
// cleared.
TEST_F(TowerBattleTest, FirstHireSetsTheRallyPointAndFlags) {
    auto t = makeTower();
    EXPECT_NEAR(t->attackDistance, 192, 1e-9);
    auto m = hire(t, 10);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, 10);
    EXPECT_EQ(m->team, TEAM_PLAYER);
    EXPECT_FALSE(m->isBot);
    EXPECT_EQ(m->parentTower.lock(), t);
    EXPECT_NEAR(t->rallyPoint.y, (300 - Tower::ROAD_HEIGHT) * S, 1e-6);
    EXPECT_TRUE(GameEngine::current().medalFlags.isBuildUnits);
    EXPECT_FALSE(GameEngine::current().medalFlags.isFootmanOnly);
    EXPECT_EQ(t->statuesCount(), 1);

    // The road service reads this member on each call, so emptying it means a new search would
    // find nothing. The melee hire that follows must therefore reuse the stored point, though it
    // lies beside the road.
    roads = {};  // later hires keep the stored point, of any line
    const UnitPoint keep = t->rallyPoint;
    hire(t, 1);
    EXPECT_EQ(t->rallyPoint.x, keep.x);
    EXPECT_EQ(t->rallyPoint.y, keep.y);
    EXPECT_FALSE(t->isFull());
    hire(t, 19);
    EXPECT_TRUE(t->isFull());
    EXPECT_EQ(t->statuesCount(), 3);
    EXPECT_EQ(MedalManager::countArray[8 - 1], 3);
}

// With skill 16 at level 3 the wait is 420 ticks: after 419 the dead unit still holds the slot,
// and the next tick puts a new unit of the same type there. Setting isDead and calling
// youWariorDied stand in for a death in battle.
TEST_F(TowerBattleTest, DeadDefenderReturnsAfterItsRespawnTime) {
    GameData::get().skillLevel(16) = 3;
    auto t = makeTower();
    auto m = hire(t, 1);
    m->isDead = true;
    t->youWariorDied(m);
    EXPECT_TRUE(t->reloadClocksArray[0]);
    for (int i = 0; i < 419; ++i) t->doSome();
    EXPECT_EQ(t->mansArray[0], m);
    t->doSome();
    ASSERT_NE(t->mansArray[0], m);
    EXPECT_EQ(t->mansArray[0]->type, 1);
    EXPECT_FALSE(t->reloadClocksArray[0]);
    EXPECT_EQ(MedalManager::countArray[36 - 1], 1);
    EXPECT_EQ(t->occupiedSlots(), 1);
}

// If the clock kept running after the upgrade, it would later put a unit of the old type over the
// new one. The dead unit's place is not inherited; the new one starts at the tower.
TEST_F(TowerBattleTest, UpgradingADeadDefenderEndsItsRespawn) {
    auto t = makeTower();
    hire(t, 1);
    auto dead = hire(t, 10);
    hire(t, 19);
    dead->isDead = true;
    t->youWariorDied(dead);
    ASSERT_TRUE(t->reloadClocksArray[1]);
    EXPECT_TRUE(t->isFull());  // a re-spawning slot still counts
    t->selectedSlot = 2;
    // Called directly rather than through hire, because an upgrade replaces the unit within its
    // slot and hire would return the last one. selectedSlot counts from 1, so 2 means index 1.
    t->eventIconClick(11);
    const auto& up = t->mansArray[1];
    ASSERT_NE(up, dead);
    EXPECT_EQ(up->type, 11);
    // A one-point road without an offset: the unit draws its own, within 20.
    EXPECT_NEAR(up->x, t->x, 20);
    EXPECT_NEAR(up->y, t->y + 2, 20);
    EXPECT_TRUE(dead->isCanDelete);
    EXPECT_EQ(t->reloadTimerArray[1], 0);
    EXPECT_FALSE(t->reloadClocksArray[1]);
    EXPECT_EQ(t->occupiedSlots(), 3);
}

// The odd position and post could not come from a normal hire, so finding them on the new unit
// proves they were taken over. The position may differ by a random offset of up to 20; the post is
// copied exactly.
TEST_F(TowerBattleTest, UpgradeOfALiveDefenderTakesItsPlaceAndPost) {
    auto t = makeTower();
    auto old = hire(t, 1);
    hire(t, 10);
    hire(t, 19);
    old->x = 333;
    old->y = 444;
    old->pointToStay = {10, 20};
    t->selectedSlot = 1;
    t->eventIconClick(2);
    const auto& up = t->mansArray[0];
    EXPECT_EQ(up->type, 2);
    EXPECT_NEAR(up->x, 333, 20);
    EXPECT_NEAR(up->y, 444, 20);
    EXPECT_EQ(up->pointToStay.x, 10);
    EXPECT_TRUE(old->isCanDelete);
}

// The refund is 300 x 3/4 = 225, taken from moneySpent and not from the units' prices. moneySpent
// must drop to 0, or a later sale would pay for the same units again.
TEST_F(TowerBattleTest, SaleRefundsThreeQuartersAndEmptiesTheTower) {
    auto t = makeTower();
    auto a = hire(t, 1);
    auto b = hire(t, 10);
    t->moneySpent = 300;
    GameEngine::current().money = 0;
    EXPECT_TRUE(t->sellTower());
    EXPECT_EQ(GameEngine::current().money, 225);
    EXPECT_EQ(t->moneySpent, 0);
    EXPECT_TRUE(t->mansArray.empty());
    EXPECT_EQ(t->statuesCount(), 0);
    EXPECT_TRUE(a->isCanDelete);
    EXPECT_TRUE(b->isCanDelete);
    // The next hire into the empty tower finds the rally point again.
    t->rallyPoint = {0, 0};
    hire(t, 1);
    EXPECT_NEAR(t->rallyPoint.x, 300 * S, 1e-9);
}

// The defender is dead and waiting to return, so removal has to end a running respawn as well. The
// tower stays in towerArray and may still be called, so each later call must do nothing.
TEST_F(TowerBattleTest, RemovedTowerDeletesItsDefendersAndIgnoresLaterCalls) {
    auto t = makeTower();
    auto m = hire(t, 1);
    m->isDead = true;
    t->youWariorDied(m);
    t->remove();
    EXPECT_TRUE(m->isCanDelete);
    EXPECT_TRUE(t->mcTower->removed());
    t->doSome();
    t->youWariorDied(m);
    t->remove();
    // hire would not do here: it returns the last unit, and the array is empty.
    t->eventIconClick(1);
    EXPECT_TRUE(t->mansArray.empty());
}

// Children are drawn in order, so the tower image lies at the back, then slot 2, then slots 1 and
// 3 over it. The order comes from the slot, not from the time of hiring. A statue's sheet frame is
// the unit type, 19 for the third.
TEST_F(TowerBattleTest, StatuesDrawSlotTwoBehindTheOthers) {
    auto t = makeTower();
    hire(t, 1);
    hire(t, 10);
    hire(t, 19);
    const auto& g = *t->imageGroup;
    ASSERT_EQ(g.numChildren(), 4u);
    EXPECT_EQ(g.child(0), t->towerImage);
    EXPECT_EQ(g.child(1), t->statuesArray[1]);
    EXPECT_EQ(g.child(2), t->statuesArray[0]);
    EXPECT_EQ(g.child(3), t->statuesArray[2]);
    // Shaded, not blacked out: a statue shows which defender stands there.
    EXPECT_NEAR(t->statuesArray[0]->tint.r, Tower::kStatueTint.r, 1e-9);
    EXPECT_GT(Tower::kStatueTint.r, 0.4);
    EXPECT_LT(Tower::kStatueTint.r, 1.0);
    EXPECT_EQ(t->statuesArray[2]->sheetFrame, 19);
}
