// The headless clock, timers, frame listeners, transitions, input and scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "platform/System.h"

namespace {

// Adds nothing to the base fixture. Its tests rely on a clock that starts at frame 0 and moves
// 1000/30 ms a frame, so 3 frames are 100 ms.
class PlatformRuntime : public tv_test::HeadlessTest {};

TEST_F(PlatformRuntime, RepeatingTimerLandsOnExactFrames) {
    std::vector<long long> frames;
    double lastMs = 0;
    // The callback receives its firing number, counted from 1, and the last argument limits the
    // timer to 30 firings.
    plat::performWithDelay(100, [&](int n) {
        EXPECT_EQ(n, static_cast<int>(frames.size()) + 1);
        frames.push_back(plat::frameCount());
        lastMs = plat::nowMs();
    }, 30);
    // 30 frames more than the timer needs, so a 31st firing would show up in the count.
    plat::runFrames(120);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames.front(), 3);
    // The 30th firing is due at 3000 ms, which is frame 90. Rounding error that built up over the
    // repeats could push it into frame 91.
    EXPECT_EQ(frames.back(), 90);
    EXPECT_DOUBLE_EQ(lastMs, 3000);
}

TEST_F(PlatformRuntime, ShortTimerCatchesUpWithinFrames) {
    std::vector<int> perFrame;
    int calls = 0;
    // A count of 0 repeats without end. Each due time follows from the previous due time, not from
    // the frame that served it; otherwise the timer could fire only once a frame.
    plat::performWithDelay(20, [&](int) { ++calls; }, 0);
    for (int f = 0; f < 6; ++f) {
        int before = calls;
        plat::runFrames(1);
        perFrame.push_back(calls - before);
    }
    // 20 ms against 33.3 ms frames: due at 20, 40 60, 80 100, 120, 140 160, 180 200.
    EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 2, 1, 2, 2}));
}

TEST_F(PlatformRuntime, TimerFirstFiresInFirstFrameAtOrAfterItsDueTime) {
    struct Case {
        double delay;
        long long frame;
    };
    plat::runFrames(5);  // t = 166.67
    // From 166.67 ms, a delay of 0 waits for the next frame, 6. One of 1000/30 is due exactly at
    // frame 6 and must not slip to 7, while 34 is due at 200.67, just after frame 6, and goes to
    // 7. A delay of 200 is due at 366.67, which is frame 11.
    for (Case c : {Case{0, 6}, Case{1000.0 / 30, 6}, Case{34, 7}, Case{50, 7}, Case{200, 11}}) {
        long long fired = -1;
        plat::performWithDelay(c.delay, [&fired](int) { fired = plat::frameCount(); });
        long long start = plat::frameCount();
        plat::runFrames(10);
        // Counts from the frame the timer was made in and adds the 5 warm-up frames, to match the
        // frame numbers in the table.
        EXPECT_EQ(fired - start + 5, c.frame) << "delay " << c.delay;
        // A new runtime for each case puts the clock back to the same starting point. It also
        // drops the old timer before the variable its callback refers to goes out of scope.
        plat::shutdown();
        ASSERT_TRUE(tv_test::startHeadless());
        plat::runFrames(5);
    }
}

TEST_F(PlatformRuntime, CancelPauseAndResumeAreSafeAnywhere) {
    int a = 0, b = 0;
    plat::TimerHandle ha, hb;
    // The handle is captured by reference because it is assigned only after the callback has been
    // made; the callback reads it later, when it fires.
    ha = plat::performWithDelay(10, [&](int n) {
        ++a;
        // The first frame ends at 33.3 ms, so firings are due at 10, 20 and 30. The second one
        // cancels the timer, so the one due at 30 is dropped and the count stays at 2.
        if (n == 2) {
            plat::cancelTimer(ha);
            plat::cancelTimer(ha);
            plat::cancelTimer(hb);  // due in this same frame: must not fire
        }
    }, 0);
    // Due at 33 ms, just inside the first frame but after the firing at 20 that cancels it.
    hb = plat::performWithDelay(33, [&](int) { ++b; }, 0);
    plat::runFrames(5);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    // An empty handle, an unknown one and ones already cancelled must all be accepted and do
    // nothing.
    plat::cancelTimer(plat::TimerHandle());
    plat::cancelTimer(plat::TimerHandle(9999));
    plat::pauseTimer(ha);
    plat::resumeTimer(hb);

    // Made at 166.7 ms, paused at 200 with 66.7 ms to go, resumed at 500: fires at 566.7.
    long long firedAt = -1;
    auto h = plat::performWithDelay(100, [&](int) { firedAt = plat::frameCount(); });
    plat::runFrames(1);
    plat::pauseTimer(h);
    // A second pause must keep the 66.7 ms that the first one stored.
    plat::pauseTimer(h);
    plat::runFrames(9);
    EXPECT_EQ(firedAt, -1);
    plat::resumeTimer(h);
    plat::runFrames(5);
    // 566.7 ms is frame 17: the 9 frames spent paused don't count towards the delay.
    EXPECT_EQ(firedAt, 17);
}

