// Wave icons and the level scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "battle/EnemysShowIcon.h"
#include "battle/GameScenario.h"
#include "battle/HelpShowIcon.h"
#include "battle/HeroService.h"
#include "battle/Way.h"
#include "battle_fixture.h"
#include "heroes_fixture.h"
#include "heroes/Gutling.h"
#include "heroes/Hero.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"

using namespace tv_test;

namespace {

class Scripts : public BattleTest {
protected:
    // The fixture map under another level number.
    void startAs(int level) {
        // The level goes in under its new number before start(), so the scripts tied to that
        // number run on the small fixture map. The number inside the file is changed too, to agree
        // with its key.
        LevelFile f;
        std::string err;
        ASSERT_TRUE(LevelData::parse(kFixtureLevel, "fixture", f, err)) << err;
        f.level = level;
        LevelData::put(level, f);
        start(level);
    }
    // The click handlers are called directly, so the event needs just its phase; tests of map
    // touches fill in the position themselves.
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
    // Tapping the other icon only moves the choice there. The wave is called when the icon already
    // chosen is tapped again.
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
    // A tap on an icon also reaches the stage's handler; if that cleared the choice, the second
    // tap could never call the wave.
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
    // This is the second tap on icon 1 in this test, and it would call the wave had the map touch
    // not cleared the choice.
    EnemysShowIcon::eventMouseClick(1, ended());
    EXPECT_FALSE(b().isWaveGoTime) << "after a map touch the icon only previews again";
}

TEST_F(Scripts, PreviewRowsSumTypesAndIconsRunWithTheCountdown) {
    start();
    // The two entries of type 30 add up to 5 + 2 = 7 in the place of the first, and the gap of
    // type 0 gives no row.
    const WaveLine line = {{30, 5}, {0, 3}, {30, 2}, {31, 1}};
    EXPECT_EQ(EnemysShowIcon::recalculateArray(line),
              (std::vector<EnemysShowIcon::Row>{{30, 7}, {31, 1}}));
    // The frame number falls as the progress grows: 25 at 0 and 1 at 2.
    EnemysShowIcon::showProgress(0);
    EXPECT_EQ(EnemysShowIcon::getShowedButtons().front()->frame(), 25);
    EnemysShowIcon::showProgress(2);
    EXPECT_EQ(EnemysShowIcon::getShowedButtons().front()->frame(), 1);
}

TEST_F(Scripts, PreviewRowsHoldTheirUnitAndCountInsideTheirBoxes) {
    LevelFile f;
    std::string err;
    ASSERT_TRUE(LevelData::parse(kFixtureLevel, "fixture", f, err)) << err;
    f.waves[0][0] = {{10, 2}, {0, 1}, {11, 12}, {10, 1}};  // two rows: 3 of type 10, 12 of type 11
    // start() plays level 2, so the changed file has to be stored under that number first.
    LevelData::put(2, f);
    start();
    EnemysShowIcon::eventMouseClick(1, ended());
    ASSERT_EQ(EnemysShowIcon::panelsShown(), 1);
    ASSERT_EQ(EnemysShowIcon::rowsShown().size(), 2u);
    plat::GroupPtr panel;
    // A std::function, because the search calls itself for nested groups. It doesn't go down into
    // the panel once found.
    std::function<void(const plat::Group&)> find = [&](const plat::Group& g) {
        for (const auto& c : g.children()) {
            if (!c->isGroup()) continue;
            auto cg = std::static_pointer_cast<plat::Group>(c);
            if (c->name == "wavePreview") panel = cg;
            else find(*cg);
        }
    };
    find(*plat::stage());
    ASSERT_TRUE(panel);
    // The small tolerance absorbs rounding when bounds are converted to content coordinates.
    auto inside = [](const plat::Bounds& in, const plat::Bounds& out) {
        return in.xMin >= out.xMin - 1e-6 && in.xMax <= out.xMax + 1e-6 && in.yMin >= out.yMin - 1e-6 &&
               in.yMax <= out.yMax + 1e-6;
    };
    plat::Bounds frame{};
    std::vector<plat::Bounds> boxes;
    for (const auto& c : panel->children()) {
        // The panel's one child that isn't a group is its frame; the groups are the rows.
        if (!c->isGroup()) {
            frame = c->contentBounds();
            continue;
        }
        const auto& row = static_cast<const plat::Group&>(*c);
        ASSERT_EQ(row.numChildren(), 3u) << "a box, its count and its unit";
        const plat::Bounds box = row.child(0)->contentBounds();
        const plat::Bounds count = row.child(1)->contentBounds();
        // The figure as drawn: its cell's empty margins do not count.
        const auto& sprite = static_cast<const plat::Sprite&>(*row.child(2));
        const plat::Bounds pic = sprite.sequencePictureBounds();
        // The picture's bounds are in the sprite's own coordinates, so two opposite corners are
        // converted before they are compared with the box and the count.
        const plat::Point lo = sprite.localToContent(pic.xMin, pic.yMin), hi = sprite.localToContent(pic.xMax, pic.yMax);
        const plat::Bounds unit{lo.x, lo.y, hi.x, hi.y};
        EXPECT_TRUE(inside(count, box)) << "the count sits in its box";
        EXPECT_TRUE(inside(unit, box)) << "the unit sits in its box";
        EXPECT_LE(unit.xMax, count.xMin + 1e-6) << "the unit stands left of its count, not under it";
        // As large as its room lets it be, or as it stands on the field.
        const bool tall = unit.yMax - unit.yMin >= 0.75 * (box.yMax - box.yMin);
        // The room for the unit ends where its count begins, so the width is measured against that
        // and not the whole box. Filling three quarters of either direction is enough, as a wide
        // unit can't also be tall.
        const bool wide = unit.xMax - unit.xMin >= 0.75 * (count.xMin - box.xMin);
        EXPECT_TRUE(tall || wide || sprite.xScale == 1)
            << "the unit fills its box: " << unit.xMax - unit.xMin << " x " << unit.yMax - unit.yMin << " in "
            << box.xMax - box.xMin << " x " << box.yMax - box.yMin;
        boxes.push_back(box);
    }
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) EXPECT_TRUE(inside(box, frame)) << "the boxes sit in the frame";
    EXPECT_NEAR(boxes[0].xMin, boxes[1].xMin, 1e-6) << "the boxes line up";
    // Rows are stacked in order, the first above the second without touching.
    EXPECT_LT(boxes[0].yMax, boxes[1].yMin);
}

