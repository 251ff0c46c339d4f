// The small battle widgets: floating labels, the health bar, the counting
// text and the level's touch back.
#include "core/GameData.h"
#include "core/pinchlib.h"
#include "core_sprites_fixture.h"
#include "widgets/AnimTextField.h"
#include "widgets/HpCounter.h"
#include "widgets/HpOut.h"
#include "widgets/MaskedBack.h"

using namespace sprites_test;

namespace {
// Adds nothing to SpritesFixture; it gives these tests a suite name of their own.
class Widgets : public SpritesFixture {
protected:
};
}  // namespace

TEST_F(Widgets, LabelRisesFadesAndGoesAfter61Steps) {
    effect("CreetHart", 1);
    auto layer = plat::newGroup();
    auto h = HpOut::create(100, 300, "12", layer, "CreetHart", {255, 0, 0});
    ASSERT_TRUE(h->icon);
    // Icon and text share the label's centre, 15 to each side; a label without an icon keeps its
    // text at 0.
    EXPECT_EQ(h->icon->x, -15);
    EXPECT_EQ(h->text->x, 15);
    EXPECT_EQ(h->text->font, "Baldur");
    EXPECT_EQ(h->text->color.g, 0);
    EXPECT_EQ(h->group->alpha, 0);
    double maxAlpha = 0;
    // The test steps the label by hand. doSome() returns true when the label is finished, which is
    // the caller's sign to drop it.
    for (int i = 1; i <= 60; ++i) {
        ASSERT_FALSE(h->doSome()) << i;
        // The peak has to be caught on the way, because the label starts at alpha 0 and is already
        // down to 0.2 after step 60.
        maxAlpha = std::max(maxAlpha, h->group->alpha);
    }
    EXPECT_DOUBLE_EQ(maxAlpha, 1);
    EXPECT_NEAR(h->group->alpha, 0.2, 1e-9);
    EXPECT_TRUE(h->doSome());
    EXPECT_EQ(h->group->parent(), nullptr);
    // The label rises one unit a step, and the finishing call moves it too: 300 - 61 = 239.
    EXPECT_EQ(h->group->y, 300 - 61);
    // The label may have let go of its icon by now, so the pointer is tested before use.
    EXPECT_FALSE(EffectsEngine::isRegistered(h->icon ? h->icon.get() : nullptr));
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());

    auto plain = HpOut::create(0, 0, "5 Gold", layer);
    EXPECT_EQ(plain->text->x, 0);
    plain->remove();
    // A label removed early reports itself finished at the next step, so a loop over labels needs
    // no special case.
    EXPECT_TRUE(plain->doSome());
}

TEST_F(Widgets, HealthBarFramesStayOnTheSheet) {
    effect("HpCounter", 25);
    auto bar = HpCounter::create(plat::newGroup());
    ASSERT_TRUE(bar->sprite);
    EXPECT_EQ(bar->sprite->frame(), 25);
    // The cases fit 1 + floor(24 * hp / maxHp): 99 of 100 gives 23.76 and so frame 24, which keeps
    // the full frame for full health, and 1 of 100 gives frame 1. Health above the maximum stays
    // at 25. With a maximum of zero or less there is no ratio, so any health shows full and none
    // shows empty.
    struct Case {
        double hp, maxHp;
        int frame;
    } cases[] = {{50, 100, 13}, {0, 100, 1}, {100, 100, 25}, {99, 100, 24}, {1, 100, 1},
                 {150, 100, 25}, {5, 0, 25},   {0, 0, 1},       {3, -10, 25}};
    for (const auto& c : cases) {
        bar->setProgress(c.hp, c.maxHp);
        EXPECT_EQ(bar->sprite->frame(), c.frame) << c.hp << "/" << c.maxHp;
    }
    // Frame 13 tells an ignored call from a clamped one: clamping -5 to zero would show frame 1.
    bar->setProgress(50, 100);
    bar->setProgress(-5, 100);  // changes nothing
    EXPECT_EQ(bar->sprite->frame(), 13);
    bar->clearIt();
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
    bar->setProgress(10, 100);  // after clearIt: nothing to show, no crash
}

TEST_F(Widgets, CountersOnOneTextAddUp) {
    auto t = plat::newText(nullptr, "100", 0, 0, "Baldur", 18);
    auto a = AnimTextField::create(t, 25, 10);
    EXPECT_EQ(t->text, "100");
    plat::runFrames(5);
    // The share of a frame is 25 / 10 cut to 2, so five frames add 10. Nine frames add 18, and the
    // tenth adds the missing 7.
    EXPECT_EQ(t->text, "110");  // 2 a frame
    plat::runFrames(5);
    EXPECT_EQ(t->text, "125");  // and the remainder 5 on the tenth
    EXPECT_TRUE(a->done());

    t->text = "50";
    // Both counters must add their share to the text as it stands; if each wrote its own total,
    // one would wipe out the other. Here 50 + 10 - 4 = 56, and neither needs the caller to keep
    // the returned pointer.
    AnimTextField::create(t, 10, 10);
    AnimTextField::create(t, -4, 10);
    plat::runFrames(12);
    EXPECT_EQ(t->text, "56");

    t->text = "0";
    // -7 / 10 is cut toward zero, so nothing shows for nine frames and the whole -7 arrives on the
    // tenth.
    AnimTextField::create(t, -7, 10);
    plat::runFrames(9);
    EXPECT_EQ(t->text, "0");
    plat::runFrames(1);
    EXPECT_EQ(t->text, "-7");
}

