// The tower menu: what it offers, hint then action, prices and colours, the
// closing state, and the move order's reach.
#include <cmath>
#include <string>
#include <vector>

#include "combat_tower_fixture.h"
#include "platform/Runtime.h"

using tower_test::TowerBattleTest;

namespace {

// Drives a tower's menu by dispatching touches to its icons and buttons, then checks what the
// tower, the money and the recorded help cards show. A test builds a tower with makeTower, fills
// slots through hire, calls showMenu and looks icons up by unit type. Most icon and sell checks
// rest on a two-tap rule: the first tap shows a card or opens options, the second acts. Money,
// level and the tower services are global, so a test sets them before opening the menu or firing
// the event that reads them.
struct MenuTest : TowerBattleTest {
    struct Hint {
        int id;
        std::string sheet;
    };
    // One entry per help card the tower asked for, oldest first. A test reads back() when earlier
    // taps may have added cards of their own.
    std::vector<Hint> hints;

    // The base set-up comes first because it clears towerServices(); a hook installed before it
    // would be wiped and hints would stay empty.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TowerBattleTest::SetUp());
        towerServices().showSmallHelp = [this](int id, const std::string& sheet, double, double) {
            hints.push_back({id, sheet});
        };
    }

    // The same unit type can stand in the menu twice, once as a hired defender and once as an
    // offer, so the type alone is not enough and isCurrent settles which one is meant. Gives null
    // when nothing matches, so tests that are not sure of the icon assert on it before use.
    static Tower::MenuIconPtr iconOf(const TowerPtr& t, int unitType, bool current = false) {
        for (const auto& ic : t->menuIcons)
            if (ic->unitType == unitType && ic->isCurrent == current) return ic;
        return nullptr;
    }
    // Keeps the order of menuIcons, so comparing with a list checks the order of the offers too.
    // Hired defenders are left out; buy icons and upgrade options both count.
    static std::vector<int> offered(const TowerPtr& t) {
        std::vector<int> out;
        for (const auto& ic : t->menuIcons)
            if (!ic->isCurrent) out.push_back(ic->unitType);
        return out;
    }
    // One full tap, Began then Ended, sent straight to the object. No screen position is worked
    // out, so the result does not depend on what lies on top of it or on the menu's zoom.
    static void tap(const plat::ObjectPtr& obj) {
        plat::TouchEvent ev;
        ev.phase = plat::TouchPhase::Began;
        obj->dispatchTouch(ev);
        ev.phase = plat::TouchPhase::Ended;
        obj->dispatchTouch(ev);
    }
};

constexpr double kIconY = -48.64;

}  // namespace

// The three offers are spread evenly, 70.4 to each side of the middle one, and stay the same while
// a slot is free. Once the third slot is taken the offers vanish and icons for the hired defenders
// take their place.
TEST_F(MenuTest, BuyIconsUntilEverySlotIsTakenThenTheGrades) {
    auto t = makeTower();
    t->showMenu();
    EXPECT_EQ(offered(t), (std::vector<int>{1, 10, 19}));
    EXPECT_NEAR(iconOf(t, 1)->icon->x, -70.4, 1e-9);
    EXPECT_NEAR(iconOf(t, 19)->icon->x, 70.4, 1e-9);
    EXPECT_NEAR(iconOf(t, 10)->icon->y, kIconY, 1e-9);
    // An empty tower has no money to give back, so the sell button is absent until the first hire.
    EXPECT_FALSE(t->sellButton);
    // hideMenu closes at once, so showMenu may follow without running frames. After hideTweenMenu
    // the same call would be ignored until the zoom-out ends.
    t->hideMenu();

    hire(t, 1);
    hire(t, 10);
    t->showMenu();
    EXPECT_EQ(offered(t), (std::vector<int>{1, 10, 19}));  // the third slot
    EXPECT_TRUE(t->sellButton);
    EXPECT_TRUE(t->moveButton);
    t->hideMenu();

    hire(t, 19);
    t->showMenu();
    EXPECT_TRUE(offered(t).empty());
    ASSERT_TRUE(iconOf(t, 19, true));
    // Slots count from 1: the third hire sits at mansArray[2] and its icon reports slot 3.
    EXPECT_EQ(iconOf(t, 19, true)->slot, 3);
    EXPECT_NEAR(iconOf(t, 19, true)->icon->x, 55 * GameData::SCALE_CONST, 1e-9);
}

