// Step clocks: sprites and transitions that only their owner's ticks move.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/Display.h"
#include "platform/Runtime.h"
#include "platform/StepClock.h"

namespace {

class StepClockTest : public tv_test::HeadlessTest {
protected:
    // A playing sprite of an eight-frame sequence (no atlas: placeholders).
    static plat::SpritePtr sprite(plat::Group* parent = nullptr) {
        plat::SheetLayout l;
        for (int i = 0; i < 8; ++i) {
            plat::SheetFrame f;
            f.x = i * 10;
            f.width = f.height = 10;
            l.frames.push_back(f);
        }
        auto s = plat::newSprite(parent, plat::ImageSheet::create("images/none/clock.png", l), {{"attack", 1, 8}});
        s->play();
        return s;
    }
};

// What a battle does each display frame: `speed` game steps, each running
// its logic and then ticking the clock, then the display frame itself.
struct Battle {
    plat::StepClockPtr clock = plat::makeStepClock();
    int step = 0;
    void frame(int speed) {
        for (int i = 0; i < speed; ++i) {
            ++step;
            clock->step();
        }
        plat::runFrames(1);
    }
};

TEST_F(StepClockTest, HitFrameComesOnTheSameStepAtNormalSpeedAndAtFastForward) {
    // The hit is frame 4 of the attack: three steps after it starts, at
    // either speed, and each event inside the step that causes it (the
    // display loop used to jump three frames at once after all three steps).
    for (int speed : {1, 3}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        Battle b;
        auto s = sprite();
        s->timeScale = speed;  // what fast-forward does to sprites; ignored on a clock
        s->setClock(b.clock);
        std::vector<int> nextAt;
        int hitStep = 0;
        s->addSpriteListener([&](const plat::SpriteEvent& e) {
            if (e.phase != plat::SpritePhase::Next) return;
            nextAt.push_back(b.step);
            if (e.target->frame() == 4) hitStep = b.step;
        });
        while (b.step < 6) b.frame(speed);
        EXPECT_EQ(hitStep, 3);
        EXPECT_EQ(nextAt, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(s->frame(), 7);
        plat::runFrames(20);  // the display loop alone moves nothing
        EXPECT_EQ(s->frame(), 7);
        EXPECT_EQ(nextAt.size(), 6u);
    }
}

TEST_F(StepClockTest, SpritesTickInJoinOrderAndOnlyWhenLivePlayingAndShown) {
    auto clock = plat::makeStepClock();
    std::vector<std::string> log;
    auto a = sprite(), b = sprite(), paused = sprite(), hidden = sprite();
    a->name = "a";
    b->name = "b";
    plat::SpritePtr late;
    for (auto* s : {&b, &a, &paused, &hidden}) {
        (*s)->setClock(clock);
        (*s)->addSpriteListener([&log, &late, &clock](const plat::SpriteEvent& e) {
            log.push_back(e.target->name + std::to_string(e.target->frame()));
            if (!late) {  // joins during the tick: waits for the next one
                late = sprite();
                late->name = "late";
                late->setClock(clock);
                late->addSpriteListener(
                    [&log](const plat::SpriteEvent& ev) { log.push_back(ev.target->name + std::to_string(ev.target->frame())); });
            }
        });
    }
    a->setClock(clock);  // already on it: keeps its place
    paused->pause();
    auto offStage = plat::newGroup();
    offStage->insert(hidden);
    plat::stage()->detachInternal(offStage.get());
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"b2", "a2"}));
    log.clear();
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"b3", "a3", "late2"}));

    // Back to the display clock, and onto the clock again: last in order,
    // and never ticked twice for its two stays.
    log.clear();
    b->setClock(nullptr);
    EXPECT_FALSE(b->onStepClock());
    plat::runFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b4"}));
    b->setClock(clock);
    a->removeSelf();
    log.clear();
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"late3", "b5"}));
    EXPECT_EQ(clock->spriteCount(), 4u) << "the removed sprite is let go";
}