TEST_F(Widgets, DelayedCounterAndItsCallback) {
    auto t = plat::newText(nullptr, "0", 0, 0, "Baldur", 18);
    int done = 0;
    AnimTextField::create(t, 60, 60, 300, [&] { ++done; });
    plat::runFrames(8);  // 267 ms
    EXPECT_EQ(t->text, "0");
    plat::runFrames(1);  // 300 ms: the first count
    EXPECT_EQ(t->text, "1");
    // The count needs 59 more frames; the two spare ones show that it stops at 60 and calls back
    // only once.
    plat::runFrames(61);
    EXPECT_EQ(t->text, "60");
    EXPECT_EQ(done, 1);
}

TEST_F(Widgets, CounterOnATextTakenDownEndsQuietly) {
    auto bar = plat::newGroup();
    auto t = plat::newText(bar.get(), "10", 0, 0, "Baldur", 18);
    int done = 0;
    auto a = AnimTextField::create(t, 30, 10, 0, [&] { ++done; });
    plat::runFrames(2);
    bar->removeSelf();
    // The test still holds the text, so it stays readable after its bar is gone. Ten frames would
    // complete the count, so the twelve below would expose a counter that was still running.
    const std::string shown = t->text;
    plat::runFrames(12);
    EXPECT_EQ(t->text, shown);
    // done() also becomes true for a counter that was cut short, so only the callback tells a
    // completed count.
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(a->done());
}

TEST_F(Widgets, TouchBackUsesTheMapLevelsImage) {
    // Levels 112 and 12 share one image, while a low number such as 7 is used as it is.
    EXPECT_EQ(MaskedBack::touchImagePath(112), "images/levelBacks/levelTouchBack12.png");
    EXPECT_EQ(MaskedBack::touchImagePath(7), "images/levelBacks/levelTouchBack7.png");
}

TEST_F(Widgets, TouchBackIsOneGroupMovedBetweenContainers) {
    auto c1 = plat::newGroup();
    auto c2 = plat::newGroup();
    auto a = MaskedBack::create(c1);
    // create() also moves the container it is given, so a caller's own position has to be set
    // afterwards.
    EXPECT_EQ(c1->x, -300);
    auto b = MaskedBack::create(c2);
    EXPECT_EQ(a, b);
    // The one group changes its parent, so the first container is left without a touch back.
    EXPECT_EQ(b->parent(), c2.get());
    MaskedBack::remove();
    EXPECT_EQ(MaskedBack::touchBack(), nullptr);
    MaskedBack::remove();  // again: nothing
}

TEST_F(Widgets, TouchBackCatchesBandTapsUntilHidden) {
    effect("ShowPlaceCross", 15);
    // The level's touch image: the left half passes taps (bad ground), the
    // right half lets them through to the order catchers.
    {
        plat::Canvas c(1024, 768);
        c.clear({0, 0, 0, 255});
        c.fillRect(0, 0, 512, 768, {255, 255, 255, 255});
        std::filesystem::create_directories(tempDir() / "images/levelBacks");
        std::string err;
        ASSERT_TRUE(c.savePNG((tempDir() / "images/levelBacks/levelTouchBack3.png").string(), err)) << err;
    }
    // Has to match the number in the image's file name, and is set before the touch back is
    // created.
    GameData::get().CurrentLevel = 3;
    // At scale 1 a cross can be expected at the same x as the tap.
    pinchlib::resetView(1);
    auto fx = plat::newGroup();
    EffectsEngine::setStage(fx);
    // Below the touch back: an order catcher over the whole screen.
    int below = 0;
    // Created before the touch back, so it lies beneath and gets only the taps that the touch back
    // lets through.
    auto catcher = plat::newRect(nullptr, 512, 384, 1024, 768);
    catcher->addTouchListener([&](const plat::TouchEvent&) {
        ++below;
        return true;
    });
    // The battle's container, placed here so that the left band covers
    // screen x 0..300 and the level rectangle 300..1324.
    auto container = plat::newGroup();
    MaskedBack::create(container);
    EXPECT_EQ(container->x, -300);
    // 812 is 300 + 512, the centre of the level rectangle. It is set after create(), which puts
    // the container at -300.
    container->x = 812;
    container->y = 384;

    auto tap = [&](double x, double y) {
        touch(plat::TouchPhase::Began, x, y);
        touch(plat::TouchPhase::Ended, x, y);
    };
    tap(100, 384);  // the band beside the level
    EXPECT_EQ(below, 0);
    // One cross for the whole tap, although the tap is two events.
    ASSERT_EQ(EffectsEngine::effectsArray().size(), 1u);
    EXPECT_EQ(EffectsEngine::effectsArray()[0]->type, "ShowPlaceCross");
    EXPECT_EQ(EffectsEngine::effectsArray()[0]->x, 100);
    EXPECT_EQ(EffectsEngine::effectsArray()[0]->parent(), fx.get());
    // Screen x 500 is image x 200, in the white half, which is caught. The first cross is still
    // there because no frame has run.
    tap(500, 384);  // bad ground of the level
    EXPECT_EQ(below, 0);
    EXPECT_EQ(EffectsEngine::effectsArray().size(), 2u);
    tap(900, 384);  // good ground: through to the catcher
    // Screen x 900 is image x 600, in the black half. The catcher counts the landing and the lift,
    // so a tap adds 2.
    EXPECT_EQ(below, 2);
    MaskedBack::hide();
    tap(100, 384);
    // Hidden, the touch back lets even the band's taps through; after show() the count must stay
    // at 4.
    EXPECT_EQ(below, 4);
    MaskedBack::show();
    tap(100, 384);
    EXPECT_EQ(below, 4);
}