// These towers are full with one unit, and units 77 and 29 have no further grade, so there is
// nothing to buy or upgrade and no icon is made, not even for the defender.
TEST_F(MenuTest, FullSingleSlotTowerShowsOnlyFrameSellAndMove) {
    for (int kind : {2, 4}) {
        auto t = makeTower(kind);
        hire(t, kind == 2 ? 77 : 29);
        t->showMenu();
        EXPECT_TRUE(t->menuIcons.empty()) << kind;
        EXPECT_TRUE(t->menuFrame && t->sellButton && t->sellValue && t->moveButton) << kind;
        t->remove();
    }
}

// Tapping a hired defender selects its slot and adds its upgrades to the menu. The rows cover two
// options, none at a last grade, and one option on another kind of tower.
TEST_F(MenuTest, UpgradeOptionsOpenAboveTheTappedDefender) {
    struct Case {
        int tower;
        std::vector<int> slots;
        std::vector<int> options;
    } cases[] = {
        {1, {21, 1, 10}, {22, 25}},
        {1, {24, 1, 10}, {}},
        {3, {82, 81, 84}, {83}},
    };
    for (const auto& c : cases) {
        auto t = makeTower(c.tower);
        for (int u : c.slots) hire(t, u);
        t->showMenu();
        auto cur = iconOf(t, c.slots[0], true);
        ASSERT_TRUE(cur);
        tap(cur->icon);
        EXPECT_EQ(t->selectedSlot, 1);
        EXPECT_EQ(offered(t), c.options) << "defender " << c.slots[0];
        // Two options sit half a step left and right of the defender, so their centres are one
        // icon width plus 5 apart and a gap of 5 remains between them. A single option stands
        // straight above.
        const double half = (cur->icon->width() + 5) / 2;
        for (size_t i = 0; i < c.options.size(); ++i) {
            auto op = iconOf(t, c.options[i]);
            ASSERT_TRUE(op);
            EXPECT_TRUE(op->isOption);
            EXPECT_NEAR(op->icon->y, cur->icon->y - 60, 1e-9);
            const double want = c.options.size() == 1 ? cur->icon->x : cur->icon->x + (i == 0 ? -half : half);
            EXPECT_NEAR(op->icon->x, want, 1e-9);
        }
        // The next row builds its tower on the same spot, so the old one and its open menu go
        // first.
        t->remove();
    }
}

