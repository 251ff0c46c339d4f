// Crowds on the shipped level 1: the fast walks give what the plain walks
// over manArray give, and a battle replays step for step from its seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "battle/PlayerActions.h"
#include "battle_fixture.h"
#include "combat/Tower.h"
#include "core/GameData.h"
#include "widgets/MaskedBack.h"

namespace {

// Fills level 1 with a crowd and holds the battle's fast searches against slow ones written out
// here. The plain walks are the reference: they read manArray alone, so if a fast search works
// from lists of its own, an entry gone stale shows as a difference in compareWalks(). The tests on
// looks and on the touch back share the set-up but not the comparison.
class CrowdTest : public tv_test::BattleTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        ManDataStore::reset();  // the shipped records, not the fixture's
        GameData::get().gameMode = 1;
    }

    // Enemies on the roads and defenders beside them, of every family.
    void spawnCrowd(int n, unsigned seed) {
        const LevelFile* level = LevelData::get(1);
        ASSERT_NE(level, nullptr);
        static const int kEnemies[] = {48, 43, 29, 41, 38, 37, 45, 33, 31, 53, 47, 23};
        static const int kDefenders[] = {1, 10, 16, 19, 22, 23, 24, 25, 27, 7, 37};
        unsigned r = seed;
        // The choice of road, place and type hangs on the seed alone, not on the game's own random
        // draws. Unsigned arithmetic wraps by definition, and the shift drops the low eight bits,
        // which repeat soonest in this kind of generator. Each draw is 0 to 65535: seed 5 first
        // becomes 1222621274 and gives 57272.
        auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xffff; };
        for (int i = 0; i < n; ++i) {
            const UnitPath& road = level->roads[next() % level->roads.size()];
            // Keeps three points clear at both ends: a road of 20 points gives places 3 to 16. The
            // max keeps the modulus from being zero on a road of six points.
            const double at = 3 + next() % std::max<size_t>(1, road.size() - 6);
            if (i % 3)
                GameEngine::createMan(road, kEnemies[next() % std::size(kEnemies)], at, TEAM_ENEMY, true);
            else
                GameEngine::createMan(road, kDefenders[next() % std::size(kDefenders)], at, TEAM_PLAYER, false);
        }
    }

    // The walk over every unit that the per-type lists stand in for.
    static bool plainDistToUnitType(double x, double y, double radius, int team, int unitType) {
        // This radius is multiplied by SCALE_CONST before squaring, while plainTargets() takes its
        // radius as given. A unit exactly at the radius is out, and dead units count.
        const double r2 = (radius * GameData::SCALE_CONST) * (radius * GameData::SCALE_CONST);
        for (const GameUnitPtr& u : GameEngine::current().manArray)
            if (u && u->team == team && u->type == unitType && GameEngine::dist2(x, y, u->x, u->y) < r2) return true;
        return false;
    }

    // The target search as a plain walk: bots nearest their exit first, then
    // free units nearest first, each in manArray order among equals.
    static std::vector<GameUnit*> plainTargets(const GameUnit& me, double radius, bool enemies) {
        std::vector<std::pair<double, GameUnit*>> bots, frees;
        const bool barrel = me.type >= 16 && me.type <= 18;
        for (const GameUnitPtr& u : GameEngine::current().manArray) {
            if (!u || u.get() == &me) continue;
            if (u->isFlying && !(me.isHaveSecondAttack && !barrel)) continue;
            if (u->isDead || u->isCanDelete || u->isInvisible || u->isSleep) continue;
            if (barrel && (u->type == 29 || u->type == 30)) continue;
            if (enemies ? u->team == me.team : u->team != me.team) continue;
            const double d = GameEngine::dist2(u->x, u->y, me.x, me.y);
            // Written as a negated less-than so that a distance that is not a number is turned
            // away; d >= radius * radius would be false for it and let it into the sort, where it
            // has no order.
            if (!(d < radius * radius)) continue;
            (u->isBot ? bots : frees).push_back({u->isBot ? u->pointsLeft : d, u.get()});
        }
        // Compares the key alone. Whole pairs would settle ties by pointer value, which can change
        // from run to run, while stable_sort leaves equal keys in manArray order.
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(bots.begin(), bots.end(), byKey);
        std::stable_sort(frees.begin(), frees.end(), byKey);
        std::vector<GameUnit*> out;
        for (auto& p : bots) out.push_back(p.second);
        for (auto& p : frees) out.push_back(p.second);
        return out;
    }

    // One unit of the team below its maxHp inside the scaled radius is enough. Dead units are not
    // skipped.
    static bool plainNeedHeel(double x, double y, double radius, int team) {
        const double r2 = (radius * GameData::SCALE_CONST) * (radius * GameData::SCALE_CONST);
        for (const GameUnitPtr& u : GameEngine::current().manArray)
            if (u && u->team == team && GameEngine::dist2(x, y, u->x, u->y) < r2 && u->hp < u->maxHp) return true;
        return false;
    }

    // Takes the place of each unit in turn as the centre of the searches. A failed ASSERT only
    // leaves this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void compareWalks() {
        auto& men = b().manArray;
        for (size_t i = 0; i < men.size(); ++i) {
            const GameUnitPtr me = men[i];
            if (!me) continue;
            for (int team : {TEAM_ENEMY, TEAM_PLAYER})
                ASSERT_EQ(GameEngine::isNeedHeel(me->x, me->y, 90, team), plainNeedHeel(me->x, me->y, 90, team))
                    << "unit " << i << " team " << team;
            for (int type : {23, 24, 37})
                for (int team : {TEAM_ENEMY, TEAM_PLAYER})
                    ASSERT_EQ(GameEngine::testDistToUnitType(me->x, me->y, 120, team, type),
                              plainDistToUnitType(me->x, me->y, 120, team, type))
                        << "unit " << i << " type " << type << " team " << team;
            if (me->isDead || me->isCanDelete) continue;
            // Five radii from 150 to 310 run against a cycle of four for the side searched, which
            // mixes the pairings. Unit 7 searches 230 for enemies, unit 8 searches 270 for its own
            // team.
            const double radius = 150 + 40.0 * static_cast<double>(i % 5);
            const bool enemies = i % 4 != 0;
            const auto want = plainTargets(*me, radius, enemies);
            me->findTargets(radius, enemies);
            std::vector<GameUnit*> got;
            // A target that is gone would lock to null and fail the comparison, as the plain walk
            // gives no null. Order counts too, since the vectors are compared place by place.
            for (const auto& w : me->targets) got.push_back(w.lock().get());
            ASSERT_EQ(got, want) << "unit " << i;
        }
    }
};