// Many timers due in one frame fire in order of due time, then of age, with
// overdue repeats catching up among them; a timer resumed by a callback
// still joins the pass, one made by a callback waits for the next frame.
TEST_F(PlatformRuntime, ManyTimersInOneFrameFireByDueTimeThenAge) {
    std::vector<std::string> order;
    // Moves the clock to 33.3 ms, so the next frame covers everything due up to 66.7 ms.
    plat::runFrames(1);
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        // Three due times within the next frame, given in mixed order.
        const double delay = 10 + 10 * ((i * 7) % 3);
        plat::performWithDelay(delay, [&order, delay, i](int) {
            // Only the first three are recorded, one for each due time; the others make the queue
            // long.
            if (i < 3) order.push_back(std::to_string(static_cast<int>(delay)) + ":" + std::to_string(i));
        });
    }
    std::vector<int> repeats;
    plat::performWithDelay(12, [&](int k) { repeats.push_back(k); }, 2);  // due at 45 and 57
    // Due at 38.3 ms, before any of the numbered timers, so it would come first in the list if the
    // callback below didn't move it.
    plat::TimerHandle moved = plat::performWithDelay(5, [&](int) { order.push_back("resumed"); });
    // Due first of all, at 34.3 ms, so it runs while the other timers of this frame are still
    // waiting.
    plat::performWithDelay(1, [&](int) {
        // Paused overdue and resumed at once: due now, after the others.
        plat::pauseTimer(moved);
        plat::resumeTimer(moved);
        // Even with a delay of 0 it must wait a frame. Otherwise a callback that keeps making such
        // timers would never let the frame end.
        plat::performWithDelay(0, [&](int) { order.push_back("made in the pass"); });
    });
    plat::runFrames(1);
    // i = 0 is due at 10 ms, 1 at 20, 2 at 30.
    EXPECT_EQ(order, (std::vector<std::string>{"10:0", "20:1", "30:2", "resumed"}));
    EXPECT_EQ(repeats, (std::vector<int>{1, 2}));
    plat::runFrames(1);
    EXPECT_EQ(order.back(), "made in the pass");
}

TEST_F(PlatformRuntime, FrameListenersMayChangeTheListWhileCalled) {
    std::string order;
    int selfId = 0, lateId = 0;
    // The listener removes itself and then goes on using its captures, so the runtime must keep
    // the function alive until the call returns.
    selfId = plat::addFrameListener([&] {
        order += 'a';
        plat::removeFrameListener(selfId);
        lateId = plat::addFrameListener([&] { order += 'c'; });
    });
    int bId = plat::addFrameListener([&] { order += 'b'; });
    plat::runFrames(2);
    // Frame 1 calls a and b: removing a doesn't skip b, and c, added during the pass, isn't called
    // yet. Frame 2 calls b and c.
    EXPECT_EQ(order, "abbc");
    EXPECT_TRUE(plat::removeFrameListener(bId));
    EXPECT_TRUE(plat::removeFrameListener(lateId));
    // The result tells whether the id was still registered, so a second removal gives false.
    EXPECT_FALSE(plat::removeFrameListener(lateId));
}

