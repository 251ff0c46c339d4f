#include <gtest/gtest.h>

#include <any>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/GameTimersManager.h"
#include "core/Observer.h"
#include "core_reset.h"

namespace {

class GameTimersTest : public ::testing::Test {
protected:
    void SetUp() override { tv_test::resetGameServices(); }
    void TearDown() override { tv_test::resetGameServices(); }

    // Runs passes until the log grows or the limit passes; answers the
    // 1-based pass in which it grew, 0 when it never did.
    int passOfFirstFire(const std::vector<std::string>& log, int limit = 20) {
        const size_t before = log.size();
        for (int p = 1; p <= limit; ++p) {
            GameTimersManager::doStep();
            if (log.size() > before) return p;
        }
        return 0;
    }
};

TEST_F(GameTimersTest, NStepsFireInTheNPlusFirstPassWithTheirData) {
    for (int steps : {0, 1, 2, 5}) {
        std::vector<std::string> log;
        std::any got;
        GameTimersManager::addTimer(steps, [&](const std::any& d) {
            got = d;
            log.push_back("fired");
        }, std::string("payload"));
        EXPECT_EQ(passOfFirstFire(log), steps + 1) << steps << " steps";
        EXPECT_EQ(std::any_cast<std::string>(got), "payload");
        EXPECT_EQ(log.size(), 1u);
        GameTimersManager::doStep();
        GameTimersManager::doStep();
        EXPECT_EQ(log.size(), 1u) << "one-shot";
        EXPECT_EQ(GameTimersManager::count(), 0u);
    }
}

TEST_F(GameTimersTest, TimersDueTogetherFireInTheOrderAdded) {
    std::vector<std::string> log;
    GameTimersManager::addTimer(1, [&] { log.push_back("a"); });
    GameTimersManager::addTimer(0, [&] { log.push_back("b"); });
    GameTimersManager::addTimer(1, [&] { log.push_back("c"); });
    GameTimersManager::doStep();
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(GameTimersTest, TimerAddedByACallbackWaitsForTheNextPass) {
    std::vector<std::string> log;
    GameTimersManager::addTimer(0, [&] {
        log.push_back("outer");
        GameTimersManager::addTimer(0, [&] { log.push_back("inner"); });
    });
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(GameTimersTest, RemovalInACallbackAndRefreshing) {
    std::vector<std::string> log;
    GameTimerPtr victim, status;
    // A timer removed by an earlier one in the pass it was due never fires.
    GameTimersManager::addTimer(2, [&] { GameTimersManager::removeTimer(victim); });
    victim = GameTimersManager::addTimer(2, [&] { log.push_back("victim"); });
    // Refreshing a status effect: the old timer goes, a new one takes its
    // place in the same pass, and only the new one fires.
    status = GameTimersManager::addTimer(2, [&] { log.push_back("old status"); });
    GameTimersManager::addTimer(1, [&] {
        GameTimersManager::removeTimer(status);
        status = GameTimersManager::addTimer(2, [&] { log.push_back("new status"); });
    });
    for (int i = 0; i < 8; ++i) GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"new status"}));
    EXPECT_EQ(GameTimersManager::count(), 0u);
}

TEST_F(GameTimersTest, RemovingIsSafeBeforeDuringAndAfterFiring) {
    int fired = 0;
    auto early = GameTimersManager::addTimer(3, [&] { ++fired; });
    EXPECT_TRUE(GameTimersManager::removeTimer(early));
    GameTimersManager::doStep();
    EXPECT_EQ(GameTimersManager::count(), 0u) << "leaves at the end of the next pass";

    GameTimerPtr self;
    self = GameTimersManager::addTimer(0, [&] {
        ++fired;
        EXPECT_TRUE(GameTimersManager::removeTimer(self));
    });
    auto done = GameTimersManager::addTimer(0, [&] { ++fired; });
    GameTimersManager::doStep();
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(GameTimersManager::removeTimer(done)) << "after it fired";
    EXPECT_TRUE(GameTimersManager::removeTimer(done)) << "twice";
    EXPECT_FALSE(GameTimersManager::removeTimer(nullptr));
    GameTimersManager::doStep();
    EXPECT_EQ(fired, 2);
}

