// Ballistic and homing projectiles: arcs, landings, decals, splashes and
// riders, the critical arrow's one number, homing, re-targeting, turning,
// rhino charges, time-outs and pooled trails.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/FireBall.h"
#include "combat/Rocket.h"
#include "combat_tower_fixture.h"
#include "core/SheetCatalogue.h"
#include "platform/Runtime.h"

using tower_test::TowerBattleTest;

namespace {

// One recorded call of a world hook. r is the reach, v the damage, the strength or the number
// shown, and sub holds the damage sub-type, the stun kind or the passive's type, depending on
// what. all stays true for hooks that pass no such flag.
struct Call {
    std::string what;
    double x = 0, y = 0, r = 0, v = 0;
    int team = 0, sub = 0;
    bool all = true;
};

// Swaps hooks of projectileWorld() for recorders, so a test flies a projectile by calling doSome()
// and then reads in calls what the landing asked of the world. No recorder hurts a unit; changes
// to a unit, such as its armour, come from the projectile itself. The hooks are set after the base
// SetUp, and targets are still looked up in the battle's own manArray.
struct ProjectileTest : TowerBattleTest {
    std::vector<Call> calls;
    // Decides the landing of a point shot: true lets its riders act, false lets an arrow leave its
    // decal.
    bool hits = false;  // what the point hit answers
    std::vector<std::pair<int, int>> passives;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TowerBattleTest::SetUp());
        auto& w = projectileWorld();
        w.setDemage = [this](double d, int, double x, double y, int team, int sub) {
            calls.push_back({"setDemage", x, y, 0, d, team, sub});
            return hits;
        };
        w.bigBum = [this](double x, double y, double r, double d, int, bool all, int team) {
            calls.push_back({"bigBum", x, y, r, d, team, 0, all});
            return true;
        };
        auto area = [this](const char* name) {
            return [this, name](double x, double y, double r, double v, bool all, int team) {
                calls.push_back({name, x, y, r, v, team, 0, all});
            };
        };
        w.setFire = area("setFire");
        w.setPoison = area("setPoison");
        w.setFear = [this](double x, double y, double r, int s, bool all, int team) {
            calls.push_back({"setFear", x, y, r, double(s), team, 0, all});
        };
        w.setSleep = [this](double x, double y, double r, int s, bool all, int team) {
            calls.push_back({"setSleep", x, y, r, double(s), team, 0, all});
        };
        w.setStun = [this](double x, double y, double r, int s, bool all, int kind, int team) {
            calls.push_back({"setStun", x, y, r, double(s), team, kind, all});
        };
        // The icon becomes part of the key, so a critical number is counted as hpOut:CreetHart.
        w.createHpOut = [this](double x, double y, const std::string& v, const std::string& icon) {
            calls.push_back({"hpOut:" + icon, x, y, 0, std::stod(v)});
        };
        w.pasivSkills = [this](int) { return passives; };
        w.passiveSpell = [this](int type, int level, const GameUnitPtr&, int) {
            calls.push_back({"passive", 0, 0, 0, double(level), 0, type});
        };
    }

    int count(const std::string& what) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.what == what; }));
    }
    // The pointer goes into calls and is good only until the next call is recorded or the list is
    // cleared.
    const Call* first(const std::string& what) const {
        for (const auto& c : calls)
            if (c.what == what) return &c;
        return nullptr;
    }

    static std::shared_ptr<FireBall> shoot(int kind, double fx, double fy, double tx, double ty, int steps = 25,
                                           double damage = 20, double radius = 45) {
        auto f = FireBall::create();
        f->init(fx, fy, tx, ty, radius, damage, kind, steps, nullptr, 1, TEAM_PLAYER);
        return f;
    }
    // Gives the number of the step on which doSome() first answers true, or -1 if the flight
    // outlasts the limit, so a projectile that never lands fails a test instead of hanging it.
    static int fly(Projectile& p, int limit = 1000) {
        for (int i = 1; i <= limit; ++i)
            if (p.doSome()) return i;
        return -1;
    }
    static bool effectShown(const std::string& sheet) {
        for (const auto& e : EffectsEngine::effectsArray())
            if (e && !e->removed() && e->type == sheet) return true;
        return false;
    }
    // A bare unit without initMan(), put into manArray so that searches see it. Its hartPoint lies
    // 10 above its place, so a bolt sent at a unit on y 300 aims for 290.
    GameUnitPtr enemyAt(double x, double y) {
        auto u = GameUnit::create();
        u->x = x;
        u->y = y;
        u->team = TEAM_ENEMY;
        u->hartPoint = {0, -10};
        u->hp = u->maxHp = 100;
        GameEngine::current().manArray.push_back(u);
        return u;
    }
};

}  // namespace

