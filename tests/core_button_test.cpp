// The button widget: skin tables, touch phases, owner states, removal.
#include <cstdlib>

#include "core/SheetCatalogue.h"
#include "core_sprites_fixture.h"
#include "headless_fixture.h"

using namespace sprites_test;
using plat::TouchPhase;

namespace {

class ButtonTest : public SpritesFixture {
protected:
    // Registers a sheet with the given number of frames before building the button on it. Buttons
    // stand at 200, 200, where the tests touch, and all those of one test share the click counter.
    ButtonPtr make(const std::string& skin, int frames, ButtonId id = {}) {
        effect(skin, frames);
        return Button::create(
            skin,
            [this](const ButtonPtr& b) {
                ++clicks_;
                // The look is noted inside the callback because it changes again within a few
                // frames; checked after the tap, it would say nothing about the order.
                lookAtClick_ = b->currentSkin;
                if (onClick_) onClick_(b);
            },
            nullptr, std::move(id), 200.0, 200.0);
    }
    int clicks_ = 0;
    std::string lookAtClick_;
    std::function<void(const ButtonPtr&)> onClick_;
};

}  // namespace

// A range is a first frame and a length, listed in the order normal, pressed, released, disabled,
// active, locked. In the flag's table {15, 15} means frames 15 to 29.
TEST_F(ButtonTest, SkinTablesByName) {
    using R = UnitsLoader::FrameRanges;
    EXPECT_EQ(Button::frameTable("buttons/noEntry"), (R{{1, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}}));
    EXPECT_EQ(Button::frameTable("buttons/magicIcon/BtnHeroMagicIcon17"),
              (R{{1, 1}, {2, 1}, {2, 1}, {3, 1}, {4, 1}, {3, 1}}));
    EXPECT_EQ(Button::frameTable("buttons/mapMenu/BtnFlagStart"),
              (R{{1, 30}, {15, 1}, {15, 15}, {1, 30}, {1, 1}, {1, 1}}));

    auto icon = make("buttons/magicIcon/BtnHeroMagicIcon3", 4, 3);
    // Active is the fifth look, and the magic icon table gives it {4, 1}, hence frame 4. The plain
    // button below is disabled, the fourth look, which its table maps to frame 2.
    icon->setActiv();
    EXPECT_EQ(icon->skin->sheetFrame(), 4);
    EXPECT_EQ(icon->idInt(), 3);
    auto plain = make("buttons/noEntry", 2, "quit");
    plain->disable();
    EXPECT_EQ(plain->skin->sheetFrame(), 2);
    EXPECT_EQ(plain->idText(), "quit");
}

TEST_F(ButtonTest, TapClicksOnceAfterTheReleasedLookStarted) {
    auto b = make("buttons/btnT", 3);
    ASSERT_EQ(b->currentSkin, "move1");
    touch(TouchPhase::Began, 200, 200);
    EXPECT_EQ(b->currentSkin, "move2");
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(lookAtClick_, "move3");
    // The released look needs a few frames to finish, and only then does the button go back to its
    // resting look.
    plat::runFrames(3);
    EXPECT_EQ(b->currentSkin, "move1");

    b->setActiv();
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    plat::runFrames(3);
    EXPECT_EQ(b->currentSkin, "move5");  // back to active, not normal
    EXPECT_EQ(clicks_, 2);
}

TEST_F(ButtonTest, FingerThatLeavesTheButtonReleasesWithoutAClick) {
    auto b = make("buttons/btnT", 3);
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Moved, 205, 203);
    EXPECT_EQ(b->currentSkin, "move2");
    // Leaving the button ends the press at once; the later lift outside must find nothing to do.
    // The released look may already be over at the next check, so both looks are accepted.
    touch(TouchPhase::Moved, 600, 600);
    EXPECT_EQ(b->currentSkin == "move3" || b->currentSkin == "move1", true) << b->currentSkin;
    plat::runFrames(3);
    EXPECT_EQ(b->currentSkin, "move1");
    touch(TouchPhase::Ended, 600, 600);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(b->currentSkin, "move1");
}

// A cancelled touch goes straight to the normal look, without the released one in between, and
// must not count as a tap.
TEST_F(ButtonTest, CancelledTouchGoesBackToNormal) {
    auto b = make("buttons/btnT", 3);
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Cancelled, 200, 200);
    EXPECT_EQ(b->currentSkin, "move1");
    plat::runFrames(3);
    EXPECT_EQ(clicks_, 0);
}