// Runs eight rounds of 15 steps with a full comparison in each. The edits in rounds 2, 4 and 5
// come after that round's comparison, so the next round has to notice them.
TEST_F(CrowdTest, FastWalksFindTheUnitsThePlainWalkFindsInItsOrder) {
    start(1);
    ASSERT_TRUE(GameEngine::active());
    b().generationPause = true;
    spawnCrowd(300, 99);
    for (int round = 0; round < 8; ++round) {
        steps(15);
        ASSERT_NO_FATAL_FAILURE(compareWalks());
        // The list changes behind the battle's back as well as through it.
        if (round == 2 && !b().manArray.empty()) b().manArray.erase(b().manArray.begin());
        if (round == 4) spawnCrowd(40, 7);
        if (round == 5) {
            // Goes into manArray without createMan(), and as a type 24 enemy, which spawnCrowd()
            // does not make. A per-type list filled by createMan() alone would miss it.
            auto extra = GameUnit::create();
            extra->initMan(24, LevelData::get(1)->roads[0], 10, TEAM_ENEMY, true);
            b().manArray.push_back(extra);
        }
    }
}

// No step runs between the two comparisons. Whatever the searches keep from the first is out of
// date once the units have walked and jumped, and the second has to see the new places.
TEST_F(CrowdTest, SearchesFollowUnitsThatMoveInsideAStepAndUnitsOffTheField) {
    start(1);
    ASSERT_TRUE(GameEngine::active());
    b().generationPause = true;
    spawnCrowd(200, 5);
    steps(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first element names the type, which the braced ones after it take over. One x is not a
    // number: every less-than with it is false, so the plain walks never find that unit.
    for (auto [x, y] : {std::pair{-5000.0, 300.0}, {5000.0, 9000.0}, {nan, 100.0}, {300.0, -7000.0}})
        GameEngine::createManInPos(x, y, 10, TEAM_ENEMY);
    auto& men = b().manArray;
    // Wounds every third unit so that the heal search has something to find; the floor of 1 keeps
    // them from dying of it.
    for (size_t i = 0; i < men.size(); i += 3) men[i]->hp = std::max(1.0, men[i]->hp - 1);
    ASSERT_NO_FATAL_FAILURE(compareWalks());
    // Walks and jumps made between two searches of the same step.
    for (size_t i = 0; i < men.size(); i += 5)
        for (int k = 0; k < 60; ++k) men[i]->doMoveTo(men[i]->x + 400, men[i]->y + 150);
    auto& shop = GameData::get().shopArray;
    if (shop.size() < 5) shop.resize(5);
    shop[4] = 1;
    for (size_t i = 1; i < men.size(); i += 11) {
        men[i]->isHero = true;  // a hero with the teleport item jumps
        men[i]->moveTo(men[i]->x - 350, men[i]->y - 250, true, true);
    }
    ASSERT_NO_FATAL_FAILURE(compareWalks());
    // A unit far outside the field finds its neighbour out there.
    GameUnitPtr far = GameEngine::createManInPos(-4000, -4000, 48, TEAM_ENEMY);
    GameUnitPtr seeker = GameEngine::createManInPos(-3990, -4000, 1, TEAM_PLAYER);
    seeker->findTargets(100);
    ASSERT_FALSE(seeker->targets.empty());
    EXPECT_EQ(seeker->targets.front().lock(), far);
}

// What a run shows every 100 steps: the state hash and its parts.
struct Sample {
    std::uint64_t hash;
    // lives is filled from the battle's monstersLeft.
    int money, lives, wave;
    std::vector<std::string> units;
    size_t shots;
    // The default comparison covers every field, so a field added here joins the replay check by
    // itself.
    bool operator==(const Sample&) const = default;
};

// Plays a scripted battle from a seed and returns its samples, so that runs in the same process
// can be compared.
class ReplayTest : public CrowdTest {
protected:
    std::vector<Sample> play(unsigned long long seed) {
        restart();
        ManDataStore::reset();
        GameData::get().gameMode = 1;
        // Set before start(1), so draws made while the battle starts already come from this seed.
        Config::setSeed(seed);
        start(1);
        std::vector<Sample> out;
        if (!GameEngine::active()) return out;
        // The same commands at the same steps: two towers hired full, waves
        // called early, fast-forward on.
        auto& towers = b().towerArray;
        b().money = 100000;
        for (size_t t = 0; t < towers.size() && t < 3; ++t)
            for (int k = 1; k <= 3; ++k) PlayerActions::Hire{towers[t], k, t == 1 ? 10 : 1}.execute();
        PlayerActions::CallWave{}.execute();
        PlayerActions::SetSpeed{3}.execute();
        long long sampled = 0;
        for (int frame = 1; frame <= 1200 && GameEngine::active(); ++frame) {
            GameEngine::eventEnterFrame();
            if (frame % 300 == 0) PlayerActions::CallWave{}.execute();
            // One frame can run several steps, so the count may jump over a multiple of 100.
            // Comparing the quotient still catches it: from 299 to 302 it goes from 2 to 3.
            if (!GameEngine::active() || b().stepCount / 100 == sampled) continue;
            sampled = b().stepCount / 100;
            Sample s{GameEngine::stateHash(), b().money, b().monstersLeft, b().currentWave, {},
                     b().fireballsArray.size()};
            for (const auto& u : b().manArray)
                if (u)
                    s.units.push_back(std::to_string(u->type) + ":" + std::to_string(std::lround(u->hp)) + "@" +
                                      std::to_string(std::lround(u->x)) + "," + std::to_string(std::lround(u->y)));
            out.push_back(std::move(s));
        }
        if (GameEngine::active()) GameEngine::remove();
        return out;
    }
};

TEST_F(ReplayTest, TheSameSeedAndCommandsPlayTheSameBattleStepForStep) {
    const auto first = play(2024);
    ASSERT_GE(first.size(), 10u);  // up to 3600 steps at fast-forward, a sample every 100
    size_t fired = 0;
    for (const auto& s : first) fired += s.shots;
    EXPECT_GT(fired, 0u) << "the archers never shot";
    const auto second = play(2024);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_TRUE(first[i] == second[i]) << "sample " << i;
    // The hash sees play: another seed scatters the enemies differently.
    const auto other = play(77);
    // A different length already settles it and keeps the loop from reading past the end of other.
    bool differs = other.size() != first.size();
    for (size_t i = 0; !differs && i < first.size(); ++i) differs = other[i].hash != first[i].hash;
    EXPECT_TRUE(differs);
}

TEST_F(CrowdTest, UnitsAndSpeechWearTheirLooks) {
    start(1);
    ASSERT_TRUE(GameEngine::active());
    const UnitPath& road = LevelData::get(1)->roads[0];
    auto copy = GameEngine::createMan(road, 1, 5, TEAM_ENEMY, true);
    auto own = GameEngine::createMan(road, 1, 5, TEAM_PLAYER, false);
    auto beast = GameEngine::createMan(road, 48, 5, TEAM_ENEMY, true);
    ASSERT_TRUE(copy && own && beast && copy->guySprite && own->guySprite && beast->guySprite);
    auto rgb = [](const GameUnitPtr& u) {
        const auto& c = u->guySprite->tint;
        return std::to_string(std::lround(c.r * 255)) + "," + std::to_string(std::lround(c.g * 255)) + "," +
               std::to_string(std::lround(c.b * 255));
    };
    EXPECT_EQ(rgb(copy), "204,179,179");
    EXPECT_EQ(rgb(own), "255,255,255");
    EXPECT_EQ(rgb(beast), "255,255,255");
    own->setSelected();
    EXPECT_EQ(rgb(own), "255,200,200");
    own->setUnSelected();
    EXPECT_EQ(rgb(own), "255,255,255");

    // A bubble is the text command, kept unmirrored, and one at a time.
    own->leftOrRight = -1;
    own->rotateUnit();
    own->sayText("Hold the line");
    ASSERT_TRUE(own->speechBubble && own->speechBubble->model);
    // The bubble turns with the unit, so the two flips cancel and the text reads the right way.
    EXPECT_EQ(own->speechBubble->model->xScale, -1);
    const auto first = own->speechBubble;
    own->sayText("again");
    EXPECT_EQ(own->speechBubble, first);
    own->leftOrRight = 1;
    own->rotateUnit();
    EXPECT_EQ(own->speechBubble->model->xScale, 1);
    const long long before = b().stepCount;
    steps(12);
    EXPECT_TRUE(own->speechBubble->textField) << "no text after 12";
    // Comes to 66, which with the 12 above makes 78, one step past the bubble's end at 77.
    steps(11 + 59 + 7 + 1 - 12);  // text at 11, off 59 later, bubble 7 after
    ASSERT_GT(b().stepCount, before + 70) << "paused: " << b().isPause;
    EXPECT_EQ(own->speechBubble, nullptr);  // gone at its end, ready for the next
    own->sayText("later");
    ASSERT_TRUE(own->speechBubble);
    const auto model = own->speechBubble->model;
    own->deleteIt();
    EXPECT_TRUE(model->removed());
}

TEST_F(CrowdTest, TheTouchBackLiesOverTheLevelPictureWithItsBandsBeside) {
    start(1);
    ASSERT_TRUE(GameEngine::active());
    const auto back = MaskedBack::touchBack();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->numChildren(), 3u);
    const plat::Bounds level = back->child(0)->contentBounds();
    EXPECT_NEAR(level.xMin, 0, 1e-6);
    EXPECT_NEAR(level.xMax, 1024, 1e-6);
    EXPECT_NEAR(level.yMin, 0, 1e-6);
    EXPECT_NEAR(level.yMax, 768, 1e-6);
    // Only the outer edges are checked: each band reaches 300 beyond the picture, 1024 + 300 =
    // 1324 on the right.
    EXPECT_NEAR(back->child(1)->contentBounds().xMin, -300, 1e-6);
    EXPECT_NEAR(back->child(2)->contentBounds().xMax, 1324, 1e-6);
}

}  // namespace