// ---- ballistic ----------------------------------------------------------------------------

TEST_F(ProjectileTest, ArcLandsOnItsLastButOneStepHighestInTheMiddle) {
    // With 25 steps the shot lands on the 24th call. The chord is level at y 500 and y grows
    // downwards, so 500 - y is the height: for a distance of 300 the peak is 365 * 0.01 * 78 =
    // 284.7, reached at step 12.
    auto f = shoot(10, 100, 500, 400, 500);
    double top = 0;
    for (int i = 1; i <= 23; ++i) {
        ASSERT_FALSE(f->doSome()) << i;
        const double line = 500;
        top = std::max(top, line - f->y);
        if (i == 12) {
            EXPECT_NEAR(line - f->y, (300 + 65) * 0.01 * 78, 1e-6);
        }
    }
    EXPECT_NEAR(top, (300 + 65) * 0.01 * 78, 1e-6);
    EXPECT_EQ(count("setDemage"), 0);
    EXPECT_TRUE(f->doSome());
    ASSERT_EQ(count("setDemage"), 1);
    EXPECT_EQ(first("setDemage")->x, 400);
    EXPECT_EQ(first("setDemage")->sub, GameUnit::DEMAGE_SUB_TYPE_ARROW);
    EXPECT_TRUE(f->doSome());  // finished stays finished
    EXPECT_EQ(count("setDemage"), 1);
}

TEST_F(ProjectileTest, LeftwardFlightIsMirroredAndSpinsBack) {
    auto arrow = shoot(10, 400, 300, 100, 300);
    arrow->doSome();
    EXPECT_LT(arrow->xScale, 0);
    auto axe = shoot(81, 400, 300, 100, 300);
    const double r0 = axe->rotation;
    axe->doSome();
    axe->doSome();
    // Kind 81 turns 36 a step, backwards when flying left: two steps make -72.
    EXPECT_NEAR(axe->rotation, r0 - 72, 1e-9);
    auto right = shoot(81, 100, 300, 400, 300);
    const double r1 = right->rotation;
    right->doSome();
    EXPECT_NEAR(right->rotation, r1 + 36, 1e-9);
    EXPECT_GT(right->xScale, 0);
}

TEST_F(ProjectileTest, PointKindThatFindsNobodyLeavesItsFallenDecal) {
    struct Case {
        int kind;
        const char* decal;
    } cases[] = {{10, "arrows/ArrowFall"}, {15, "arrows/ArrowFall"},     {76, "arrows/ArrowFallBig"},
                 {77, "arrows/ArrowFallBig"}, {82, "arrows/ArrowAxe2Fall"}, {3, "arrows/ArrowFall"}};
    for (const auto& c : cases) {
        // Cleared before both flights, as a decal left by the first would still show in the
        // second. The stage is set again after each reset.
        EffectsEngine::reset();
        EffectsEngine::setStage(GameEngine::current().mcEffectsContainer);
        hits = false;
        fly(*shoot(c.kind, 100, 300, 300, 300));
        EXPECT_TRUE(effectShown(c.decal)) << c.kind;
        EffectsEngine::reset();
        EffectsEngine::setStage(GameEngine::current().mcEffectsContainer);
        hits = true;
        fly(*shoot(c.kind, 100, 300, 300, 300));
        EXPECT_FALSE(effectShown(c.decal)) << c.kind << " on a hit";
    }
}