// Each buy and option icon shows its price; the figure fills the icon, so
// the price must stand clear of every icon to be read, a buy price on the
// menu's frame and an option's over it, away from the icon it grew from.
TEST_F(MenuTest, PricesStandClearOfEveryIconAndBuyPricesOnTheFrame) {
    // Strict comparisons: boxes that merely share an edge do not overlap.
    auto overlap = [](const plat::Bounds& a, const plat::Bounds& b) {
        return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
    };
    // Edges count as inside here, so a price may touch the border of the frame.
    auto inside = [](const plat::Bounds& in, const plat::Bounds& out) {
        return in.xMin >= out.xMin && in.xMax <= out.xMax && in.yMin >= out.yMin && in.yMax <= out.yMax;
    };
    auto clearOfIcons = [&](const TowerPtr& t, const Tower::MenuIconPtr& ic) {
        const plat::Bounds p = ic->price->contentBounds();
        // The loop includes the price's own icon, so a price drawn over the icon it belongs to
        // fails as well.
        for (const auto& other : t->menuIcons)
            EXPECT_FALSE(overlap(p, other->icon->contentBounds()))
                << "the price of " << ic->unitType << " on the icon of " << other->unitType;
    };
    auto t = makeTower();
    t->showMenu();
    // The bounds depend on the group's scale and showMenu starts small, so full scale is set by
    // hand instead of running frames.
    t->menuGroup->xScale = t->menuGroup->yScale = 1;  // as the zoom-in ends
    for (int u : {1, 10, 19}) {
        SCOPED_TRACE(u);
        auto ic = iconOf(t, u);
        ASSERT_TRUE(ic && ic->price);
        EXPECT_EQ(ic->price->text, std::to_string(Tower::priceOf(u)));
        EXPECT_NEAR(ic->price->x, ic->icon->x + 1, 1e-9) << "under its icon";
        EXPECT_GT(ic->price->y, ic->icon->y);
        clearOfIcons(t, ic);
        EXPECT_TRUE(inside(ic->price->contentBounds(), t->menuFrame->contentBounds())) << "on the frame";
    }
    t->hideMenu();

    for (int u : {21, 1, 10}) hire(t, u);
    t->showMenu();
    t->menuGroup->xScale = t->menuGroup->yScale = 1;
    tap(iconOf(t, 21, true)->icon);
    for (int u : {22, 25}) {
        SCOPED_TRACE(u);
        auto op = iconOf(t, u);
        ASSERT_TRUE(op && op->price);
        EXPECT_NEAR(op->price->x, op->icon->x + 1, 1e-9);
        clearOfIcons(t, op);
    }
}

// The fixture sets the cost of unit 10 to 60, so without a discount 1000 drops to 940 and
// moneySpent rises from 0 to 60. The first tap must change neither; it only records the card. The
// buying tap also starts the closing zoom.
TEST_F(MenuTest, FirstTapShowsTheCardSecondBuys) {
    auto t = makeTower();
    GameEngine::current().money = 1000;
    t->showMenu();
    auto icon = iconOf(t, 10);
    EXPECT_EQ(icon->price->text, std::to_string(Tower::priceOf(10)));
    tap(icon->icon);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].id, 10);
    EXPECT_EQ(hints[0].sheet, "smallHelps/mcSmallHelpDefenders");
    EXPECT_TRUE(t->mansArray.empty());
    tap(icon->icon);
    ASSERT_EQ(t->occupiedSlots(), 1);
    EXPECT_EQ(t->mansArray[0]->type, 10);
    EXPECT_EQ(GameEngine::current().money, 1000 - Tower::priceOf(10));
    EXPECT_EQ(t->moneySpent, Tower::priceOf(10));
    EXPECT_TRUE(t->menuClosing);
}

// With 10 in hand and a cost of 51 the icon is disabled and darkened to 100/255. It still takes
// taps: the second one closes the menu as a purchase would, but money, moneySpent and the slots
// stay untouched.
TEST_F(MenuTest, TappingTwiceWithoutMoneyBuysNothingAndCloses) {
    auto t = makeTower();
    GameEngine::current().money = 10;
    t->showMenu();
    auto icon = iconOf(t, 1);
    EXPECT_FALSE(icon->enabled);
    EXPECT_NEAR(icon->icon->tint.r, 100 / 255.0, 1e-9);
    tap(icon->icon);
    tap(icon->icon);
    EXPECT_EQ(GameEngine::current().money, 10);
    EXPECT_EQ(t->moneySpent, 0);
    EXPECT_TRUE(t->mansArray.empty());
    EXPECT_TRUE(t->menuClosing);
}

// At level 1 just units 1, 10 and 19 of the first 27 are free, so the tower can be filled but the
// upgrade from 1 to 2 is locked. Money is ample, which leaves the lock as the sole reason for
// refusal.
TEST_F(MenuTest, LockedIconExplainsItselfAndNeverBuys) {
    GameData::get().CurrentLevel = 1;
    auto t = makeTower();
    for (int u : {1, 10, 19}) hire(t, u);
    GameEngine::current().money = 1000;
    t->showMenu();
    tap(iconOf(t, 1, true)->icon);
    auto op = iconOf(t, 2);
    ASSERT_TRUE(op && op->isLocked && op->lock);
    tap(op->lock);
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back().id, 2);
    EXPECT_EQ(Tower::lastHelpId, 2);
    // Called directly, past the lock image, and twice, because a second click on an unlocked
    // option would be the one that buys.
    t->eventGradeClick(op);
    t->eventGradeClick(op);
    EXPECT_EQ(t->mansArray[0]->type, 1);
    EXPECT_EQ(GameEngine::current().money, 1000);
}