TEST_F(Scripts, Level4StrikesElevenBoltsThenTheStatueFallsIntoItsMonster) {
    startAs(4);
    ASSERT_TRUE(GameScenario::statueStands());
    // The script belongs to the last wave, so the battle is moved there before the wave is
    // started.
    b().currentWave = b().waveCount;
    GameEngine::startNextWave();
    // 90, then 45 + 30 + 22 + 18 + 15 + 12 + 11 + 10 + 9 + 8 + 7 between the
    // eleven bolts, then 24 to the fall; a timer started inside a step
    // counts from the next one, one step more for each of the thirteen.
    int n = 0;
    // The cap ends the loop if the statue never falls; the count below then fails instead of the
    // test hanging.
    while (GameScenario::statueStands() && n < 1000) {
        steps(1);
        ++n;
    }
    // That makes 314 steps, just inside the 315 that the level check asks of this level's last
    // wave.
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
    // deleteIt() alone leaves the unit in the battle's list, so the test removes it from there and
    // then drops its own pointer. With no owner left, the script's handle must come back empty
    // instead of pointing at a unit that is gone.
    b().manArray.erase(std::remove(b().manArray.begin(), b().manArray.end(), gate), b().manArray.end());
    gate.reset();
    EXPECT_EQ(GameScenario::gateForLevel(), nullptr);
    // Counted after the gate has left, so the difference is exactly what the script adds.
    const size_t before = b().manArray.size();
    b().currentWave = b().waveCount;
    // Called directly and not through startNextWave(), so that no unit of the wave itself is
    // counted.
    GameScenario::addScenarioMonsters();
    EXPECT_EQ(b().manArray.size(), before + 32);
}

