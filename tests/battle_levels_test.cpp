// The campaign's level files, their checks, the reference player and the
// balance check's command line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "battle/LevelCheck.h"
#include "battle/HeroService.h"
#include "battle/ReferencePolicy.h"
#include "battle/Way.h"
#include "battle/TimeController.h"
#include "battle_fixture.h"
#include "core/Utils.h"

using namespace tv_test;

namespace {

// A level file that passes every check, to spoil one field at a time.
LevelFile goodLevel(int n, int roads) {
    // With 4 roads the roads run level at y 100, 233, 367 and 500. Tests index into these roads,
    // waves and posts, so a change here moves the faults they plant.
    LevelFile f;
    f.level = n;
    f.pointSpacing = 1;
    for (int k = 0; k < roads; ++k) {
        // The max keeps a single road from dividing by zero; it then lies at y 100.
        const double y = 100 + 400.0 * k / std::max(1, roads - 1);
        f.roads.push_back(LevelData::resample({{45, y}, {400, y}, {830, y}}, 1));
    }
    // Both rows of tower points stay clear of the roads: 40 above the top one at y 100 and 60
    // below the lowest possible one at y 500.
    f.MPoints = {{200, 60}, {400, 60}, {600, 60}, {200, 560}, {400, 560}, {600, 560}};
    // A wave holds one line per road. Twenty units take 20 x 25 = 500 steps to release, which
    // covers the 315 that level 4 and the 450 that level 16 ask of their last wave.
    Wave w(static_cast<size_t>(roads), WaveLine{{30, 20}});
    // Five waves are the fewest that level 2 accepts.
    f.waves.assign(5, w);
    return f;
}

// A substring is enough, so a test can name just the telling part of a message and leave its other
// figures open.
bool mentions(const std::vector<std::string>& lines, const std::string& what) {
    for (const auto& l : lines)
        if (l.find(what) != std::string::npos) return true;
    return false;
}

// When the process can't be started, status keeps the caller's value; callers preset -1 so that
// this can't pass for a real exit status.
std::string run(const std::string& args, int& status) {
    std::array<char, 512> buf{};
    std::string out;
    // Standard error is joined into the pipe, so an error message counts as output too.
    const std::string cmd = std::string(TV_THORNVALE_EXE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    status = WEXITSTATUS(pclose(p));
    return out;
}

}  // namespace

TEST(LevelRoads, PointsLieOneSpacingApartInAStraightLineEvenAtCorners) {
    const UnitPath r = LevelData::resample({{0, 0}, {3, 0}, {3, 10}, {-5, 12}}, 2);
    ASSERT_GT(r.size(), 6u);
    // The last gap is left out: the road's end is kept exactly where it is, so the final step may
    // be shorter than the spacing.
    for (size_t i = 1; i + 1 < r.size(); ++i)
        EXPECT_NEAR(std::sqrt(Utils::dist2(r[i - 1].x, r[i - 1].y, r[i].x, r[i].y)), 2, 1e-9) << "point " << i + 1;
    // From (2, 0) the next point must be 2 away in a straight line and on the leg x = 3, so it
    // lies 1 across and sqrt(4 - 1) down.
    EXPECT_NEAR(r[2].y, std::sqrt(3.0), 1e-9) << "the corner is cut, not walked round";
    EXPECT_DOUBLE_EQ(r.back().x, -5);
    EXPECT_DOUBLE_EQ(r.back().y, 12);
}

// These tests need the real level files and unit records, so they run on the shipped assets.
class ShippedLevels : public HeadlessTest {
protected:
    ShippedLevels() : HeadlessTest(AssetRoot::Shipped) {}
};

TEST_F(ShippedLevels, EachLevelFaultIsNamed) {
    struct Case {
        const char* name;
        int level, roads;
        // Changes the good level in place; an empty body means that the level and road numbers
        // alone make the fault.
        std::function<void(LevelFile&)> spoil;
        const char* expect;
    };
    // Several rows sit just past a limit. Level 1's road is cut to 80 points where 81 are needed;
    // 12 units release in 300 steps against 315, and 17 in 425 against 450. The post at (230, 80)
    // is 36 from the one at (200, 60), and (700, 100) lies right on the top road.
    const Case cases[] = {
        {"road count", 4, 3, [](LevelFile&) {}, "the level needs 4"},
        {"short road", 7, 4, [](LevelFile& f) { f.roads[2].resize(30); }, "roads[2]: 30 points"},
        {"level 1 road 1", 1, 1, [](LevelFile& f) { f.roads[0].resize(80); }, "at least 81"},
        {"uneven", 7, 4, [](LevelFile& f) { f.roads[1][10].x += 0.5; }, "roads[1].points: uneven"},
        {"unknown unit", 7, 4, [](LevelFile& f) { f.waves[1][2] = {{0, 2}, {400, 1}}; }, "unit type 400 has no record"},
        {"empty wave", 7, 4, [](LevelFile& f) { f.waves[3] = Wave(4, WaveLine{{0, 0}}); }, "waves[3]: releases no unit"},
        {"units counted none", 7, 4, [](LevelFile& f) { f.waves[3] = Wave(4, WaveLine{{34, 0}}); }, "waves[3]: releases no unit"},
        {"level 2 waves", 2, 1, [](LevelFile& f) { f.waves.resize(4); }, "at least 5 waves"},
        {"level 4 last wave", 4, 4, [](LevelFile& f) { f.waves.back() = Wave(4, WaveLine{{30, 12}}); }, "needs 315"},
        {"level 16 last wave", 16, 4, [](LevelFile& f) { f.waves.back() = Wave(4, WaveLine{{30, 17}}); }, "needs 450"},
        {"posts too close", 7, 4, [](LevelFile& f) { f.MPoints.push_back({230, 80}); }, "MPoints[0]: too close to MPoints[6]"},
        {"post on a road", 7, 4, [](LevelFile& f) { f.MPoints.push_back({700, 100}); }, "MPoints[6]: stands on a road"},
        {"scripted post far", 5, 2, [](LevelFile& f) { f.roads[1] = f.roads[0]; }, "scripted post at (395, 324) is farther"},
        {"wave icon cut by the edge", 7, 4, [](LevelFile& f) { f.roads[3] = LevelData::resample({{-30, 300}, {830, 300}}, 1); },
         "roads[3].points[0]: (-30, 300) puts the road's wave icon partly off"},
        {"scripted post on a road", 5, 2, [](LevelFile& f) { f.roads[1] = LevelData::resample({{45, 310}, {800, 310}}, 1); },
         "scripted post at (538, 308) stands on a road"},
        {"scripted post on a tower point", 6, 4, [](LevelFile& f) { f.MPoints.push_back({300, 330}); },
         "MPoints[6]: too close to the scripted post"},
        {"no road to the gate", 23, 8, [](LevelFile& f) { f.roads[0] = f.roads[1]; }, "no road passes the top-right gate"},
        {"gate road dips", 23, 8,
         [](LevelFile& f) { f.roads[0] = LevelData::resample({{-30, 100}, {791, 61}, {800, 300}}, 1); },
         "runs into the gate but its point"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh level, so no fault carries over into the next one.
        LevelFile f = goodLevel(c.level, c.roads);
        c.spoil(f);
        const auto lines = LevelCheck::check(f, "Level.json");
        // Other messages may come along, since one change can break several rules; just the
        // expected one is looked for.
        EXPECT_TRUE(mentions(lines, c.expect)) << c.name << ": " << ::testing::PrintToString(lines);
    }
    // The unspoiled level must give no message at all, or the level 7 cases above could pass on a
    // fault of the base level.
    EXPECT_EQ(LevelCheck::check(goodLevel(7, 4), "Level7.json"), std::vector<std::string>{});
}

TEST(LevelChecks, ReleaseTimeIsTheLongestLineInSpawnTicks) {
    // Each count takes 25 steps, and gaps of type 0 count like units: the first line has 3 + 2 =
    // 5, so 125, and the second has 4, so 100. The lines run side by side, so the longest decides.
    EXPECT_EQ(LevelCheck::releaseSteps({{{0, 3}, {10, 2}}, {{10, 4}}}), 125);
    EXPECT_EQ(LevelCheck::releaseSteps({{{0, 0}}}), 0);
}

TEST_F(ShippedLevels, EveryLevelPassesItsChecks) {
    EXPECT_EQ(LevelCheck::checkAll(), std::vector<std::string>{});
}

TEST_F(ShippedLevels, TheCampaignGrowsLongerAndIntroducesEnemiesAFewAtATime) {
    // Holds the enemy types of the levels already visited, while fresh collects those that first
    // appear in the current one. Type 0 is a gap and is skipped.
    std::set<int> seen;
    int prevWaves = 0;
    for (int n = 1; n <= GameData::kLevels; ++n) {
        const LevelFile* f = LevelData::get(n);
        ASSERT_NE(f, nullptr) << n;
        // An equal number of waves is allowed; only a drop fails.
        EXPECT_GE(static_cast<int>(f->waves.size()), prevWaves) << "level " << n << " has fewer waves than the one before";
        prevWaves = static_cast<int>(f->waves.size());
        std::set<int> fresh;
        for (const Wave& w : f->waves)
            for (const WaveLine& l : w)
                for (const WaveEntry& e : l)
                    if (e.type > 0 && !seen.count(e.type)) fresh.insert(e.type);
        EXPECT_LE(fresh.size(), 3u) << "level " << n << " brings too many new enemies at once";
        // Merged only after the count is checked, or no type would ever look new.
        seen.insert(fresh.begin(), fresh.end());
        // A type is held against monstersTotal just once, in the level that introduces it.
        for (int t : fresh) EXPECT_FALSE(ManDataStore::get(t).coinsCount >= f->monstersTotal) << "type " << t;
    }
    LevelData::reset();
}

// A survival record whose pool can't be read leaves its map no waves: the
// battle goes back to the map instead of being won at once.
TEST_F(BattleTest, ALevelWithoutWavesIsNotPlayedNorWon) {
    // Has to come before start(), so that the battle begins with an empty wave list.
    GameInfo::setLevelEnemys(2, {});
    start();
    for (int i = 0; i < 30; ++i) plat::runFrames(1);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(panels.empty()) << panels.front();
    ASSERT_FALSE(exits.empty());
    EXPECT_FALSE(GameEngine::outcome().won);
}

// ---- the reference player ----------------------------------------------------------

TEST_F(BattleTest, TheReferencePlayerBuildsThroughTheMenusAndCallsTheWave) {
    start();
    ReferencePolicy::Policy policy;
    policy.start();
    ASSERT_EQ(policy.order().size(), 3u);
    // Taken before the policy acts, so that the drop in money shows the hires were paid for.
    const int before = b().money;
    policy.act();
    EXPECT_GT(policy.hires(), 0);
    EXPECT_LT(b().money, before);
    EXPECT_TRUE(b().isWaveGoTime) << "wave 1 called at once";
    for (const auto& t : b().towerArray) {
        EXPECT_FALSE(t->menuShown) << "every menu it opened is closed again";
        // A post without a defender is passed over, as its first slot holds nobody to compare.
        if (t->occupiedSlots() > 0) {
            EXPECT_EQ(t->mansArray[0]->type, ReferencePolicy::preferredHire(1, 1));
        }
    }
}

TEST_F(BattleTest, TheReferencePlayerClosesAPageThatPausedTheBattle) {
    start();
    bool closed = false;
    ReferencePolicy::hooks().closeHelpPage = [&] {
        closed = true;
        GameEngine::pauseGame(false);
        return true;
    };
    ReferencePolicy::Policy policy;
    policy.start();
    GameEngine::pauseGame(true);
    policy.act();
    // The hooks outlive the test while the lambda refers to its local flag, so it has to be taken
    // out again.
    ReferencePolicy::hooks().closeHelpPage = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(b().isPause);
}

// The hero as a player drives it: after the enemy nearest its exit, back to
// the nearest post when hurt, a magic into a crowd. The hero's taps are
// recorded, not made.
TEST_F(BattleTest, TheReferencePlayerDrivesTheHeroByTaps) {
    start();
    GameUnitPtr hero = GameEngine::createManInPos(300 * GameData::SCALE_CONST, 300 * GameData::SCALE_CONST, 11, TEAM_PLAYER);
    ASSERT_TRUE(hero);
    HeroService::Calls calls;
    // A plain unit of type 11 plays the hero: the policy gets its body through HeroService, so no
    // hero needs to be set up.
    calls.firstHeroBody = [hero] { return hero; };
    HeroService::install(calls);
    std::vector<std::string> taps;
    auto& h = ReferencePolicy::hooks();
    h.orderHero = [&](double x, double y) { taps.push_back("go " + std::to_string(int(x)) + " " + std::to_string(int(y))); };
    h.castFirstMagic = [&](double x, double y) {
        taps.push_back("cast " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        return true;
    };
    // The way left is set by hand to decide who leads: the smaller pointsLeft is, the nearer the
    // enemy is to its exit, so 12 leads over 90.
    auto enemy = [&](double x, double y, double left) {
        GameUnitPtr u = GameEngine::createManInPos(x, y, 10, TEAM_ENEMY);
        u->pointsLeft = left;
        return u;
    };
    enemy(100, 100, 90);
    GameUnitPtr lead = enemy(600, 120, 12);
    ReferencePolicy::Policy policy;
    policy.start();
    // Clearing first means that taps holds only what this one act ordered. Nothing moves between
    // the act and the check, so positions read straight after a look match those in the order.
    auto look = [&] {
        taps.clear();
        for (int i = 0; i < 15; ++i) GameEngine::eventEnterFrame();
        policy.act();
    };
    // Cuts the coordinates to whole numbers exactly as the recording hook does, so the strings can
    // be compared.
    auto at = [](const GameUnitPtr& u) { return "go " + std::to_string(int(u->x)) + " " + std::to_string(int(u->y)); };
    look();
    ASSERT_EQ(taps, std::vector<std::string>{at(lead)});
    look();
    EXPECT_TRUE(taps.empty()) << "the same leader gets no second order";

    hero->hp = 0.2 * hero->maxHp;
    look();
    const Tower* post = nullptr;
    // Finds the nearest post independently of the policy; squared distances are enough to compare.
    for (const TowerPtr& t : b().towerArray)
        if (!post || Utils::dist2(t->x, t->y, hero->x, hero->y) < Utils::dist2(post->x, post->y, hero->x, hero->y))
            post = t.get();
    ASSERT_TRUE(post);
    EXPECT_EQ(taps, std::vector<std::string>{"go " + std::to_string(int(post->x)) + " " + std::to_string(int(post->y))})
        << "to the post nearest the hero";
    // Half health is well above the 0.2 that sent the hero back, yet no order comes: going back to
    // the fight takes more health than staying in it, which keeps the hero from turning to and
    // fro.
    hero->hp = 0.5 * hero->maxHp;
    look();
    EXPECT_TRUE(taps.empty()) << "it heals before it goes back";

    hero->hp = hero->maxHp;
    look();
    EXPECT_EQ(taps, std::vector<std::string>{at(lead)}) << "healed, back after the leader";

    // These three have 40 points left, so the enemy with 12 still leads; it is the crowd within 30
    // of the hero that brings the magic.
    for (double dx : {10.0, 20.0, 30.0}) enemy(hero->x + dx, hero->y, 40);
    look();
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps.front().rfind("cast ", 0), 0u) << taps.front();

    // The hooks refer to this test's locals and the service holds the hero's body, so all of them
    // are cleared before the test ends.
    h.orderHero = nullptr;
    h.castFirstMagic = nullptr;
    HeroService::install({});
}

TEST_F(BattleTest, TheSameRunGivesTheSameStateHash) {
    auto once = [this] {
        // The seed is set before start(), so that random draws made while the battle is set up
        // repeat as well.
        Config::setSeed(77);
        start();
        ReferencePolicy::Policy policy;
        policy.start();
        for (int i = 0; i < 600; ++i) {
            policy.act();
            GameEngine::eventEnterFrame();
        }
        // The hash must be read before remove() takes the battle down; the second run then starts
        // from nothing left over.
        const auto h = GameEngine::stateHash();
        GameEngine::remove();
        return h;
    };
    const auto first = once();
    EXPECT_EQ(first, once());
    // Guards against a hash that is equal only because it is zero both times.
    EXPECT_NE(first, 0u);
}

// ---- the command line --------------------------------------------------------------

TEST(SimulateCommand, PrintsOneFullLineAndRepeatsIt) {
    int status = -1;
    const std::string a = run("--simulate 1 --strategy none --seed 4 2>/dev/null", status);
    EXPECT_EQ(status, 0);
    // Keys whose value depends on how the battle goes are checked by name alone; the ones given on
    // the command line are checked with their value.
    for (const char* key : {"\"level\": 1", "\"mode\": 1", "\"strategy\": \"none\"", "\"seed\": 4", "\"won\": ",
                            "\"lives\": ", "\"livesStart\": ", "\"wave\": ", "\"waves\": ", "\"steps\": ", "\"money\": ",
                            "\"peakUnits\": ", "\"stateHash\": "})
        EXPECT_NE(a.find(key), std::string::npos) << key << " in " << a;
    // The whole text is compared, so the repeat covers the state hash and every other figure.
    EXPECT_EQ(run("--simulate 1 --strategy none --seed 4 2>/dev/null", status), a);
}

TEST(SimulateCommand, BadArgumentsGiveOneLineAndStatus2) {
    // In turn: a level too high, an unknown mode, an unknown strategy, a zero seed and a level
    // left out.
    for (const char* args : {"--simulate 30", "--simulate 1 --mode 4", "--simulate 1 --strategy smart",
                             "--simulate 1 --seed 0", "--simulate"}) {
        int status = -1;
        const std::string out = run(args, status);
        EXPECT_EQ(status, 2) << args;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
    }
}