TEST_F(ProjectileTest, CriticalArrowShowsOneNumber) {
    int crits = 0, critMisses = 0;
    for (int i = 0; i < 200; ++i) {
        // Hits and misses alternate, 100 of each, so both ways of showing the number come up.
        hits = i % 2 == 0;
        calls.clear();
        auto f = shoot(15, 100, 300, 300, 300, 25, 20);
        fly(*f);
        const Call* hit = first("setDemage");
        ASSERT_TRUE(hit);
        if (f->wasCritical) {
            ++crits;
            EXPECT_EQ(hit->v, 60);
            EXPECT_EQ(hit->sub, GameUnit::DEMAGE_SUB_TYPE_CREET);
            // On a hit the unit shows the number after its armour; on a miss the arrow shows it.
            EXPECT_EQ(count("hpOut:CreetHart"), hits ? 0 : 1);
            if (!hits) {
                ++critMisses;
                EXPECT_EQ(first("hpOut:CreetHart")->v, 60);
            }
        } else {
            EXPECT_EQ(hit->v, 20);
            EXPECT_EQ(count("hpOut:CreetHart"), 0);
        }
    }
    // Without these bounds the test would pass if no arrow was ever critical.
    EXPECT_GT(crits, 10);
    EXPECT_GT(critMisses, 0);
}

TEST_F(ProjectileTest, SplashKindsHitEveryoneInReach) {
    struct Case {
        int kind;
        bool fire;
    } cases[] = {{16, false}, {17, false}, {18, true}, {43, true}, {FireBall::TYPE_BLOW_ARROW, false},
                 {FireBall::TYPE_GIN_ROCKET, false}};
    for (const auto& c : cases) {
        calls.clear();
        // Lands at y 320, off the starting height, so b.y proves the blast sits at the landing
        // point. Radius and damage are passed on unchanged.
        fly(*shoot(c.kind, 100, 300, 300, 320, 25, 33, 45));
        ASSERT_EQ(count("bigBum"), 1) << c.kind;
        const Call& b = *first("bigBum");
        EXPECT_EQ(b.r, 45);
        EXPECT_EQ(b.v, 33);
        EXPECT_EQ(b.x, 300);
        EXPECT_EQ(b.y, 320);
        EXPECT_TRUE(b.all);
        EXPECT_EQ(b.team, TEAM_PLAYER);
        EXPECT_EQ(count("setDemage"), 0);
        EXPECT_EQ(count("setFire"), c.fire ? 1 : 0) << c.kind;
        if (c.fire) {
            // The fire's reach is 50, not the 45 the shot carries.
            EXPECT_EQ(first("setFire")->r, 50);
        }
    }
}