// Easing is a pure function of its arguments, so this needs no fixture or running clock.
TEST(PlatformEase, EndsAndMidpoints) {
    using E = plat::Easing;
    for (E e : {E::Linear, E::InQuad, E::OutQuad, E::InOutQuad, E::InExpo, E::OutExpo, E::InOutExpo, E::OutBack,
                E::InBack}) {
        // The ends must be met even where the plain formula misses them: 2^(10(t - 1)) for InExpo
        // gives about 0.001 at t = 0. A tween would then jump at its start.
        EXPECT_NEAR(plat::ease(e, 0), 0, 1e-12) << static_cast<int>(e);
        EXPECT_NEAR(plat::ease(e, 1), 1, 1e-12) << static_cast<int>(e);
    }
    EXPECT_DOUBLE_EQ(plat::ease(E::InQuad, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(plat::ease(E::OutQuad, 0.5), 0.75);
    // The first half is 2t², so 2 x 0.0625 = 0.125.
    EXPECT_DOUBLE_EQ(plat::ease(E::InOutQuad, 0.25), 0.125);
    EXPECT_DOUBLE_EQ(plat::ease(E::InOutExpo, 0.5), 0.5);
    EXPECT_NEAR(plat::ease(E::InExpo, 0.5), std::pow(2.0, -5), 1e-12);
    EXPECT_GT(plat::ease(E::OutBack, 0.8), 1.0);  // overshoots, then settles
    EXPECT_LT(plat::ease(E::InBack, 0.2), 0.0);
}

TEST_F(PlatformRuntime, TransitionsReachTheirEndAndCompleteOnce) {
    auto r = plat::newRect(nullptr, 0, 0, 10, 10);
    int done = 0;
    plat::Tween t;
    t.time = 500;
    t.delay = 100;
    t.easing = plat::Easing::OutBack;
    // Only fields that are set are animated; y is left unset and is checked at the end.
    t.x = 300;
    t.alpha = 0.25;
    t.rotation = 90;
    t.onComplete = [&] { ++done; };
    auto h = plat::transitionTo(r, t);
    // 3 frames are 100 ms, exactly the delay, so x must still have its starting value.
    plat::runFrames(3);  // still in its delay
    EXPECT_DOUBLE_EQ(r->x, 0);
    plat::runFrames(7);  // 333 ms: 233 ms into the tween
    EXPECT_GT(r->x, 0);
    // The limit is 360 and not 300 because OutBack passes its target before coming back to it.
    EXPECT_LT(r->x, 300 * 1.2);
    EXPECT_TRUE(plat::transitionActive(h));
    plat::runFrames(8);  // 600 ms: ends exactly
    EXPECT_EQ(done, 1);
    // The end values are compared exactly, so the last step must land on the targets and not
    // merely near them.
    EXPECT_DOUBLE_EQ(r->x, 300);
    EXPECT_DOUBLE_EQ(r->alpha, 0.25);
    EXPECT_DOUBLE_EQ(r->rotation, 90);
    EXPECT_DOUBLE_EQ(r->y, 0);  // untouched fields stay
    EXPECT_FALSE(plat::transitionActive(h));
    // Runs well past the end to show that onComplete isn't called again.
    plat::runFrames(10);
    EXPECT_EQ(done, 1);

    // A linear tween halfway.
    plat::Tween lin;
    lin.time = 200;
    lin.xScale = 3;
    plat::transitionTo(r, lin);
    plat::runFrames(3);  // timed from when it was made: 100 ms in
    // From a scale of 1 towards 3, half of the 200 ms gives 2.
    EXPECT_NEAR(r->xScale, 2, 1e-9);
}

// Handles keep finding their own transition while others around them end
// and leave: every third of forty is cancelled part way, after the shorter
// ones have finished, and exactly the others complete.
TEST_F(PlatformRuntime, HandlesFindTheirTransitionWhileOthersEnd) {
    auto r = plat::newRect(nullptr, 0, 0, 10, 10);
    constexpr int kN = 40;
    std::vector<plat::TransitionHandle> handles;
    std::vector<int> completed(kN, 0);
    for (int i = 0; i < kN; ++i) {
        // No property is set, yet the transition must still run for its time and call onComplete.
        plat::Tween t;
        t.time = 100 + 50 * (i % 8);  // 100 to 450 ms
        t.onComplete = [&completed, i] { ++completed[static_cast<size_t>(i)]; };
        handles.push_back(plat::transitionTo(r, t));
    }
    plat::runFrames(7);  // 233 ms: the 100 and 150 ms ones are done and gone
    for (int i = 0; i < kN; ++i) {
        // At 233 ms the 100, 150 and 200 ms transitions have ended, which are those with i % 8 of
        // 0, 1 or 2.
        const bool ended = 100 + 50 * (i % 8) <= 233;
        EXPECT_EQ(plat::transitionActive(handles[static_cast<size_t>(i)]), !ended) << i;
        // Some of these have already ended, and cancelling them must not affect a transition that
        // is still running.
        if (i % 3 == 0) plat::cancelTransition(handles[static_cast<size_t>(i)]);
    }
    plat::runFrames(20);
    for (int i = 0; i < kN; ++i) {
        const bool ended = 100 + 50 * (i % 8) <= 233;
        // For example, 0 ended at 100 ms before its cancel and counts 1, 3 was cancelled before
        // its 250 ms and counts 0, and 4 was left alone and counts 1.
        EXPECT_EQ(completed[static_cast<size_t>(i)], ended || i % 3 != 0 ? 1 : 0) << i;
        EXPECT_FALSE(plat::transitionActive(handles[static_cast<size_t>(i)])) << i;
    }
    plat::cancelTransition(handles.back());  // long gone: nothing to do
    EXPECT_FALSE(plat::transitionActive(plat::TransitionHandle(1 << 30)));
}

TEST_F(PlatformRuntime, CancelledOrOrphanedTransitionsNeverComplete) {
    auto a = plat::newRect(nullptr, 0, 0, 10, 10);
    auto b = plat::newRect(nullptr, 0, 0, 10, 10);
    auto c = plat::newRect(nullptr, 0, 0, 10, 10);
    int completions = 0;
    plat::Tween t;
    t.time = 300;
    t.x = 100;
    t.onComplete = [&] { ++completions; };
    auto ha = plat::transitionTo(a, t);
    plat::transitionTo(b, t);
    // Two transitions on the same object, so that cancelling by object has to remove both.
    plat::transitionTo(b, t);
    plat::transitionTo(c, t);
    // 100 of the 300 ms: all four are under way when they are stopped in three ways, by handle, by
    // object and by removing the object.
    plat::runFrames(3);
    plat::cancelTransition(ha);
    plat::cancelTransitionsOf(b.get());
    c->removeSelf();
    // The shared pointer keeps the removed rect alive, so its position can still be read and must
    // no longer change.
    double cx = c->x;
    plat::runFrames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(a->x, 100);
    EXPECT_DOUBLE_EQ(c->x, cx);
    // Starting a transition on a removed object gives an invalid handle.
    EXPECT_FALSE(plat::transitionTo(c, t).valid());

    // onComplete may start the next tween on the same object.
    plat::Tween second;
    second.time = 100;
    second.y = 50;
    plat::Tween first;
    first.time = 100;
    first.x = 10;
    // Starts a transition from inside the completion pass, so the runtime must cope with its list
    // growing there. The tween is captured by reference and has to outlive the run.
    first.onComplete = [&] { plat::transitionTo(a, second); };
    plat::transitionTo(a, first);
    // 400 ms, enough for the two 100 ms tweens one after the other.
    plat::runFrames(12);
    EXPECT_DOUBLE_EQ(a->x, 10);
    EXPECT_DOUBLE_EQ(a->y, 50);
}

TEST_F(PlatformRuntime, FocusBindsLaterPhasesOfOneTouch) {
    std::vector<std::string> log;
    auto a = plat::newRect(nullptr, 100, 100, 50, 50);
    auto b = plat::newRect(nullptr, 400, 100, 50, 50);
    // The rect owns its listener, so capturing a shared pointer to the rect there would form a
    // cycle and it would never be freed.
    std::weak_ptr<plat::Rect> wa = a;
    a->addTouchListener([&](const plat::TouchEvent& e) {
        // Records where the touch started, so "@100" stays the same after the finger has moved to
        // 400.
        log.push_back("a" + std::to_string(static_cast<int>(e.phase)) + "@" + std::to_string(static_cast<int>(e.xStart)));
        if (e.phase == plat::TouchPhase::Began) plat::setFocus(wa.lock(), e.id);
        return true;
    });
    b->addTouchListener([&](const plat::TouchEvent& e) {
        log.push_back("b" + std::to_string(static_cast<int>(e.phase)));
        return true;
    });
    plat::injectTouch(plat::TouchPhase::Began, 100, 100, 1);
    plat::injectTouch(plat::TouchPhase::Moved, 400, 100, 1);  // over b, but a holds it
    plat::injectTouch(plat::TouchPhase::Began, 400, 100, 2);  // another finger is free
    plat::injectTouch(plat::TouchPhase::Ended, 400, 100, 1);
    EXPECT_EQ(plat::focusOf(1), nullptr);  // released with the touch
    plat::injectTouch(plat::TouchPhase::Moved, 400, 100, 2);  // no focus: hit test
    // Touch 1 goes to a in all its phases, though it moves and ends over b. Touch 2 goes to b each
    // time by position, because b never takes the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"a0@100", "a1@100", "b0", "a2@100", "b1"}));

    // Cancelled goes to the owner; a removed owner lets go.
    log.clear();
    plat::injectTouch(plat::TouchPhase::Began, 100, 100, 3);
    plat::injectTouch(plat::TouchPhase::Cancelled, 400, 100, 3);
    plat::injectTouch(plat::TouchPhase::Began, 100, 100, 4);
    // The test still holds a pointer to the rect, so it is the removal itself, not the object's
    // end, that must release the focus. The next move then finds b by position.
    a->removeSelf();
    plat::injectTouch(plat::TouchPhase::Moved, 400, 100, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"a0@100", "a3@100", "a0@100", "b1"}));
    EXPECT_EQ(plat::mousePosition().x, 400);  // touch 1 is the mouse
}

