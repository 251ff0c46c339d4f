// A slowed unit's animations on the battle's step clock.
#include <gtest/gtest.h>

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
        GameUnitPtr target = GameEngine::createManInPos(500, 560, 48, TEAM_ENEMY);
        GameUnitPtr u = GameEngine::createManInPos(500, 560, 1, TEAM_PLAYER);
        target->maxHp = target->hp = 1e6;
        target->armor = 0;
        target->speed = 0;
        if (slow > 1) u->slaw(slow, slowEndsFirst ? 2 : 100000);
        if (slowEndsFirst) {
            if (!framesUntil([&] { return !u->isSlowed; }, 50)) return -1;
        }
        GameEngine::setSpeed(speed);
        u->currentTarget = target;
        u->attackKind = 1;
        u->tryToAttack();
        if (!u->guySprite || !u->isAttacking) return -1;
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

}  // namespace