// Overwriting moneySpent with 250 gives a refund with a fraction: three quarters is 187.5, cut to
// 187. The figure shown and the money paid must both be 187, so both have to drop the fraction
// alike.
TEST_F(MenuTest, SellButtonHintsThenSellsAtTheValueShown) {
    auto t = makeTower();
    hire(t, 1);
    t->moneySpent = 250;
    t->showMenu();
    EXPECT_EQ(t->sellValue->text, "187");
    GameEngine::current().money = 0;
    tap(t->sellButton);
    EXPECT_EQ(hints.back().id, 1);
    EXPECT_EQ(t->occupiedSlots(), 1);
    tap(t->sellButton);
    EXPECT_EQ(t->occupiedSlots(), 0);
    EXPECT_EQ(GameEngine::current().money, 187);
}

// The icon gets its first tap before the close, so one more tap would buy if it still reacted.
// That makes the later tap a real check that closing switches the icons off.
TEST_F(MenuTest, ClosingIgnoresASecondCloseAndLeavesIconsInert) {
    auto t = makeTower();
    GameEngine::current().money = 1000;
    t->showMenu();
    plat::runFrames(12);  // the zoom-in ends
    auto icon = iconOf(t, 1);
    tap(icon->icon);  // the card
    t->hideTweenMenu();
    EXPECT_TRUE(t->menuClosing);
    // The id names the running zoom-out. If it is unchanged after the second close, the animation
    // was not started afresh.
    const int zoom = t->zoomOut.id();
    t->hideTweenMenu();  // a second close during the zoom-out
    EXPECT_EQ(t->zoomOut.id(), zoom);
    tap(icon->icon);  // would buy if the icon still listened
    EXPECT_TRUE(t->mansArray.empty());
    t->showMenu();  // still closing: nothing opens over it
    EXPECT_TRUE(t->menuClosing);

    plat::runFrames(12);
    EXPECT_FALSE(t->menuShown);
    EXPECT_FALSE(t->menuClosing);
    EXPECT_TRUE(t->menuIcons.empty());
    EXPECT_TRUE(icon->icon->removed());

    // A money change after the close leaves the removed icon as it was.
    const plat::Color before = icon->icon->tint;
    // With no money a live icon would turn dark, so an unchanged tint shows that the closed menu
    // is no longer repainted.
    GameEngine::current().money = 0;
    t->eventBalanceChanged();
    EXPECT_EQ(icon->icon->tint.r, before.r);

    t->showMenu();  // and the menu opens again
    EXPECT_TRUE(t->menuShown);
    EXPECT_EQ(offered(t).size(), 3u);
}

// Tapping another defender swaps the options: 2 goes and 11 appears. The test holds its own
// pointer to the old icon, so it can see that the next balance change brightens 11 to full colour
// and leaves 2 at the dark tint it had when taken off.
TEST_F(MenuTest, OptionsTakenOffAreNotRepainted) {
    auto t = makeTower();
    for (int u : {1, 10, 19}) hire(t, u);
    GameEngine::current().money = 0;
    t->showMenu();
    tap(iconOf(t, 1, true)->icon);
    auto gone = iconOf(t, 2);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->enabled);
    tap(iconOf(t, 10, true)->icon);
    EXPECT_TRUE(gone->icon->removed());
    auto now = iconOf(t, 11);
    ASSERT_TRUE(now);
    GameEngine::current().money = 1000;
    t->eventBalanceChanged();
    EXPECT_TRUE(now->enabled);
    EXPECT_EQ(now->icon->tint.r, 1);
    EXPECT_NEAR(gone->icon->tint.r, 100 / 255.0, 1e-9);
}