TEST_F(GameTimersTest, ClearItDropsEverythingAlsoFromInsideAPass) {
    int fired = 0;
    for (int i = 0; i < 3; ++i) GameTimersManager::addTimer(i, [&] { ++fired; });
    GameTimersManager::clearIt();
    for (int i = 0; i < 5; ++i) GameTimersManager::doStep();
    EXPECT_EQ(fired, 0);

    // A battle torn down by a timer: the rest of that pass steps nothing
    // (the later timer due now must not fire), and a timer made after the
    // clear waits for the next pass.
    std::vector<std::string> log;
    auto keep = GameTimersManager::addTimer(0, [&] {
        log.push_back("teardown");
        GameTimersManager::clearIt();
        GameTimersManager::addTimer(0, [&] { log.push_back("next battle"); });
    });
    GameTimersManager::addTimer(0, [&] { log.push_back("dropped"); });
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"teardown"}));
    EXPECT_EQ(GameTimersManager::count(), 1u);
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"teardown", "next battle"}));
    EXPECT_TRUE(GameTimersManager::removeTimer(keep));
}

TEST_F(GameTimersTest, FractionalCountsRoundUpAndNegativeOnesFireAtOnce) {
    // A count no whole step reaches used to leave its timer counting for
    // ever; now every request waits a whole number of steps.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double steps;
        int whole;
    } cases[] = {{0, 0}, {0.2, 1}, {1.5, 2}, {2, 2}, {2.0000001, 3}, {-1, 0}, {-0.5, 0}, {nan, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameTimersManager::wholeSteps(c.steps), c.whole) << c.steps;
        std::vector<std::string> log;
        auto t = GameTimersManager::addTimer(c.steps, [&] { log.push_back("fired"); });
        EXPECT_EQ(t->totalTime, c.whole);
        EXPECT_EQ(passOfFirstFire(log), c.whole + 1) << c.steps;
        GameTimersManager::doStep();
        EXPECT_EQ(GameTimersManager::count(), 0u);
    }
    EXPECT_EQ(GameTimersManager::wholeSteps(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(GameTimersManager::wholeSteps(std::numeric_limits<double>::infinity()),
              std::numeric_limits<int>::max());
}

// ---- one set per battle --------------------------------------------------

TEST_F(GameTimersTest, SetsAreIsolatedAndTheDefaultTakesOverWithoutOne) {
    std::vector<std::string> log;
    GameTimersManager::addTimer(0, [&] { log.push_back("menu"); });
    {
        GameTimersManager::TimerSet first, second;
        GameTimersManager::setCurrent(&first);
        GameTimersManager::addTimer(0, [&] { log.push_back("first"); });
        GameTimersManager::addTimer(5, [&] { log.push_back("first late"); });
        GameTimersManager::setCurrent(&second);
        EXPECT_EQ(GameTimersManager::count(), 0u);
        GameTimersManager::addTimer(0, [&] { log.push_back("second"); });
        GameTimersManager::doStep();
        EXPECT_EQ(log, (std::vector<std::string>{"second"}));
        GameTimersManager::clearIt();  // only the current set
        EXPECT_EQ(first.count(), 2u);
        first.doStep();
        EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
        GameTimersManager::setCurrent(&first);
        EXPECT_EQ(GameTimersManager::current(), &first);
        // Dropped whole at teardown: its late timer never fires and the
        // calls fall back to the default set.
    }
    EXPECT_EQ(GameTimersManager::current(), nullptr);
    EXPECT_EQ(GameTimersManager::count(), 1u);
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "menu"}));
}