TEST_F(PlatformRuntime, EveryKeyListenerSeesEveryKey) {
    std::string seen;
    plat::addKeyListener([&](const plat::KeyEvent& e) {
        // Returning true doesn't stop the event here: the second listener sees the key as well,
        // after the first.
        seen += "1" + e.keyName + (e.phase == plat::KeyPhase::Down ? "v" : "^");
        return true;
    });
    int second = plat::addKeyListener([&](const plat::KeyEvent& e) { return seen += "2" + e.keyName, false; });
    plat::injectKey("escape", plat::KeyPhase::Down);
    EXPECT_EQ(seen, "1escapev2escape");
    EXPECT_TRUE(plat::removeKeyListener(second));
    plat::injectKey("a", plat::KeyPhase::Up);
    EXPECT_EQ(seen, "1escapev2escape1a^");
}

TEST(PlatformScript, ParsesLinesAndNamesTheBadOne) {
    std::string err;
    auto ok = plat::parseInputScript("# demo\n\n30 tap 512 384\n  5 key escape # back out\n40 shot out/a.png\n"
                                     "10 down 1.5 2\n11 move -3 4e2\n12 up 0 0\n",
                                     err);
    ASSERT_TRUE(ok) << err;
    // The comment line and the blank line are skipped, leaving 6 events; sorted by frame they are
    // 5, 10, 11, 12, 30 and 40.
    ASSERT_EQ(ok->size(), 6u);
    EXPECT_EQ((*ok)[0].frame, 5);  // ordered by frame
    EXPECT_EQ((*ok)[0].arg, "escape");
    EXPECT_EQ((*ok)[2].event, "move");
    EXPECT_DOUBLE_EQ((*ok)[2].y, 400);
    EXPECT_EQ((*ok)[5].arg, "out/a.png");

    // A faulty line and a piece of text that its error message must contain.
    struct Bad {
        const char* line;
        const char* expect;
    };
    // Numbers must be finite, so nan and 1e999, which overflows a double, are refused. Columns are
    // counted from 1: in "10 key a\x01" the control byte is the 9th.
    for (Bad b : {Bad{"10 tap 5", "X and Y"}, Bad{"10 tap 5 y", "numbers"}, Bad{"-1 tap 1 2", "frame"},
                  Bad{"ten tap 1 2", "frame"}, Bad{"10 jump 1 2", "unknown event 'jump'"}, Bad{"10", "event"},
                  Bad{"10 key", "key name"}, Bad{"10 key a b", "key name"}, Bad{"10 shot a.jpg", ".png"},
                  Bad{"10 tap 1 2 3", "X and Y"}, Bad{"10 tap nan 2", "numbers"}, Bad{"10 tap 1e999 2", "numbers"},
                  Bad{"10 key a\x01", "control byte \\x01 at column 9"}, Bad{"10\v tap 1 2", "control byte \\x0b"},
                  Bad{"10 jump\x1b[2J", "control byte \\x1b"}, Bad{"10 key \x7f", "control byte \\x7f"},
                  Bad{"10 w\xc3\xa9 1 2", "unknown event 'w\\xc3\\xa9'"}}) {
        err.clear();
        EXPECT_FALSE(plat::parseInputScript(std::string("# header\n1 tap 0 0\n") + b.line + "\n", err)) << b.line;
        EXPECT_NE(err.find("line 3"), std::string::npos) << err;
        EXPECT_NE(err.find(b.expect), std::string::npos) << err;
        // The message quotes parts of the input, so control bytes must be written as escapes; a
        // raw ESC could otherwise act on a terminal showing the error.
        for (char c : err) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << err;
    }
    // A NUL is a control byte like any other; a closing CR and tabs are blanks.
    EXPECT_FALSE(plat::parseInputScript(std::string("1 key a\0b\n", 10), err));
    EXPECT_NE(err.find("line 1: control byte \\x00"), std::string::npos) << err;
    auto crlf = plat::parseInputScript("1\ttap 1 2\r\n2 tap 1e300 -1e300\r\n", err);
    ASSERT_TRUE(crlf) << err;
    // Coordinates are held to one screen beyond each edge.
    EXPECT_EQ((*crlf)[1].x, 2 * plat::kScreenW);
    // x is held to -kScreenW..2 * kScreenW and y to the same range in screen heights. A finite but
    // huge value such as 1e300 is clamped, not refused.
    EXPECT_EQ((*crlf)[1].y, -plat::kScreenH);
}

