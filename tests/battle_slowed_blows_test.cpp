// A slowed unit's animations on the battle's step clock.
#include <gtest/gtest.h>

#include <functional>

#include "battle_fixture.h"

using namespace tv_test;

namespace {

class SlowedBlows : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        start();
    }

    // A footman strikes an enemy who stands and takes it; the answer is the
    // number of game steps from the one its blow starts in to the one its
    // hit lands in, counted through the battle's own frames.
    long long stepsToTheHit(double slow, int speed, bool slowEndsFirst = false) {
        return stepsToTheHitOf(1, speed, [&](GameUnit& u) {
            if (slow > 1) u.slaw(slow, slowEndsFirst ? 2 : 100000);
            if (slowEndsFirst && !framesUntil([&] { return !u.isSlowed; }, 50)) ADD_FAILURE() << "the slow never ended";
        });
    }

    // The same for a striker of any type, made ready by `before` and, once
    // its blow has begun, by `started`.
    long long stepsToTheHitOf(int type, int speed, const std::function<void(GameUnit&)>& before,
                              const std::function<void(GameUnit&)>& started = nullptr) {
        GameUnitPtr target = GameEngine::createManInPos(500, 560, 48, TEAM_ENEMY);
        GameUnitPtr u = GameEngine::createManInPos(500, 560, type, TEAM_PLAYER);
        target->maxHp = target->hp = 1e6;
        target->armor = 0;
        target->speed = 0;
        if (before) before(*u);
        GameEngine::setSpeed(speed);
        u->currentTarget = target;
        u->attackKind = 1;
        u->tryToAttack();
        if (!u->guySprite || !u->isAttacking) return -1;
        if (started) started(*u);
        const long long start = b().stepCount;
        long long hit = -1;
        // Called after the unit's own listener, inside the step's tick.
        u->guySprite->addSpriteListener([&](const plat::SpriteEvent&) {
            if (hit < 0 && target->hp < 1e6) hit = b().stepCount;
        });
        framesUntil([&] { return hit >= 0; }, 200);
        GameEngine::setSpeed(1);
        u->deleteIt();
        target->deleteIt();
        frames(1);
        return hit < 0 ? -1 : hit - start + 1;
    }
};

TEST_F(SlowedBlows, ASlowedMeleeHitLandsItsFactorTimesLaterAtEitherSpeed) {
    const int hitFrame = ManDataStore::get(1).timeToAttack;
    ASSERT_GE(hitFrame, 2);
    const long long plain = stepsToTheHit(1, 1);
    EXPECT_EQ(plain, hitFrame - 1) << "one frame a step from frame 1 to the hit frame";
    struct Case {
        const char* name;
        double slow;
        int speed;
        bool slowEndsFirst;
        long long expected;
    } cases[] = {
        {"unslowed at fast-forward", 1, 3, false, plain},
        {"slowed by 2", 2, 1, false, 2 * plain},
        {"slowed by 2 at fast-forward", 2, 3, false, 2 * plain},
        {"slowed by 3", 3, 1, false, 3 * plain},
        {"slowed by 3 at fast-forward", 3, 3, false, 3 * plain},
        {"after the slow ended", 3, 1, true, plain},
    };
    for (const Case& c : cases) EXPECT_EQ(stepsToTheHit(c.slow, c.speed, c.slowEndsFirst), c.expected) << c.name;
}

// A slow renewed keeps its first factor; a stun stops the sprite where it
// is and the slowed pace goes on after it; a sheet swapped for the blow keeps
// the slow; a slow that runs out mid-blow leaves the rest at full pace.
TEST_F(SlowedBlows, TheSlowedPaceHoldsThroughARenewalAStunAndASheetSwapAndEndsWithTheSlow) {
    const long long plain = stepsToTheHit(1, 1);
    ASSERT_GE(plain, 4);
    const int swapper = GameUnit::combinateUnitsArray.back();
    const long long plainSwapper = stepsToTheHitOf(swapper, 1, nullptr);
    ASSERT_GT(plainSwapper, 0);
    const auto slowBy = [](double f, int steps) { return [f, steps](GameUnit& u) { u.slaw(f, steps); }; };
    struct Case {
        const char* name;
        int type;
        std::function<void(GameUnit&)> before, started;
        long long expected;
    } cases[] = {
        {"a slow of 3 over a slow of 2", 1,
         [](GameUnit& u) {
             u.slaw(2, 100000);
             u.slaw(3, 100000);
         },
         nullptr, 2 * plain},
        // The stun's tenth count ends it before that step's frame.
        {"slowed by 2, stunned for 10 steps as the blow begins", 1, slowBy(2, 100000),
         [](GameUnit& u) { u.stun(10, false, 1); }, 2 * plain + 9},
        {"a sheet swapped for the blow while slowed by 2", swapper, slowBy(2, 100000), nullptr, 2 * plainSwapper},
        // Three slowed steps show a frame and a half; the slow's fourth count
        // ends it before that step's frame, and the rest come one a step.
        {"a slow of 2 that runs out four steps into the blow", 1, slowBy(2, 4), nullptr, plain + 2},
    };
    for (const Case& c : cases)
        for (int speed : {1, 3})
            EXPECT_EQ(stepsToTheHitOf(c.type, speed, c.before, c.started), c.expected) << c.name << " at speed " << speed;
}

}  // namespace