TEST_F(ProjectileTest, ShellCaseLandsSilentlyAndHurtsNobody) {
    auto f = shoot(FireBall::GILZA_TYPE, 100, 300, 300, 900, 25, 500);
    const double r0 = f->rotation;
    f->doSome();
    EXPECT_EQ(f->rotation, r0);
    EXPECT_EQ(f->xScale, 1);
    fly(*f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(effectShown("arrows/ArrowFall"));
}

TEST_F(ProjectileTest, RidersActOnlyOnAHit) {
    // Each slot feeds a rider: 90 in the last slot of record 77 comes back as the strength of
    // setFear, and 150 in the first slot of record 93 as that of setSleep. The 100 takes chance
    // out of the fear.
    ManDataStore::mutableRecord(77).demageArray = {0, 0, 0, 90};
    ManDataStore::mutableRecord(77).randomDemageArray = {0, 0, 0, 100};  // always
    ManDataStore::mutableRecord(93).demageArray = {150, 0, 0, 0};
    struct Case {
        int kind;
        const char* what;
        double r, v;
    } cases[] = {{14, "setPoison", 30, 15},
                 {15, "setPoison", 30, 15},
                 {FireBall::TYPE_MANY_ARROWS, "setPoison", 20, 10},
                 {77, "setFear", 30, 90},
                 {93, "setSleep", GameEngine::DEMAGE_RANGE(), 150}};
    for (const auto& c : cases) {
        for (bool h : {true, false}) {
            hits = h;
            calls.clear();
            fly(*shoot(c.kind, 100, 300, 300, 300));
            ASSERT_EQ(count(c.what), h ? 1 : 0) << c.kind;
            if (!h) continue;
            const Call& r = *first(c.what);
            EXPECT_NEAR(r.r, c.r, 1e-9) << c.kind;
            EXPECT_EQ(r.v, c.v) << c.kind;
            EXPECT_FALSE(r.all) << c.kind;  // the first unit in reach only
        }
    }
    // The fire arrow burns with a chance of one in five.
    hits = true;
    calls.clear();
    for (int i = 0; i < 300; ++i) fly(*shoot(12, 100, 300, 300, 300));
    // 300 shots at one in five give about 60, and the bounds are wide enough for chance.
    EXPECT_GT(count("setFire"), 30);
    EXPECT_LT(count("setFire"), 100);
}

// ---- homing -----------------------------------------------------------------------------

TEST(RocketTurn, TurnsByItsRateTheShortWay) {
    // A turn that is made is the full 30, even past the bearing: 80 towards 90 ends at 110. The
    // short way may cross zero, and the result is not brought back into 0 to 360: 350 towards 10
    // gives 380, 10 towards 350 gives -20.
    struct Case {
        double heading, bearing, want;
    } cases[] = {{100, 90, 100}, {80, 90, 110}, {350, 10, 380}, {10, 350, -20}, {200, 100, 170}, {90, 90, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(Rocket::turn(c.heading, c.bearing, 30), c.want) << c.heading << " -> " << c.bearing;
}

TEST_F(ProjectileTest, BoltHomesOnItsTargetsHeart) {
    auto target = enemyAt(400, 300);
    auto r = Rocket::create();
    r->newRocket(25, 30, 100, 300, 37, target, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    const int steps = fly(*r, 200);
    ASSERT_GT(steps, 0);
    EXPECT_LT(steps, 40);
    const Call* hit = first("setDemage");
    ASSERT_TRUE(hit);
    EXPECT_LT(std::abs(hit->x - 400), 12);
    EXPECT_LT(std::abs(hit->y - 290), 12);
    EXPECT_EQ(hit->v, 25);
}

TEST_F(ProjectileTest, MageBallWhoseTargetIsDroppedTurnsToTheNearestEnemy) {
    auto a = enemyAt(400, 300);
    // The unit on the bolt's own side is the closest at 60 from the start, b is about 233 away and
    // far is 400, so picking b shows both the team check and the distance.
    auto friendly = enemyAt(160, 300);
    friendly->team = TEAM_PLAYER;
    auto far = enemyAt(100, 700);
    auto b = enemyAt(300, 420);
    auto r = Rocket::create();
    r->newRocket(25, 30, 100, 300, 19, a, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    for (int i = 0; i < 5; ++i) r->doSome();
    // a dies and leaves the list while the bolt still holds it.
    a->deleteIt();
    auto& list = GameEngine::current().manArray;
    // The test still holds a, so the bolt's weak pointer would lock. The bolt has to notice the
    // loss by other means than an expired pointer, and within a single step.
    list.erase(std::find(list.begin(), list.end(), a));
    r->doSome();
    EXPECT_EQ(r->target.lock(), b);
    fly(*r, 200);
    const Call* hit = first("setDemage");
    ASSERT_TRUE(hit);
    EXPECT_LT(std::abs(hit->x - 300), 12);
    EXPECT_LT(std::abs(hit->y - 410), 12);
    // b is still alive in the test, so an expired target means the bolt let go of it on landing.
    EXPECT_TRUE(r->target.expired());
}

TEST_F(ProjectileTest, HeroBoltKeepsItsAimAndSkipsPassivesOnADeadTarget) {
    // Filled so that a passive count of zero shows the skip and not an empty list.
    passives = {{5, 2}, {10, 1}};
    auto a = enemyAt(400, 300);
    // Alive and close to the flight line, as bait for a bolt that looks for a new target.
    enemyAt(200, 300);
    auto r = Rocket::create();
    r->newRocket(25, 30, 100, 300, 67, a, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    for (int i = 0; i < 3; ++i) r->doSome();
    a->isDead = true;
    fly(*r, 200);
    const Call* hit = first("setDemage");
    ASSERT_TRUE(hit);
    EXPECT_LT(std::abs(hit->x - 400), 12);  // the last aim point, not the live unit nearby
    EXPECT_EQ(count("passive"), 0);
}

TEST_F(ProjectileTest, HeroBoltRunsPassivesAndTheArmourBreak) {
    passives = {{25, 3}, {5, 2}, {35, 1}, {15, 3}};
    auto a = enemyAt(400, 300);
    // The break takes 3 armour and stops at -10: from -8 it gives -10 and not -11, from 0 it gives
    // -3.
    a->armor = -8;
    GameData::get().shopCount(6) = 1;
    auto r = Rocket::create();
    r->newRocket(40, 30, 100, 300, 67, a, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    fly(*r, 200);
    EXPECT_EQ(a->armor, -10);
    EXPECT_EQ(count("passive"), 2);
    ASSERT_EQ(count("bigBum"), 1);  // the splash of shop item 6
    EXPECT_EQ(first("bigBum")->r, 40);
    EXPECT_NEAR(first("bigBum")->v, 12, 1e-9);
    a->armor = 0;
    // calls still holds the first bolt's entries, so the counts are taken before this one flies.
    r = Rocket::create();
    r->newRocket(40, 30, 100, 300, 67, a, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    fly(*r, 200);
    EXPECT_EQ(a->armor, -3);
}

TEST_F(ProjectileTest, AntiMagicBoltStripsArmourOfOthers) {
    auto a = enemyAt(400, 300);
    a->armor = 7;
    a->armorType = GameUnit::ARMOR_HARD;
    auto r = Rocket::create();
    r->newRocket(10, 30, 100, 300, 45, a, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    fly(*r, 200);
    EXPECT_EQ(a->armor, 0);
}

TEST_F(ProjectileTest, IceBallStunsAndBlastsWhereItLands) {
    auto r = Rocket::create();
    // With no target the bolt makes for the point 300, 300 given near the end of the arguments,
    // starting from 400, 0.
    r->newRocket(10, 60, 400, 0, Rocket::ICE_TYPE, nullptr, 200, nullptr, 300, 300, 0, TEAM_ENEMY);
    ASSERT_GT(fly(*r, 200), 0);
    ASSERT_EQ(count("setStun"), 1);
    const Call& s = *first("setStun");
    EXPECT_EQ(s.r, 60);
    EXPECT_EQ(s.v, 120);
    EXPECT_EQ(s.sub, 2);
    EXPECT_EQ(s.team, TEAM_ENEMY);
    EXPECT_EQ(count("bigBum"), 1);
}

TEST_F(ProjectileTest, TimedOutBoltHitsWhereItIs) {
    auto r = Rocket::create();
    // The aim lies at x 100000, out of reach, so only the life span can end the flight. It then
    // hits on the spot, one step after kLife.
    r->newRocket(10, 30, 100, 300, Rocket::ICE_TYPE, nullptr, 0, nullptr, 100000, 300, 0, TEAM_PLAYER);
    EXPECT_EQ(fly(*r, 500), Rocket::kLife + 1);
    ASSERT_EQ(count("setDemage"), 1);
    EXPECT_NEAR(first("setDemage")->x, r->x, 1e-9);
}

TEST_F(ProjectileTest, RhinoChargeTramplesEveryFifthStepAlongItsRoad) {
    UnitPath way = {{100, 200}, {300, 200}, {500, 200}};
    bool askedStart = false;
    projectileWorld().wayPointsForDefender = [&](double, double, bool towardsStart) {
        askedStart = towardsStart;
        return way;
    };
    auto r = Rocket::create();
    r->newRocket(60, 75, 100, 200, Rocket::RHINO_TYPE, nullptr, 90, nullptr, 0, 0, 0, TEAM_PLAYER);
    EXPECT_TRUE(askedStart);
    const int steps = fly(*r, 500);
    ASSERT_GT(steps, 0);
    EXPECT_LE(steps, Rocket::kLife + 1);
    // Whole-number division: a run of 23 steps tramples four times, at 5, 10, 15 and 20.
    EXPECT_EQ(count("bigBum"), steps / 5);
    EXPECT_NEAR(r->x, 500, 20);
    for (const auto& c : calls)
        if (c.what == "bigBum") {
            EXPECT_EQ(c.r, 75);
        }

    // Towards the road's end with no road in reach: nothing runs.
    projectileWorld().wayPointsForDefender = [&](double, double, bool towardsStart) {
        askedStart = towardsStart;
        return UnitPath{};
    };
    calls.clear();
    r = Rocket::create();
    r->newRocket(60, 75, 100, 200, Rocket::RHINO_BACK_TYPE, nullptr, 0, nullptr, 0, 0, 0, TEAM_PLAYER);
    // Still true from the first run, so false proves that the hook was asked again, before any
    // step.
    EXPECT_FALSE(askedStart);
    EXPECT_TRUE(r->doSome());
    EXPECT_TRUE(calls.empty());
}

// Makes 150 steps, one frame each. If sprites were not reused, the pool would grow with each puff;
// with reuse it holds no more than can play at once, which is the frame count of the sheet and a
// margin of two.
TEST_F(ProjectileTest, TrailSpritesAreReusedNotMadeAnew) {
    const int frames = SheetCatalogue::frameCount("casts/FireBallGray");
    ASSERT_GT(frames, 0);
    auto r = Rocket::create();
    r->newRocket(10, 30, 0, 300, 37, nullptr, 90, nullptr, 100000, 300, 0, TEAM_PLAYER);
    for (int i = 0; i < 150; ++i) {
        r->doSome();
        plat::runFrames(1);
    }
    EXPECT_GT(ProjectileTrails::pooledCount(), 0u);
    EXPECT_LE(ProjectileTrails::pooledCount(), static_cast<size_t>(frames + 2));
    EXPECT_LE(ProjectileTrails::busyCount(), ProjectileTrails::pooledCount());
}

// A trail played again takes the idle sprite made first, so the pool's
// sprites keep their places in the stacking of their layer.
TEST_F(ProjectileTest, TrailsPlayTheirFirstMadeIdleSpriteAgain) {
    const int frames = SheetCatalogue::frameCount("casts/FireBallGray");
    ASSERT_GT(frames, 0);
    auto layer = plat::newGroup(GameEngine::current().mcEffectsContainer.get());
    // No frame runs between the three, so none is idle and each needs a new sprite.
    for (int i = 0; i < 3; ++i) ProjectileTrails::play("casts/FireBallGray", 10.0 * i, 0, 0, 1, 1, layer);
    ASSERT_EQ(layer->numChildren(), 3u);
    for (int i = 0; i < frames + 2; ++i) plat::runFrames(1);
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(layer->children()[static_cast<size_t>(i)]->isVisible) << i;
    for (int k = 0; k < 2; ++k) {
        // The first sprite is still playing when k is 1, so the second one is taken and the third
        // stays hidden.
        ProjectileTrails::play("casts/FireBallGray", 100, 100, 0, 1, 1, layer);
        EXPECT_TRUE(layer->children()[static_cast<size_t>(k)]->isVisible) << "play " << k;
        EXPECT_FALSE(layer->children()[2]->isVisible);
    }
    EXPECT_EQ(layer->numChildren(), 3u) << "no sprite made anew";
}
