// Nothing in the battle covers what the player must reach: every control is
// tapped as a player taps it, by a real touch at its centre, while the
// panels, menus and plates that once lay over it are shown.
#include <gtest/gtest.h>

#include "battle/HelpShowIcon.h"
#include "battle/HeroService.h"
#include "battle/SmallHelpManager.h"
#include "battle/TimeController.h"
#include "battle/UnitsInfoWindow.h"
#include "battle_fixture.h"
#include "core/pinchlib.h"
#include "heroes_fixture.h"
#include "combat/Tower.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"

namespace tv_test {
namespace {

class Reach : public WithHeroes<BattleTest> {
protected:

    // Down and up at one screen point, through the platform's input.
    void tap(plat::Point p) {
        plat::injectTouch(plat::TouchPhase::Began, p.x, p.y);
        plat::runFrames(1);
        plat::injectTouch(plat::TouchPhase::Ended, p.x, p.y);
        plat::runFrames(2);
    }
    static plat::Point centreOf(const plat::ObjectPtr& o) { return o->localToContent(0, 0); }
    plat::Point buttonCentre(const char* id) { return centreOf(TimeController::getButton(id)->model); }
    plat::Point faceCentre() {
        const plat::Point p = HeroManager::getFirstHero()->icon->getPosition();
        return plat::Point{p.x, p.y};  // the face is centred on the portrait's origin
    }
    void showHeroInPanel() {
        b().unitsInfoWindow->setMan(HeroManager::getFirstHero()->man);
        ASSERT_TRUE(b().unitsInfoWindow->shown());
    }
    static bool overlap(const plat::Bounds& a, const plat::Bounds& c) {
        return a.xMin < c.xMax && c.xMin < a.xMax && a.yMin < c.yMax && c.yMin < a.yMax;
    }
};

TEST_F(Reach, EveryTopBarButtonAndThePortraitTakeTheirTapWhileTheInfoPanelIsShown) {
    start();
    ASSERT_TRUE(HeroManager::getFirstHero());
    struct Row {
        const char* what;
        std::function<plat::Point()> at;
        std::function<bool()> done;
    };
    // In an order where each action leaves the next one free to act.
    const Row rows[] = {
        {"the first hero's portrait", [&] { return faceCentre(); },
         [&] { return HeroManager::getSelectedHero() == HeroManager::getFirstHero(); }},
        {"fast-forward", [&] { return buttonCentre("mc2XSpeed"); }, [&] { return b().speedConst == 3; }},
        {"normal speed", [&] { return buttonCentre("mc1XSpeed"); }, [&] { return b().speedConst == 1; }},
        {"call the wave", [&] { return buttonCentre("mcBtnAttack"); }, [&] { return b().isWaveGoTime; }},
        {"pause", [&] { return buttonCentre("btnPause"); },
         [&] { return std::find(panels.begin(), panels.end(), "pause") != panels.end(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        showHeroInPanel();
        EXPECT_FALSE(r.done());
        tap(r.at());
        EXPECT_TRUE(r.done());
    }
}

TEST_F(Reach, ThePauseButtonTakesTapsOnlyOnItsPicture) {
    start();
    const plat::Point c = buttonCentre("btnPause");
    tap({c.x, c.y + 70});  // inside its tall cell, below the picture
    EXPECT_TRUE(panels.empty());
    tap(c);
    EXPECT_EQ(panels, std::vector<std::string>{"pause"});
}

TEST_F(Reach, TheHelpHintBesideThePortraitLeavesTheFaceItsTap) {
    start();
    HelpShowIcon::showHelp(186);
    plat::runFrames(40);  // the hint plays in, then waits for a tap
    ASSERT_TRUE(HelpShowIcon::hintShown());
    tap(faceCentre());
    EXPECT_EQ(HeroManager::getSelectedHero(), HeroManager::getFirstHero());
    EXPECT_EQ(HelpShowIcon::pageShown(), 0);
    tap({40, 140});  // on the hint's own picture, below the face
    plat::runFrames(30);  // the page opens behind its fading back
    EXPECT_EQ(HelpShowIcon::pageShown(), 186);
}

TEST_F(Reach, TheSurvivalScorePlateLeavesThePortraitClear) {
    start(101);
    ASSERT_TRUE(HeroManager::getFirstHero());
    const auto bar = TimeController::txtMoney()->parent();
    ASSERT_TRUE(bar);
    const plat::Point face = faceCentre();
    // The portrait's plate is 69 by 90 from row 32 of its 75 by 130 cell.
    const plat::Bounds portrait{face.x - 35, face.y - 33, face.x + 35, face.y + 58};
    std::vector<const plat::DisplayObject*> buttons;
    for (const char* id : {"mcBtnAttack", "mc2XSpeed", "mc1XSpeed", "btnPause"})
        buttons.push_back(TimeController::getButton(id)->model.get());
    bool plateSeen = false;
    for (const auto& k : bar->children()) {
        if (!k->isGroup() || !k->isVisible || std::count(buttons.begin(), buttons.end(), k.get())) continue;
        plateSeen = true;
        EXPECT_FALSE(overlap(k->contentBounds(), portrait)) << "the score plate lies over the portrait";
        EXPECT_FALSE(overlap(k->contentBounds(), plat::Bounds{315, 0, 935, 80})) << "and under the info panel";
    }
    EXPECT_TRUE(plateSeen) << "a survival battle shows its score";
    tap(face);
    EXPECT_EQ(HeroManager::getSelectedHero(), HeroManager::getFirstHero());
}

// Posts of the shipped maps that lie this close to the top-right buttons.
const plat::Point kCornerPosts[] = {{931, 118}, {906, 172}, {954, 278}};

// A swordsmen's post there, with money enough for whatever its menu offers.
TowerPtr cornerTower(plat::Point post) {
    TowerPtr t = GameEngine::createTower(post.x, post.y, 1);
    if (t) GameEngine::current().money = 10000;
    return t;
}

TEST_F(Reach, ATowerMenuByTheTopRightButtonsOpensWhereItsIconsTakeTaps) {
    start();
    for (const plat::Point post : kCornerPosts) {
        SCOPED_TRACE(std::to_string(post.x) + "," + std::to_string(post.y));
        TowerPtr t = cornerTower(post);
        ASSERT_TRUE(t);
        tap(post);
        plat::runFrames(15);  // the zoom-in
        ASSERT_TRUE(t->menuShown);
        int icons = 0;
        for (const auto& ic : t->menuIcons) {
            const plat::Point c = centreOf(ic->icon);
            EXPECT_FALSE(overlap(ic->icon->contentBounds(), TimeController::buttonsArea()));
            EXPECT_GE(ic->icon->contentBounds().xMin, 0);
            EXPECT_LE(ic->icon->contentBounds().xMax, 1024);
            const auto hits = plat::hitTest(c.x, c.y);
            ASSERT_FALSE(hits.empty());
            EXPECT_EQ(hits.front(), ic->icon.get()) << "icon " << ic->unitType << " at " << c.x << "," << c.y
                                                    << " top " << hits.front()->name;
            tap(c);
            EXPECT_TRUE(SmallHelpManager::isHelpShowed(ic->unitType)) << "icon " << ic->unitType;
            ++icons;
        }
        EXPECT_EQ(icons, 3);
        t->hideMenu();
        plat::runFrames(15);
    }
}

TEST_F(Reach, APostByAnyScreenEdgeOpensItsIconsWhollyOnScreen) {
    start();
    const double left = -INDENT(), right = GW() + INDENT();
    auto onScreen = [&](const plat::ObjectPtr& o, const std::string& what) {
        if (!o) return;
        const plat::Bounds k = o->contentBounds();
        EXPECT_GE(k.xMin, left - 1e-6) << what;
        EXPECT_LE(k.xMax, right + 1e-6) << what;
        EXPECT_GE(k.yMin, -1e-6) << what;
        EXPECT_LE(k.yMax, GH() + 1e-6) << what;
    };
    // Left, right, bottom and the bottom-left corner; the posts hold one
    // defender, so the sell and move buttons open under them too.
    for (const plat::Point post : {plat::Point{12, 400}, plat::Point{1012, 420}, plat::Point{500, 760},
                                   plat::Point{12, 760}}) {
        SCOPED_TRACE(std::to_string(post.x) + "," + std::to_string(post.y));
        TowerPtr t = cornerTower(post);
        ASSERT_TRUE(t);
        t->eventIconClick(1);
        t->showMenu();
        plat::runFrames(15);  // the zoom-in
        ASSERT_TRUE(t->menuShown);
        EXPECT_EQ(t->menuIcons.size(), 3u);
        for (const auto& ic : t->menuIcons) {
            onScreen(ic->icon, "icon " + std::to_string(ic->unitType));
            onScreen(ic->price, "price " + std::to_string(ic->unitType));
        }
        onScreen(t->sellButton, "sell");
        onScreen(t->sellValue, "sale value");
        onScreen(t->moveButton, "move");
        t->hideMenu();
        plat::runFrames(15);
    }
}

TEST_F(Reach, AFullCornerTowersUpgradeOptionsOpenOnScreenAndTakeTaps) {
    start();
    // Both options of a defender of type 21 stand side by side 60 above its
    // icon; for the third slot that is the top-right-most place a menu has.
    for (const plat::Point post : kCornerPosts) {
        SCOPED_TRACE(std::to_string(post.x) + "," + std::to_string(post.y));
        TowerPtr t = cornerTower(post);
        ASSERT_TRUE(t);
        for (int k = 0; k < 3; ++k) t->eventIconClick(21);
        plat::runFrames(60);  // the three stand on their post
        tap(post);
        plat::runFrames(15);
        ASSERT_TRUE(t->menuShown);
        Tower::MenuIconPtr third;
        for (const auto& ic : t->menuIcons)
            if (ic->isCurrent && ic->slot == 3) third = ic;
        ASSERT_TRUE(third);
        tap(centreOf(third->icon));
        int options = 0;
        for (const auto& ic : t->menuIcons) {
            if (!ic->isOption) continue;
            ++options;
            const plat::Bounds ib = ic->icon->contentBounds();
            EXPECT_FALSE(overlap(ib, TimeController::buttonsArea())) << "option " << ic->unitType;
            EXPECT_GE(ib.yMin, 0) << "option " << ic->unitType;
            EXPECT_LE(ib.xMax, 1024) << "option " << ic->unitType;
            const plat::Point c = centreOf(ic->icon);
            const auto hits = plat::hitTest(c.x, c.y);
            ASSERT_FALSE(hits.empty());
            EXPECT_TRUE(hits.front() == ic->icon.get() || (ic->lock && hits.front() == ic->lock.get()))
                << "option " << ic->unitType << " lies under " << hits.front()->name;
        }
        EXPECT_EQ(options, 2);
        t->hideMenu();
        plat::runFrames(15);
    }
}

}  // namespace
}  // namespace tv_test