TEST_F(Scripts, Level20FinaleSparesThePlayersSideAndClearsTheTraps) {
    startAs(20);
    GameUnitPtr enemy = GameEngine::createManInPos(600, 300, 11, TEAM_SCENARIO);
    // Enough health that ordinary fighting is unlikely to kill it before the finale does.
    enemy->maxHp = enemy->hp = 5000;
    b().currentWave = b().waveCount;
    GameEngine::startNextWave();
    // The finale must have struck by the 451st step.
    steps(451);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_TRUE(b().trapsArray.empty());
    for (const auto& u : b().manArray)
        if (u->team == TEAM_PLAYER) {
            EXPECT_GT(u->hp, 0);
        }
}

// The scripts that place heroes and cast the heroes' magics.
class HeroScripts : public WithHeroes<Scripts> {
protected:
    // Turns positions on the design grid, in which the scripts' places are given, into content
    // coordinates.
    static double S() { return GameData::SCALE_CONST; }
    static bool queued(int page) {
        const auto& q = HelpShowIcon::queue();
        return std::find(q.begin(), q.end(), page) != q.end();
    }
};

TEST_F(HeroScripts, Level1OpensItsFirstPagesAndHasNoHeroAtTheStart) {
    // Set before the start, because the first pages are asked for while the battle begins.
    seeScriptedPagesAsRead = false;
    startAs(1);
    EXPECT_TRUE(HeroManager::heroes().empty());
    plat::runFrames(30);  // the page opens behind its fading back
    EXPECT_EQ(HelpShowIcon::pageShown(), 180) << "page 180 at once";
    EXPECT_TRUE(queued(181)) << "then 181";
}

TEST_F(HeroScripts, Level1BringsTheHeroWithWaveThreeUpTheFirstRoad) {
    // Every page but the hero's own read before, so only that one can open.
    auto& seen = GameData::get().HelpShowerArray;
    // The list is taken by reference, so these changes reach the game's own record of pages read.
    for (int id = 1; id < 300; ++id) seen.push_back(id);
    startAs(1);
    // Page 67 becomes unread only once the battle is running, which leaves it free to open with
    // wave three.
    seen.erase(std::remove(seen.begin(), seen.end(), 67), seen.end());
    for (int wave : {1, 2}) {
        b().currentWave = wave;
        GameScenario::addScenarioMonsters();
        EXPECT_TRUE(HeroManager::heroes().empty()) << "wave " << wave;
    }
    b().currentWave = 3;
    GameScenario::addScenarioMonsters();
    ASSERT_EQ(HeroManager::heroes().size(), 1u);
    const GameUnitPtr body = HeroManager::getFirstHero()->man;
    EXPECT_EQ(HeroManager::getFirstHero()->type, GameData::get().CurrentHero);
    const int n = static_cast<int>(Way::getWay(1, 1).size());
    // The hero enters near the far end of the road and walks back against the enemies to point 80.
    // This is why the level check wants at least 81 points on level 1's first road.
    const UnitPoint a = Way::getPoint(1, 1, n - 20), goal = Way::getPoint(1, 1, 80);
    // Only the path point is scaled; the 100 is added afterwards in content units.
    EXPECT_NEAR(body->x, a.x * S() + 100, 1e-6) << "100 right of path 1, point last - 20";
    EXPECT_NEAR(body->y, a.y * S(), 1e-6);
    EXPECT_NEAR(body->pointToStay.x, goal.x * S(), 1e-6) << "its post is path 1, point 80";
    EXPECT_NEAR(body->pointToStay.y, goal.y * S(), 1e-6);
    plat::runFrames(30);
    EXPECT_EQ(HelpShowIcon::pageShown(), 67) << "page 67 at once";
}