TEST_F(PlatformRuntime, ScriptDrivesInputInItsFrameAndExitEndsTheRun) {
    plat::shutdown();
    std::string err;
    plat::RunConfig cfg;
    cfg.headless = true;
    // Only an upper limit: the exit request below has to end the run long before it.
    cfg.frames = 100;
    // Given out of order, so the key must come first because of its frame and not its place in the
    // script.
    cfg.script = *plat::parseInputScript("3 tap 200 200\n2 key space\n", err);
    ASSERT_TRUE(plat::init(cfg, err)) << err;
    std::vector<std::string> log;
    auto r = plat::newRect(nullptr, 200, 200, 20, 20);
    r->addTouchListener([&](const plat::TouchEvent& e) {
        log.push_back("touch" + std::to_string(static_cast<int>(e.phase)) + "@" + std::to_string(plat::frameCount()));
        return true;
    });
    plat::addKeyListener([&](const plat::KeyEvent& e) {
        log.push_back(e.keyName + "@" + std::to_string(plat::frameCount()));
        return true;
    });
    // Five frames, 166.7 ms. The frame count must stay at 5, so no further frame starts after the
    // request.
    plat::performWithDelay(1000.0 / 30 * 5, [](int) { plat::sys::requestExit(); });
    EXPECT_EQ(plat::run(), 0);
    EXPECT_EQ(plat::frameCount(), 5);
    // A key line gives a press and a release, and a tap gives Began and Ended, both within the one
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"space@2", "space@2", "touch0@3", "touch2@3"}));
}