// With a reach of 192 the outer limit is 192 x sqrt(1.6), about 243. A touch 220 away is pulled in
// to 192, one 260 away is refused. Downwards, 150 weighs 150 x 1.33 = 199.5, still below 243, so
// the point lands 192 / 1.33, about 144, below the tower.
TEST_F(MenuTest, MoveOrderReachAndRefusal) {
    auto t = makeTower();
    hire(t, 1);
    hire(t, 10);
    t->showMenu();
    t->setUnitsToMove();
    EXPECT_FALSE(t->menuShown);
    ASSERT_TRUE(t->touchCatcher);
    EXPECT_TRUE(t->rangeCircle);

    // Between the reach and reach x sqrt(1.6): placed at the reach, in the touch's direction.
    t->moveOrderAt(plat::TouchPhase::Ended, t->x + 220, t->y);
    EXPECT_FALSE(t->touchCatcher);
    EXPECT_FALSE(t->rangeCircle);
    EXPECT_NEAR(t->rallyPoint.x, t->x + t->attackDistance, 1e-9);
    EXPECT_NEAR(t->rallyPoint.y, t->y, 1e-9);
    EXPECT_EQ(MedalManager::countArray[35 - 1], 1);

    // Vertically the reach is shorter by the 1.33 weight.
    t->setUnitsToMove();
    t->moveOrderAt(plat::TouchPhase::Ended, t->x, t->y + 150);
    EXPECT_NEAR(t->rallyPoint.x, t->x, 1e-9);
    EXPECT_NEAR(t->rallyPoint.y, t->y + t->attackDistance / 1.33, 1e-9);

    // Beyond: refused, nothing changes, the order mode ends all the same.
    const UnitPoint keep = t->rallyPoint;
    t->setUnitsToMove();
    t->moveOrderAt(plat::TouchPhase::Ended, t->x + 260, t->y);
    EXPECT_EQ(t->rallyPoint.x, keep.x);
    EXPECT_EQ(t->rallyPoint.y, keep.y);
    EXPECT_FALSE(t->touchCatcher);
    // Two accepted orders counted; the refused one did not.
    EXPECT_EQ(MedalManager::countArray[35 - 1], 2);
}

// A touch still in progress only previews: 50 to the side is in reach and gets the move marker,
// 400 is outside and gets the cross.
TEST_F(MenuTest, MovePreviewShowsTheRightMarker) {
    std::vector<std::string> marks;
    towerServices().addOrderMarker = [&](double, double, const std::string& sheet, const plat::GroupPtr&,
                                         const GameUnitPtr&) { marks.push_back(sheet); };
    auto t = makeTower();
    hire(t, 1);
    t->setUnitsToMove();
    t->moveOrderAt(plat::TouchPhase::Began, t->x + 50, t->y);
    t->moveOrderAt(plat::TouchPhase::Moved, t->x + 400, t->y);
    EXPECT_EQ(marks, (std::vector<std::string>{"moveToAnimation", "ShowPlaceCross"}));
    EXPECT_TRUE(t->touchCatcher);  // only the end of a touch places the order
}

// One tower has its menu still zooming in, the other waits for a move order, so the two removals
// cover both kinds of unfinished business. The catcher is kept in a local so that it can still be
// examined after its tower lets go of it.
TEST_F(MenuTest, RemoveEndsAPendingOrderAndAnOpenMenu) {
    int markersRemoved = 0;
    towerServices().removeOrderMarker = [&] { ++markersRemoved; };
    auto t = makeTower();
    hire(t, 1);
    t->showMenu();
    auto catcherTower = makeTower();
    hire(catcherTower, 1);
    catcherTower->setUnitsToMove();
    auto catcher = catcherTower->touchCatcher;
    t->remove();
    catcherTower->remove();
    EXPECT_FALSE(t->menuGroup);
    EXPECT_TRUE(catcher->removed());
    EXPECT_EQ(markersRemoved, 1);
    plat::runFrames(12);  // a cancelled zoom never calls back into a removed tower
    EXPECT_FALSE(t->menuShown);
}
