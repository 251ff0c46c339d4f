/*
 * Injects finger events into a headless runtime and checks their two results: which events reach a
 * listener on multitouch's top object, and where the tracked field ends up and at what scale.
 * SetUp() gives each TouchTest a 4:3 view through track(), and a test may call track() again for
 * another screen shape, which also empties the record of events. The last argument of injectTouch
 * is the finger's number, which ties a landing to its moves and its lift. The geometry test at the
 * end needs no runtime and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/mathlib.h"
#include "core/multitouch.h"
#include "core/pinchlib.h"
#include "headless_fixture.h"
#include "platform/Runtime.h"

namespace {

using plat::TouchPhase;

struct Seen {
    TouchPhase phase;
    double x, y;
};

class TouchTest : public tv_test::HeadlessTest {
protected:
    // The base has to start the runtime first, because track() builds its group on the stage; the
    // macro leaves SetUp() if that start failed.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        track(pinchlib::computeMetrics(1024, 768, false, false));  // a 4:3 phone
    }
    // Swaps in a view. The old tracking goes before the metrics and the field it works with, and
    // the new field stands at its rest position, the centre of 1024 by 768, before tracking is
    // attached to it.
    void track(const pinchlib::Metrics& m) {
        multitouch::removeMListeners();
        pinchlib::setMetrics(m);
        if (field_) field_->removeSelf();
        field_ = plat::newGroup(plat::stage().get());
        field_->x = 512;
        field_->y = 384;
        multitouch::addMListeners(field_);
        seen_.clear();
        // Registered once for the whole test: the listener sits on the top object and not on the
        // field, so adding one at each track() would record events twice.
        if (!listener_)
            listener_ = multitouch::topObject()->addTouchListener([this](const plat::TouchEvent& e) {
                seen_.push_back({e.phase, e.x, e.y});
                return true;
            });
    }
    std::vector<TouchPhase> phases() const {
        std::vector<TouchPhase> p;
        for (auto& s : seen_) p.push_back(s.phase);
        return p;
    }
    // The field's edges lie on or outside the screen.
    void expectInBounds() const {
        const auto& m = pinchlib::metrics();
        const double s = field_->xScale;
        EXPECT_TRUE(std::isfinite(s));
        EXPECT_GE(s, m.defaultScale - 1e-9);
        // A record may carry a MAX_SCALE below defaultScale; the larger of the two is then the
        // limit, which leaves defaultScale as the one scale allowed.
        EXPECT_LE(s, std::max(m.MAX_SCALE, m.defaultScale) + 1e-9);
        // The field can shift only by the part that overhangs the screen. With defaultScale 1 and
        // s = 1.5 that is 0.5 * 512 = 256: at x = 768 the half width is also 768, so the left edge
        // lies exactly at 0.
        EXPECT_LE(std::fabs(field_->x - 512), std::max(0.0, s - m.defaultScale) * 512 + 1e-9);
        // Height has its own fit factor, so a view can have room up and down while it has none
        // sideways.
        EXPECT_LE(std::fabs(field_->y - 384), std::max(0.0, s - m.defaultScaleY) * 384 + 1e-9);
    }
    plat::GroupPtr field_;
    // Zero means that no listener is registered yet.
    int listener_ = 0;
    std::vector<Seen> seen_;
};

TEST_F(TouchTest, TapIsForwardedAsBeganAndEndedAtTheSameFieldPoint) {
    plat::injectTouch(TouchPhase::Began, 300, 200, 1);
    EXPECT_EQ(multitouch::touchPoints().size(), 1u);
    plat::injectTouch(TouchPhase::Ended, 300, 200, 1);
    ASSERT_EQ(phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    // The field is centred at scale 1, so field points equal the injected screen points.
    for (const auto& s : seen_) {
        EXPECT_DOUBLE_EQ(s.x, 300);
        EXPECT_DOUBLE_EQ(s.y, 200);
    }
    EXPECT_TRUE(multitouch::touchPoints().empty());
}

TEST_F(TouchTest, CancelledTouchIsNotATap) {
    plat::injectTouch(TouchPhase::Began, 300, 200, 1);
    plat::injectTouch(TouchPhase::Cancelled, 300, 200, 1);
    // The cancel removes the touch point but forwards nothing, so a listener that acts on Ended
    // stays idle and one that keeps state from Began gets no closing event.
    EXPECT_EQ(phases(), std::vector<TouchPhase>{TouchPhase::Began});
    EXPECT_TRUE(multitouch::touchPoints().empty());
}

TEST_F(TouchTest, SidewaysDragAtSmallestZoomMovesNothingAndLiftsAsATap) {
    plat::injectTouch(TouchPhase::Began, 300, 200, 1);
    for (int x = 310; x <= 400; x += 10) plat::injectTouch(TouchPhase::Moved, x, 200, 1);
    // At s = defaultScale the sideways range is (1 - 1) * 512 = 0. As the field could not follow
    // the finger, the lift still counts as a tap, at the place of the lift and not of the landing.
    EXPECT_DOUBLE_EQ(field_->x, 512);
    plat::injectTouch(TouchPhase::Ended, 400, 200, 1);
    EXPECT_EQ(seen_.back().phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(seen_.back().x, 400);
}

TEST_F(TouchTest, DragThatMovesTheFieldIsNoTapAndGlidesOn) {
    track(pinchlib::computeMetrics(1920, 1080, false, false));  // 16:9: the field moves up and down
    plat::injectTouch(TouchPhase::Began, 500, 300, 1);
    plat::injectTouch(TouchPhase::Moved, 500, 303, 1);
    EXPECT_DOUBLE_EQ(field_->y, 387);
    plat::injectTouch(TouchPhase::Ended, 500, 303, 1);
    // The lift itself is not forwarded: after a drag that shifted the field, an Ended would act on
    // whatever lies under the finger.
    EXPECT_EQ(phases(), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved}));

    ASSERT_TRUE(pinchlib::gliding());
    plat::runFrames(1);
    // The glide repeats the last move's 3 units first, 387 + 3, and each later step is nine tenths
    // of the one before.
    EXPECT_NEAR(field_->y, 390, 1e-9);
    // The step falls below 1 after eleven cuts (3 * 0.9^11 is about 0.94), so 40 frames are more
    // than the glide needs.
    plat::runFrames(40);
    EXPECT_FALSE(pinchlib::gliding());
    const double rest = field_->y;
    // 387 + 3 + 2.7 + 2.43 = 395.13, so passing 395 takes at least three gliding frames.
    EXPECT_GT(rest, 395);  // 3 + 2.7 + 2.43 + ... until under 1 a frame
    expectInBounds();
}

TEST_F(TouchTest, DesktopViewNeverMovesAndEveryLiftIsATap) {
    track(pinchlib::computeMetrics(1920, 1080, false, true));
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    plat::injectTouch(TouchPhase::Began, 600, 300, 2);
    plat::injectTouch(TouchPhase::Moved, 300, 250, 1);
    plat::injectTouch(TouchPhase::Moved, 700, 350, 2);
    // The fingers went from 200 to about 412 apart, yet neither scale nor position may change on
    // this view.
    EXPECT_DOUBLE_EQ(field_->xScale, 1);
    EXPECT_DOUBLE_EQ(field_->x, 512);
    EXPECT_DOUBLE_EQ(field_->y, 384);
    plat::injectTouch(TouchPhase::Ended, 700, 350, 2);
    plat::injectTouch(TouchPhase::Moved, 200, 200, 1);
    plat::injectTouch(TouchPhase::Ended, 200, 200, 1);
    // What decides is whether the view moved, not how far the finger travelled or that a second
    // finger was down.
    EXPECT_EQ(seen_.back().phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(seen_.back().x, 200);
}

TEST_F(TouchTest, TwoFingersForwardNothingUntilOneLifts) {
    plat::injectTouch(TouchPhase::Began, 400, 384, 1);
    plat::injectTouch(TouchPhase::Began, 600, 384, 2);
    ASSERT_EQ(multitouch::touchPoints().size(), 2u);
    // Drops what the landings forwarded, so that the checks below see only the pinch and the
    // lifts.
    seen_.clear();
    // A gentle pinch about the field's centre: it zooms without dragging.
    plat::injectTouch(TouchPhase::Moved, 399, 384, 1);
    plat::injectTouch(TouchPhase::Moved, 601, 384, 2);
    EXPECT_TRUE(seen_.empty());
    // The distance grew from 200 to 202, a small zoom that is enough to tell it from none.
    EXPECT_GT(field_->xScale, 1);

    plat::injectTouch(TouchPhase::Ended, 601, 384, 2);
    // The first lift of a pair is swallowed; from here on the remaining finger is forwarded like a
    // single one.
    EXPECT_TRUE(seen_.empty());
    plat::injectTouch(TouchPhase::Moved, 398, 384, 1);
    plat::injectTouch(TouchPhase::Ended, 398, 384, 1);
    EXPECT_EQ(phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Ended}));
}

TEST_F(TouchTest, FingerLandingCloseToAnotherJoinsItsTouchPoint) {
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    plat::injectTouch(TouchPhase::Began, 420, 310, 2);
    // The landings are about 22 apart (20 across, 10 down). The shared point takes the newer
    // position, and lifting the second finger alone removes it.
    ASSERT_EQ(multitouch::touchPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(multitouch::touchPoints()[0]->x, 420);
    plat::injectTouch(TouchPhase::Ended, 420, 310, 2);
    EXPECT_TRUE(multitouch::touchPoints().empty());
}

TEST_F(TouchTest, ZoomStaysWithinItsLimitsAndTheEdgesOffScreen) {
    // Spread far apart, then pinch close together, checking every step.
    plat::injectTouch(TouchPhase::Began, 500, 380, 1);
    plat::injectTouch(TouchPhase::Began, 540, 390, 2);
    for (int k = 1; k <= 20; ++k) {
        plat::injectTouch(TouchPhase::Moved, 500 - 20 * k, 380 - 5 * k, 1);
        plat::injectTouch(TouchPhase::Moved, 540 + 20 * k, 390 + 7 * k, 2);
        expectInBounds();
    }
    // The distance grew from about 41 to 876, some 21 times, so the scale is held at the upper
    // limit.
    EXPECT_DOUBLE_EQ(field_->xScale, 1.5);
    // The pair now sweeps left while its distance shrinks from about 70 to 22, which tests the
    // position limits and the lower zoom limit together.
    for (int k = 19; k >= 0; --k) {
        plat::injectTouch(TouchPhase::Moved, 100 + 20 * k, 280 - 3 * k, 1);
        plat::injectTouch(TouchPhase::Moved, 120 + 20 * k, 290, 2);
        expectInBounds();
    }
    EXPECT_DOUBLE_EQ(field_->xScale, 1);
}

TEST_F(TouchTest, TwoFingersOnOneSpotKeepTheZoomValid) {
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    plat::injectTouch(TouchPhase::Began, 500, 300, 2);
    plat::injectTouch(TouchPhase::Moved, 560, 300, 2);  // zoom in a little first
    // The distance becomes 0 here. A plain ratio of new to old distance would give 0 / 0 on the
    // next move and a division by zero when the fingers part.
    plat::injectTouch(TouchPhase::Moved, 400, 300, 2);  // onto the first finger
    expectInBounds();
    plat::injectTouch(TouchPhase::Moved, 400, 300, 1);  // both still on one spot
    expectInBounds();
    plat::injectTouch(TouchPhase::Moved, 470, 300, 2);  // and apart again
    expectInBounds();
    plat::injectTouch(TouchPhase::Moved, 600, 320, 2);
    expectInBounds();
    EXPECT_TRUE(std::isfinite(field_->x) && std::isfinite(field_->y));
}

TEST_F(TouchTest, ScreensWiderThanTwoToOneKeepAConsistentView) {
    pinchlib::Metrics wide = pinchlib::computeMetrics(2560, 1080, false, false);  // 21:9
    EXPECT_GE(wide.MAX_SCALE, wide.defaultScale);
    // Also a record whose zoom limit lies under its fit factor.
    pinchlib::Metrics inverted = wide;
    inverted.MAX_SCALE = 1.5;
    for (const auto& m : {wide, inverted}) {
        track(m);
        plat::injectTouch(TouchPhase::Began, 400, 300, 1);
        plat::injectTouch(TouchPhase::Began, 600, 300, 2);
        plat::injectTouch(TouchPhase::Moved, 300, 250, 1);
        plat::injectTouch(TouchPhase::Moved, 700, 260, 2);
        // The fingers double their distance, but neither record leaves room to zoom, so the scale
        // stays at the fit factor and x has no range.
        EXPECT_DOUBLE_EQ(field_->xScale, m.defaultScale);
        EXPECT_DOUBLE_EQ(field_->x, 512);
        expectInBounds();
        plat::injectTouch(TouchPhase::Ended, 700, 260, 2);
        plat::injectTouch(TouchPhase::Ended, 300, 250, 1);
        // Gives a glide time to run after the lifts, since it moves the field without any finger.
        plat::runFrames(30);
        expectInBounds();
    }
}

TEST_F(TouchTest, ScalePointFollowsTheView) {
    EXPECT_DOUBLE_EQ(pinchlib::getScalePoint({123, 456}).x, 123);
    EXPECT_DOUBLE_EQ(pinchlib::getScalePoint({123, 456}).y, 456);
    pinchlib::scenePoint().scale = 1.5;
    EXPECT_DOUBLE_EQ(pinchlib::getScalePoint({512, 384}).x, 512);
    EXPECT_DOUBLE_EQ(pinchlib::getScalePoint({512, 384}).y, 384);
    // The offset from the centre is divided by the scale: 512 + 300 / 1.5 = 712. The centre itself
    // stays where it is.
    EXPECT_DOUBLE_EQ(pinchlib::getScalePoint({812, 384}).x, 712);
}

TEST_F(TouchTest, RemovingTheTrackingDropsItsTouchPoints) {
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    multitouch::removeMListeners();
    EXPECT_TRUE(multitouch::touchPoints().empty());
    seen_.clear();
    // Neither the late lift of a finger that was down before the removal nor a new landing may
    // reach the listener.
    plat::injectTouch(TouchPhase::Ended, 400, 300, 1);
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(field_->numChildren(), 0u);
}

TEST(MathLib, RotationByZeroKeepsThePoint) {
    const mathlib::Pt p{3.25, -7.5}, c{100, 40};
    const mathlib::Pt r = mathlib::rotateAboutPoint(p, c, 0);
    // Compared exactly, without a tolerance: a turn by zero must not bring in rounding.
    EXPECT_EQ(r.x, p.x);
    EXPECT_EQ(r.y, p.y);
    // Angles are in degrees, and a positive quarter turn takes the x axis to the y axis.
    const mathlib::Pt q = mathlib::rotateAboutPoint({10, 0}, {0, 0}, 90);
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 10, 1e-12);
    // The difference goes across the wrap at 360, so it is 20 and not 340.
    EXPECT_DOUBLE_EQ(mathlib::smallestAngleDiff(350, 10), 20);
    EXPECT_DOUBLE_EQ(mathlib::lengthOf({0, 0}, {3, 4}), 5);
}

}  // namespace