TEST_F(HeroScripts, Level16WithdrawsItsGateAndSlidesItsGunOffTheRightEdge) {
    startAs(16);
    const GameUnitPtr gate = GameScenario::gateForLevel();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->type, 106);
    EXPECT_EQ(gate->team, TEAM_PLAYER);
    EXPECT_NEAR(gate->x, 754 * S(), 1e-6);
    EXPECT_NEAR(gate->y, 238 * S(), 1e-6);
    const auto gun = GameScenario::gunPicture();
    ASSERT_TRUE(gun);
    // The picture must share the units' container to be drawn among them and move with the map.
    EXPECT_EQ(gun->parent(), b().mcUnitsContainer.get());
    EXPECT_NEAR(gun->x, 754 * S(), 1e-6);
    EXPECT_NEAR(gun->y, 250 * S(), 1e-6);

    b().currentWave = b().waveCount;
    GameEngine::startNextWave();
    // The order to leave is given as soon as the wave starts, long before the gun arrives.
    EXPECT_NEAR(gate->pointToMove.x, 1000 * S(), 1e-6) << "the gate leaves to the right, keeping its height";
    EXPECT_NEAR(gate->pointToMove.y, 238 * S(), 1e-6);
    int n = 0;
    while (Gutling::guns().empty() && n < 1000) {
        steps(1);
        ++n;
    }
    // The extra step is the one a timer costs when it is started outside a step. The level check
    // asks for a last wave of at least 450 steps to match.
    EXPECT_EQ(n, 450 + 1) << "the machine gun comes 450 steps after the last wave starts";
    // 4000 / 33 gives 121 frames, and 3 more leave room for rounding.
    plat::runFrames(4000 / 33 + 3);  // the slide runs on the clock, not the steps
    EXPECT_NEAR(gun->x, 931 * S(), 1e-6);
    EXPECT_NEAR(gun->y, 274 * S(), 1e-6);
    EXPECT_GT(gun->x, 1024) << "beyond the right edge of the screen";
}