TEST(PlatformAssets, PathsStayInsideTheRoot) {
    plat::setAssetRoot("/srv/game/");
    // The root's closing slash doesn't lead to a double one in the joined path.
    EXPECT_EQ(plat::assetPath("images/a.png").value_or(""), "/srv/game/images/a.png");
    // Refused are an empty path, a leading slash, a backslash, and any part that is empty, "." or
    // "..". This goes by the text alone: "images/./a.png" would stay inside the root but is
    // refused too.
    for (const char* bad : {"", "/etc/passwd", "../x.png", "images/../../x", "images/..", "a\\b", "a//b.png",
                            "./a.png", "images/", "images/./a.png"})
        EXPECT_FALSE(plat::assetPath(bad)) << bad;
    // Only a part that is exactly ".." counts, so a file name that merely starts with two dots is
    // allowed.
    EXPECT_TRUE(plat::assetPath("images/..hidden.png"));

    // A directory that exists, so the first read fails because of the missing file and not the
    // root.
    plat::setAssetRoot(::testing::TempDir());
    std::string text, err;
    EXPECT_FALSE(plat::readAssetText("no/such/file.json", text, err));
    EXPECT_NE(err.find("no/such/file.json"), std::string::npos) << err;
    // Reading goes through the same path rule, so it can't be used to leave the root.
    EXPECT_FALSE(plat::readAssetText("../escape.json", text, err));
    // The root is shared by the whole process; without this, tests run later would inherit the
    // temporary directory.
    plat::setAssetRoot(".");
}

}  // namespace