// A sprite standing still costs a tick nothing, yet one played again by an
// event of the same tick still moves in its turn if its turn is yet to come,
// exactly as a walk over every sprite in joining order would do.
TEST_F(StepClockTest, SpritesPlayedAgainDuringATickKeepTheirTurn) {
    auto clock = plat::makeStepClock();
    std::vector<std::string> log;
    auto before = sprite(), waker = sprite(), after = sprite(), last = sprite();
    before->name = "before";
    waker->name = "waker";
    after->name = "after";
    last->name = "last";
    for (auto* s : {&before, &waker, &after, &last}) {
        (*s)->setClock(clock);
        (*s)->addSpriteListener([&log](const plat::SpriteEvent& e) { log.push_back(e.target->name); });
    }
    before->pause();
    after->pause();
    clock->step();  // both let sleep
    EXPECT_EQ(log, (std::vector<std::string>{"waker", "last"}));
    log.clear();
    const int id = waker->addSpriteListener([&](const plat::SpriteEvent&) {
        before->play();  // its turn has passed: next tick
        after->play();   // its turn is still to come: this tick
    });
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"waker", "after", "last"}));
    waker->removeSpriteListener(id);
    log.clear();
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "waker", "after", "last"}));

    // Paused and played between ticks: back in its first place, not last.
    log.clear();
    waker->pause();
    clock->step();
    waker->play();
    clock->step();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "last", "before", "waker", "after", "last"}));
    EXPECT_EQ(clock->spriteCount(), 4u);
}

TEST_F(StepClockTest, TransitionsRunOnTicksOnly) {
    auto clock = plat::makeStepClock();
    auto r = plat::newRect(nullptr, 0, 0, 10, 10);
    int done = 0;
    plat::Tween t;
    t.time = 100;  // three ticks
    t.delay = 1000.0 / 30;  // one tick
    t.x = 30;
    t.onComplete = [&] { ++done; };
    auto h = plat::transitionTo(r, t, clock);
    ASSERT_TRUE(h.valid());
    plat::runFrames(10);
    EXPECT_EQ(r->x, 0);
    clock->step();  // the delay
    EXPECT_EQ(r->x, 0);
    clock->step();
    EXPECT_NEAR(r->x, 10, 1e-9);
    clock->step();
    EXPECT_NEAR(r->x, 20, 1e-9);
    EXPECT_TRUE(plat::transitionActive(h));
    clock->step();
    EXPECT_EQ(r->x, 30);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(plat::transitionActive(h));
    clock->step();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(clock->transitionCount(), 0u);

    // Cancelling works as for display transitions; a null clock is the display's.
    auto c = plat::transitionTo(r, t, clock);
    plat::cancelTransition(c);
    for (int i = 0; i < 5; ++i) clock->step();
    EXPECT_EQ(done, 1);
    auto d = plat::transitionTo(r, t, nullptr);
    plat::runFrames(5);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(plat::transitionActive(d));
}

TEST_F(StepClockTest, DroppingTheClockFreesItsWorkEvenFromInsideATick) {
    auto clock = plat::makeStepClock();
    auto s = sprite();
    s->setClock(clock);
    auto r = plat::newRect(nullptr, 0, 0, 10, 10);
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool completed = false;
    plat::Tween t;
    t.time = 1000;
    t.x = 100;
    t.onComplete = [held, &completed] { completed = true; };
    auto h = plat::transitionTo(r, std::move(t), clock);
    held.reset();
    // The owner lets go of its clock inside one of the clock's own events.
    s->addSpriteListener([&clock](const plat::SpriteEvent&) { clock.reset(); });
    std::weak_ptr<plat::StepClock> weakClock = clock;
    clock->step();
    EXPECT_TRUE(weakClock.expired());
    EXPECT_TRUE(watch.expired()) << "the transition's callback is let go";
    EXPECT_FALSE(plat::transitionActive(h));
    EXPECT_FALSE(completed);
    const int frame = s->frame();
    plat::runFrames(10);
    EXPECT_EQ(s->frame(), frame) << "a sprite of a dropped clock stands still";
    EXPECT_TRUE(s->onStepClock());
    s->setClock(nullptr);
    plat::runFrames(1);
    EXPECT_EQ(s->frame(), frame + 1);
}

}  // namespace