TEST_F(ButtonTest, PressedLookPlaysOnceAndHolds) {
    auto b = make("buttons/skills/btnGetMoreGems", 25);
    touch(TouchPhase::Began, 200, 200);
    // 40 frames are more than the 25 of the sheet: a looping look would have started again, while
    // this one must stop on its last frame as long as the finger is down.
    plat::runFrames(40);
    EXPECT_EQ(b->currentSkin, "move2");
    EXPECT_EQ(b->skin->sheetFrame(), 25);
    EXPECT_FALSE(b->skin->isPlaying());
}

TEST_F(ButtonTest, OwnerStates) {
    auto b = make("buttons/btnPage", 3);  // three-frame table
    b->setUnActiv();                     // never active: nothing
    EXPECT_EQ(b->currentSkin, "move1");

    b->disable();
    // The active state is remembered though not shown, which is why enable goes to move5 and not
    // to move1.
    b->setActiv();  // no look while disabled
    EXPECT_EQ(b->currentSkin, "move4");
    b->enable();
    EXPECT_EQ(b->currentSkin, "move5");

    // A lock covers the other states but does not clear them. The button still takes changes
    // underneath, and unLock picks the look from what holds by then.
    b->lock();
    EXPECT_EQ(b->currentSkin, "move6");
    b->disable();  // only the flag while locked
    EXPECT_FALSE(b->enabled);
    EXPECT_EQ(b->currentSkin, "move6");
    b->unLock();
    EXPECT_EQ(b->currentSkin, "move5");  // active wins over disabled
    // With active gone only the disabled flag is left, so the next unlock must land on move4.
    b->setUnActiv();
    b->lock();
    b->unLock();
    EXPECT_EQ(b->currentSkin, "move4");
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(clicks_, 0);  // still disabled: no touches

    b->enable();
    b->hide();
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(clicks_, 0);  // hidden
    b->show();
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    // One click in total: neither the disabled tap nor the hidden one was kept and delivered
    // later.
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ButtonTest, RemovedInsideItsOwnClick) {
    auto group = plat::newGroup();
    effect("buttons/btnT", 3);
    std::weak_ptr<Button> weak;
    int clicks = 0;
    {
        // This handle ends with the block, so once the button is removed the weak pointer shows
        // whether anything else still holds it.
        auto b = Button::create(
            "buttons/btnT",
            [&](const ButtonPtr& me) {
                ++clicks;
                // The button goes first and its parent after it, while the click is still being
                // handled, so the touch code must not rely on either once the callback returns.
                me->removeSelf();
                group->removeSelf();  // the owner screen goes too
            },
            group, {}, 200.0, 200.0);
        weak = b;
    }
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    // Gives the frames after the click a chance to reach the removed button before the checks.
    plat::runFrames(5);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Button::buttonsArray().empty());
    EXPECT_TRUE(weak.expired());  // nothing keeps a removed button alive
    touch(TouchPhase::Began, 200, 200);
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, OperationsOnARemovedButtonDoNothing) {
    auto b = make("buttons/btnT", 3);
    touch(TouchPhase::Began, 200, 200);  // pressed: stage and sprite listeners on
    b->removeSelf();
    // After removal each call must leave the button as it is, including a second removeSelf,
    // because owners may still hold a handle.
    b->setActiv();
    b->lock();
    b->unLock();
    b->enable();
    b->show();
    b->removeSelf();
    // A move outside would release a pressed button. Here the listeners put on by the press must
    // already be gone.
    touch(TouchPhase::Moved, 600, 600);
    touch(TouchPhase::Ended, 600, 600);
    plat::runFrames(3);
    EXPECT_EQ(clicks_, 0);
    EXPECT_TRUE(b->removed());
}

TEST_F(ButtonTest, ShortSkinSheetsServeEveryLook) {
    auto market = make("buttons/mapMenu/btnGoblinMarket", 2);
    touch(TouchPhase::Began, 200, 200);
    // Injected directly, so that the released look can be seen before frames run and it falls back
    // to the first picture.
    plat::injectTouch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(market->currentSkin, "move3");
    EXPECT_EQ(market->skin->sheetFrame(), 2);
    plat::runFrames(2);
    EXPECT_EQ(market->skin->sheetFrame(), 1);
    // The next button stands in the same place; with this one gone the touches reach only the new
    // one. The final count of 2 is one click from each.
    market->removeSelf();

    auto gold = make("buttons/shopMenu/btnGetGold", 1);
    touch(TouchPhase::Began, 200, 200);
    // A one-frame sheet has no second picture, so the pressed look must stay on frame 1 and not
    // run past the end.
    EXPECT_EQ(gold->skin->sheetFrame(), 1);
    touch(TouchPhase::Ended, 200, 200);
    EXPECT_EQ(clicks_, 2);
}