TEST_F(HeroScripts, Level29CastsTheHeroesFireLineAtEveryWaveByItsShareOfTheWaves) {
    startAs(29);
    ASSERT_EQ(HeroManager::heroes().size(), 2u);
    const auto ally = HeroManager::getSecondHero();
    EXPECT_EQ(ally->type, 9);
    ASSERT_EQ(ally->man->friendChildsArray.size(), 1u) << "with one companion 77";
    EXPECT_EQ(ally->man->friendChildsArray[0]->type, 77);

    // Three teams along the line, far enough apart not to fight.
    const double sx = 800 * S(), sy = 135 * S(), tx = 0, ty = 400 * S();
    const double th = std::atan2(ty - sy, tx - sx);
    std::vector<GameUnitPtr> onLine;
    // Places are counted in points of the line, 30 apart. The units stand at 6, 18 and 30, that is
    // 180, 540 and 900 from its start, so neighbours are 360 apart.
    int at = 6;
    for (int team : {TEAM_ENEMY, TEAM_PLAYER, TEAM_LEVEL}) {
        GameUnitPtr u = GameEngine::createManInPos(sx + at * 30 * std::cos(th), sy + at * 30 * std::sin(th), 11, team);
        // So much health keeps all three alive through every wave, while any blast still shows as
        // a loss.
        u->maxHp = u->hp = 1e6;
        u->isBot = false;
        onLine.push_back(u);
        at += 12;
    }
    // With 12 waves a quarter is 3 of them, and the share is rounded down: waves 1 and 2 give 0,
    // waves 3 and 5 give 1, wave 6 gives 2 and wave 12 gives 4.
    b().waveCount = 12;
    struct Row {
        int wave, power;
    };
    const char* const sheets[] = {"hero7/BackFire", "hero3/BeastFireEffect", "hero7/HotBackEffect"};
    // 37 points from (800, 135) to (0, 400), design grid; power is the
    // wave's share of the waves in quarters.
    for (const Row r : {Row{1, 0}, Row{2, 0}, Row{3, 1}, Row{5, 1}, Row{6, 2}, Row{12, 4}}) {
        SCOPED_TRACE("wave " + std::to_string(r.wave));
        // Refilled for each wave, so that a loss found below comes from this wave alone.
        for (const auto& u : onLine) u->hp = u->maxHp;
        b().currentWave = r.wave;
        GameScenario::addScenarioMonsters();
        // Looking after every step meets the same sprite many times, so sets are used. They hold
        // owning pointers, which keeps a finished sprite's address from being used again and
        // counted as one already seen.
        std::map<std::string, std::set<EffectSpritePtr>> made;
        std::set<const GameUnit*> burnt;
        // The last burst of point 37 comes 3 x 37 + power steps after the
        // wave start, one step more for a timer started outside a step.
        for (int k = 0; k < 3 * 37 + r.power + 1; ++k) {
            steps(1);
            for (const auto& e : EffectsEngine::effectsArray())
                for (const char* sheet : sheets)
                    if (e && e->type.find(sheet) != std::string::npos) made[sheet].insert(e);
            for (const auto& u : onLine)
                if (u->isFire) burnt.insert(u.get());
        }
        // Each of the 37 points makes one sprite of every sheet per quarter: 74 of each at wave 6,
        // and none at waves 1 and 2.
        for (const char* sheet : sheets) EXPECT_EQ(made[sheet].size(), static_cast<size_t>(37 * r.power)) << sheet;
        for (const auto& u : onLine) {
            // The fire line spares no side, the player's included, but without power it must not
            // set anyone alight.
            EXPECT_EQ(burnt.count(u.get()), r.power > 0 ? 1u : 0u) << "team " << u->team;
            if (r.power > 0) {
                EXPECT_LT(u->hp, u->maxHp) << "every team on the line is blasted, team " << u->team;
            }
        }
        steps(110);  // the fire dies out before the next wave
    }
}

TEST(ScenarioLevels, TheConstraintsOfTheScriptsAreChecked) {
    LevelFile f;
    // Forty points on one spot: only their number matters here, and it is below the 81 needed.
    f.roads = {UnitPath(40, UnitPoint{10, 10})};
    f.waves = {{{{10, 1}}}};
    const auto e1 = GameScenario::validateLevel(1, f);
    EXPECT_EQ(e1.size(), 2u) << "too few waves and too short a road";
    EXPECT_EQ(GameScenario::validateLevel(16, f).size(), 1u) << "a last wave of 50 steps";
    // Twenty units release in 20 x 25 = 500 steps, above the 450 that level 16's gun needs.
    f.waves = {{{{10, 20}}}};
    EXPECT_TRUE(GameScenario::validateLevel(16, f).empty());
    f.roads = {{{100, 100}, {900, 100}}};
    // The tower point is under 3 away from the scripted post at (538, 308), and that post is
    // itself 208 below the only road.
    f.MPoints = {{540, 310}};
    const auto e5 = GameScenario::validateLevel(5, f);
    EXPECT_FALSE(e5.empty()) << "posts far from the road and a tower point on one of them";
}

TEST(ScenarioLevels, TheShippedLevelsKeepTheScriptsConstraints) {
    // Other tests put levels of their own into this shared data, so it is reset before the shipped
    // ones are judged.
    LevelData::reset();
    EXPECT_EQ(GameScenario::validateAllLevels(), std::vector<std::string>{});
}

}  // namespace