TEST_F(GameTimersTest, ASetDroppedByItsOwnCallbackEndsThePassSafely) {
    // The battle torn down from inside a timer of its own.
    struct Owner {
        GameTimerPtr timer;
    };
    auto set = std::make_unique<GameTimersManager::TimerSet>();
    GameTimersManager::setCurrent(set.get());
    std::vector<std::string> log;
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    owner->timer = GameTimersManager::addTimer(0, [&, owner] {
        log.push_back("teardown");
        set.reset();
        log.push_back(owner ? "still held" : "gone");  // its own captures outlive the call
    });
    GameTimersManager::addTimer(0, [&] { log.push_back("dropped"); });
    owner.reset();
    GameTimersManager::doStep();
    EXPECT_EQ(log, (std::vector<std::string>{"teardown", "still held"}));
    EXPECT_EQ(GameTimersManager::current(), nullptr);
    EXPECT_TRUE(watch.expired()) << "the cycle through the owner is broken after the pass";
}

TEST_F(GameTimersTest, AFiredTimerLetsGoOfWhatItsCallbackHeld) {
    // An owner that keeps its timer handle while the callback captures the
    // owner would otherwise never be freed.
    struct Owner {
        GameTimerPtr timer;
    };
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = owner;
    owner->timer = GameTimersManager::addTimer(0, [owner] { (void)owner; });
    auto cleared = std::make_shared<Owner>();
    std::weak_ptr<Owner> watchCleared = cleared;
    cleared->timer = GameTimersManager::addTimer(5, [cleared] { (void)cleared; });
    GameTimersManager::doStep();
    GameTimersManager::clearIt();
    owner.reset();
    cleared.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watchCleared.expired());
}

// ---- event bus --------------------------------------------------------

class ObserverTest : public ::testing::Test {
protected:
    void SetUp() override { tv_test::resetGameServices(); }
    void TearDown() override { tv_test::resetGameServices(); }
};

TEST_F(ObserverTest, ListenersHearInOrderWithTheData) {
    std::vector<std::string> log;
    auto record = [&](const std::string& who) {
        return [&log, who](const std::any& d) { log.push_back(who + ":" + std::any_cast<std::string>(d)); };
    };
    Observer::addEventListener("hideCursor", record("a"));
    const int b = Observer::addEventListener("hideCursor", record("b"));
    Observer::addEventListener("hideCursor", record("b"));  // the same listener twice is called twice
    Observer::addEventListener("showCursor", record("other"));
    Observer::dispatchEvent("hideCursor", std::string("x"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:x", "b:x", "b:x"}));

    EXPECT_TRUE(Observer::removeEventListener("hideCursor", b));
    EXPECT_FALSE(Observer::removeEventListener("hideCursor", b));
    EXPECT_FALSE(Observer::removeEventListener("showCursor", b)) << "registered under another name";
    EXPECT_FALSE(Observer::removeEventListener("nothing", b));
    log.clear();
    Observer::dispatchEvent("hideCursor", std::string("y"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:y", "b:y"}));
    Observer::dispatchEvent("noSuchEvent");  // nothing happens
}

TEST_F(ObserverTest, ANameGoesWithItsLastListener) {
    int calls = 0;
    const int id = Observer::addEventListener("showCursor", [&](const std::any&) { ++calls; });
    ASSERT_TRUE(Observer::hasEvent("showCursor"));
    EXPECT_TRUE(Observer::removeEventListener("showCursor", id));
    EXPECT_FALSE(Observer::hasEvent("showCursor"));
    Observer::dispatchEvent("showCursor");
    EXPECT_EQ(calls, 0);
}

TEST_F(ObserverTest, ListenersChangingDuringDispatch) {
    std::vector<std::string> log;
    int second = 0, selfId = 0;
    // The first listener removes itself and the one after it, and adds a
    // new one: the removed one is not called in this dispatch, the new one
    // only from the next.
    selfId = Observer::addEventListener("e", [&](const std::any&) {
        log.push_back("first");
        Observer::removeEventListener("e", selfId);
        Observer::removeEventListener("e", second);
        Observer::addEventListener("e", [&](const std::any&) { log.push_back("added"); });
    });
    second = Observer::addEventListener("e", [&](const std::any&) { log.push_back("second"); });
    Observer::addEventListener("e", [&](const std::any&) { log.push_back("third"); });
    Observer::dispatchEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    Observer::dispatchEvent("e");
    EXPECT_EQ(log, (std::vector<std::string>{"third", "added"}));
}

}  // namespace