// A picture of the six looks of one sheet and a few effects mid-flight,
// from the build's art. Written when TV_SHOWCASE_PNG names a file.
TEST(ButtonShowcase, Screenshot) {
    // This test has no fixture, so it starts and shuts down the platform itself. The resets drop
    // sheets and effects left by earlier tests before the build's art is loaded.
    ASSERT_TRUE(tv_test::startHeadless());
    plat::setAssetRoot(TV_ASSET_DIR);
    UnitsLoader::reset();
    EffectsEngine::reset();

    auto back = plat::newRect(nullptr, 512, 384, 1024, 768);
    back->fill = {0.10, 0.12, 0.16, 1};
    auto layer = plat::newGroup();
    EffectsEngine::setStage(layer);

    const char* fx[] = {"effects/StoneBang", "casts/FireBall1", "manEffects/TPEffect", "effects/MageBallBang"};
    for (int i = 0; i < 4; ++i) {
        EffectsEngine::createAnimation(160 + i * 230, 560, fx[i], layer);
        plat::newText(layer.get(), fx[i], 160 + i * 230, 690, "DigitalStrip", 16);
    }
    plat::runFrames(6);  // the effects mid-animation

    // Two skins in the six looks: a magic icon, whose table gives four
    // pictures, and a two-frame menu button.
    const char* looks[] = {"normal", "pressed", "released", "disabled", "active", "locked"};
    const char* skins[] = {"buttons/magicIcon/BtnHeroMagicIcon1", "buttons/startMenu/btnStart"};
    for (int row = 0; row < 2; ++row) {
        std::vector<ButtonPtr> buttons;
        for (int i = 0; i < 6; ++i) {
            // Six columns from x = 90 to 90 + 5 * 169 = 935, which fits the 1024 wide backdrop.
            const double x = 90 + i * 169, y = row == 0 ? 90 : 280;
            auto b = Button::create(skins[row], nullptr, layer, i, x, y);
            if (row == 1) b->model->xScale = b->model->yScale = 0.55;
            plat::newText(layer.get(), looks[i], x, y + (row == 0 ? 75 : 60), "DigitalStrip", 18);
            buttons.push_back(b);
        }
        // The first button keeps its normal look. Pressed and released normally come from touches,
        // so they are loaded directly; the other three come from owner calls. Button i must then
        // show move i + 1.
        buttons[1]->loadSkin(Button::kPressed);
        buttons[2]->loadSkin(Button::kReleased);
        buttons[3]->disable();
        buttons[4]->setActiv();
        buttons[5]->lock();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(buttons[i]->currentSkin, "move" + std::to_string(i + 1));
    }

    // An empty variable counts as unset, so no picture is written to a nameless path.
    if (const char* out = std::getenv("TV_SHOWCASE_PNG"); out && *out) {
        EXPECT_TRUE(plat::screenshot(out));
    }
    // Everything the widgets and effects hold is let go while the platform is still running;
    // shutdown comes last.
    Button::resetAll();
    EffectsEngine::reset();
    UnitsLoader::reset();
    plat::shutdown();
}

// The art catalogue states the skin tables the art is drawn for; the
// widget's own tables must agree, or a look would show the wrong picture.
TEST(ButtonTables, AgreeWithTheArtCatalogue) {
    SheetCatalogue::Catalogue cat;
    std::string err;
    ASSERT_TRUE(SheetCatalogue::loadDir(std::string(TV_SOURCE_DIR) + "/data/sheets", cat, err)) << err;
    int checked = 0;
    for (const auto& sheet : cat.sheets) {
        // Sheets without a skin table, or not marked as reached, have nothing to compare with the
        // widget.
        if (!sheet.skin || !sheet.reached) continue;
        const auto mine = Button::frameTable(sheet.name);
        // Fatal, because the loop reads six entries. Index k stands for look k + 1, so index 2 is
        // reported as move3.
        ASSERT_EQ(mine.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(mine[k].start, (*sheet.skin)[k].start) << sheet.name << " move" << k + 1;
            EXPECT_EQ(mine[k].length, (*sheet.skin)[k].length) << sheet.name << " move" << k + 1;
        }
        ++checked;
    }
    // Without this the test would pass on a catalogue that loads but gives no sheets to compare.
    EXPECT_GT(checked, 50);
}
