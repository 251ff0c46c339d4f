// Headless screenshots: what the shared renderer puts on the logical screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless_fixture.h"
#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/Runtime.h"
#include "platform/System.h"

namespace {

namespace fs = std::filesystem;

class PlatformRender : public tv_test::HeadlessTest {
protected:
    // The asset root is the test's temporary directory, so a picture saved under tempDir()/images
    // can be loaded by its relative name, such as "images/atlas.png".
    PlatformRender() : HeadlessTest(tv_test::AssetRoot::TempDir, "platform_render_") {}
    // A fatal failure in the base SetUp only returns from that function. The wrapper makes it end
    // this one too, so no directory is created after a failed start.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        fs::create_directories(tempDir() / "images");
    }
    // Writes the current scene to a PNG and decodes it again, so the pixel checks also cover
    // saving and loading. It uses EXPECT because gtest's ASSERT macros need a void function; on
    // failure it returns null, and callers must assert the result before reading pixels. Each call
    // overwrites the same shot.png.
    std::unique_ptr<plat::Canvas> shot() {
        std::string path = (tempDir() / "shot.png").string(), err;
        EXPECT_TRUE(plat::screenshot(path));
        auto c = plat::Canvas::loadImage(path, err);
        EXPECT_TRUE(c) << err;
        return c;
    }
    // Leaves alpha out, and gives text so that a failed comparison prints both colours.
    static std::string rgb(const plat::RGBA& p) {
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
    }
};

TEST_F(PlatformRender, SceneLandsWhereItWasPlaced) {
    // Positions are centres: 100x50 at (512, 384) covers 462..562 by 359..409. That is why (470,
    // 370) is red below and (570, 384) is black.
    auto red = plat::newRect(nullptr, 512, 384, 100, 50);
    red->fill = plat::Color{1, 0, 0, 1};
    // Alpha multiplies down the tree: 0.5 x 0.5 of white over black.
    auto g = plat::newGroup();
    g->alpha = 0.5;
    auto grey = plat::newRect(g.get(), 100, 100, 40, 40);
    grey->alpha = 0.5;
    // A rotated, scaled group: a 10x40 bar turned 90 degrees and doubled lies flat.
    auto turn = plat::newGroup();
    // The group's own position is the pivot. The bar becomes 20x80 when doubled, then 80x20 when
    // turned, covering 760..840 by 590..610. Without the rotation it would reach y = 640 and
    // colour the black check at (800, 620).
    turn->x = 800;
    turn->y = 600;
    turn->rotation = 90;
    turn->xScale = turn->yScale = 2;
    plat::newRect(turn.get(), 0, 0, 10, 40)->fill = plat::Color{0, 0, 1, 1};
    // A missing picture shows as magenta and black quarters.
    plat::newImage(nullptr, "images/nowhere.png", 300, 600, 64, 64);
    // A visible rect would cover (900, 100), so black there shows that isVisible keeps it out of
    // the picture.
    auto hidden = plat::newRect(nullptr, 900, 100, 40, 40);
    hidden->isVisible = false;

    auto c = shot();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width(), plat::kScreenW);
    EXPECT_EQ(c->height(), plat::kScreenH);
    EXPECT_EQ(rgb(c->pixel(512, 384)), "255,0,0");
    EXPECT_EQ(rgb(c->pixel(470, 370)), "255,0,0");
    EXPECT_EQ(rgb(c->pixel(570, 384)), "0,0,0");
    // 0.5 x 0.5 x 255 is 63.75; the tolerance of 2 leaves room for rounding at each blend.
    EXPECT_NEAR(c->pixel(100, 100).g, 64, 2);
    EXPECT_EQ(rgb(c->pixel(760, 600)), "0,0,255");  // flat: 80 wide, 20 high
    EXPECT_EQ(rgb(c->pixel(800, 620)), "0,0,0");
    // The picture covers 268..332 by 568..632, so this pixel is in its top left quarter and the
    // next one in its top right.
    EXPECT_EQ(rgb(c->pixel(280, 580)), "255,0,255");
    EXPECT_EQ(rgb(c->pixel(320, 580)), "0,0,0");
    EXPECT_EQ(rgb(c->pixel(900, 100)), "0,0,0");
}

TEST_F(PlatformRender, TrimmedFramesDrawInsideTheirSourceBox) {
    // Atlas: an 8x8 green square at (4, 0); the frame trimmed out of a 32x16 box at offset 12, 4.
    plat::Canvas atlas(16, 8);
    // Only columns 4 to 11 are filled. Sampling from the wrong atlas column would bring unfilled
    // pixels into the frame.
    atlas.fillRect(4, 0, 8, 8, plat::RGBA{0, 255, 0, 255});
    std::string err;
    ASSERT_TRUE(atlas.savePNG((tempDir() / "images/atlas.png").string(), err)) << err;
    plat::SheetLayout layout;
    plat::SheetFrame f;
    // Here x, width and height say where the pixels lie in the atlas, while the source fields say
    // where they belong in the untrimmed box.
    f.x = 4;
    f.width = f.height = 8;
    f.trimmed = true;
    f.sourceX = 12;
    f.sourceY = 4;
    f.sourceWidth = 32;
    f.sourceHeight = 16;
    layout.frames.push_back(f);
    auto sheet = plat::ImageSheet::create("images/atlas.png", layout);
    EXPECT_FALSE(sheet->atlasMissing());
    auto s = plat::newSprite(nullptr, sheet, {});
    s->x = 100;
    s->y = 100;  // box 84..116 x 92..108; green at 96..104 x 96..104
    // The reported size is that of the source box, not of the 8x8 pixels kept in the atlas.
    EXPECT_DOUBLE_EQ(s->width(), 32);
    EXPECT_DOUBLE_EQ(s->height(), 16);
    // The same frame as a still image twice the size.
    auto im = plat::newSheetImage(nullptr, sheet, 1, 300, 100);
    // Resizing scales the box and the offset together: 12 becomes 24, so green starts at 268 + 24
    // = 292 and is 16 wide.
    im->w = 64;
    im->h = 32;  // box 268..332 x 84..116; green at 292..308 x 92..108

    auto c = shot();
    ASSERT_TRUE(c);
    EXPECT_EQ(rgb(c->pixel(100, 100)), "0,255,0");
    // Just inside the corner of the green; the next two checks are inside the source box but
    // outside the trimmed pixels, where nothing may be drawn.
    EXPECT_EQ(rgb(c->pixel(97, 97)), "0,255,0");
    EXPECT_EQ(rgb(c->pixel(94, 100)), "0,0,0");
    EXPECT_EQ(rgb(c->pixel(106, 100)), "0,0,0");
    EXPECT_EQ(rgb(c->pixel(294, 94)), "0,255,0");
    EXPECT_EQ(rgb(c->pixel(306, 106)), "0,255,0");
    EXPECT_EQ(rgb(c->pixel(289, 100)), "0,0,0");
}

TEST_F(PlatformRender, TintMultipliesSpritesAndImages) {
    plat::Canvas atlas(8, 8);
    // White texels make each drawn colour equal to the tint itself. The four objects cover an
    // untinted sprite, a tinted sprite, a sheet image and an image loaded by file name.
    atlas.fillRect(0, 0, 8, 8, plat::RGBA{255, 255, 255, 255});
    std::string err;
    ASSERT_TRUE(atlas.savePNG((tempDir() / "images/white.png").string(), err)) << err;
    plat::SheetLayout layout;
    plat::SheetFrame f;
    f.width = f.height = 8;
    layout.frames.push_back(f);
    auto sheet = plat::ImageSheet::create("images/white.png", layout);
    auto plain = plat::newSprite(nullptr, sheet, {});
    plain->x = plain->y = 50;
    auto enemy = plat::newSprite(nullptr, sheet, {});
    enemy->x = 100;
    enemy->y = 50;
    enemy->tint = {0.8, 0.7, 0.7, 1};
    auto still = plat::newSheetImage(nullptr, sheet, 1, 150, 50);
    still->tint = {50 / 255.0, 50 / 255.0, 50 / 255.0, 1};
    auto file = plat::newImage(nullptr, "images/white.png", 200, 50);
    file->tint = {1, 200 / 255.0, 200 / 255.0, 1};

    auto c = shot();
    ASSERT_TRUE(c);
    EXPECT_EQ(rgb(c->pixel(50, 50)), "255,255,255");
    // Allows 2 per channel because some products aren't whole: 0.7 x 255 is 178.5, which may come
    // out as 178 or 179.
    auto near = [](const plat::RGBA& p, int r, int g, int b) {
        return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
    };
    EXPECT_TRUE(near(c->pixel(100, 50), 204, 178, 178)) << rgb(c->pixel(100, 50));
    EXPECT_TRUE(near(c->pixel(150, 50), 50, 50, 50)) << rgb(c->pixel(150, 50));
    EXPECT_TRUE(near(c->pixel(200, 50), 255, 200, 200)) << rgb(c->pixel(200, 50));
}

TEST_F(PlatformRender, TextAndAlertAreDrawn) {
    auto t = plat::newText(nullptr, "Wave 12", 200, 200, "Baldur", 40);
    EXPECT_GT(t->width(), 60);
    EXPECT_GT(t->height(), 30);
    // These bounds are in the same coordinates as the screenshot's pixels, so they can be used
    // directly as the range to scan.
    plat::Bounds b = t->contentBounds();
    auto c = shot();
    ASSERT_TRUE(c);
    // Counts clearly lit pixels instead of comparing glyph shapes, so the check doesn't depend on
    // exact antialiasing.
    int lit = 0;
    for (int y = static_cast<int>(b.yMin); y < b.yMax; ++y)
        for (int x = static_cast<int>(b.xMin); x < b.xMax; ++x) lit += c->pixel(x, y).r > 128;
    EXPECT_GT(lit, 50);
    // Just past the right bound must be black, so the measured width really encloses the drawn
    // text.
    EXPECT_EQ(rgb(c->pixel(static_cast<int>(b.xMax) + 3, 200)), "0,0,0");

    // The alert dims the whole screen above the stage.
    plat::newRect(nullptr, 20, 20, 20, 20);
    plat::sys::showAlert("Quit?", "Progress is saved.", {"Yes", "No"}, nullptr);
    c = shot();
    ASSERT_TRUE(c);
    // The white rect comes out at 102, which is 255 x 0.4. If the alert were drawn below the stage
    // it would still be 255.
    EXPECT_NEAR(c->pixel(20, 20).r, 102, 3);
}

TEST_F(PlatformRender, HeadlessRunWritesTheLastFrame) {
    // The fixture has already started a runtime, so it is shut down before init is called with
    // this test's own configuration.
    plat::shutdown();
    plat::RunConfig cfg;
    cfg.headless = true;
    cfg.frames = 3;
    cfg.screenshotPath = (tempDir() / "last.png").string();
    std::string err;
    // The script takes its own picture in frame 2, apart from the one that screenshotPath asks for
    // at the end of the run.
    cfg.script = *plat::parseInputScript("2 shot " + (tempDir() / "mid.png").string() + "\n", err);
    ASSERT_TRUE(plat::init(cfg, err)) << err;
    auto r = plat::newRect(nullptr, 10, 10, 20, 20);
    // Green in frames 1 and 2, blue from frame 3. The two files can only differ as expected if
    // mid.png is taken before the last frame and last.png after the listener has run in it.
    plat::addFrameListener([&] { r->fill = plat::frameCount() < 3 ? plat::Color{0, 1, 0, 1} : plat::Color{0, 0, 1, 1}; });
    EXPECT_EQ(plat::run(), 0);
    auto mid = plat::Canvas::loadImage((tempDir() / "mid.png").string(), err);
    auto last = plat::Canvas::loadImage((tempDir() / "last.png").string(), err);
    ASSERT_TRUE(mid && last) << err;
    EXPECT_EQ(rgb(mid->pixel(10, 10)), "0,255,0");
    EXPECT_EQ(rgb(last->pixel(10, 10)), "0,0,255");

    // A screenshot that can't be written is a failure, not a silent success.
    plat::shutdown();
    // Without the script, the only picture left to write is the final one, so the exit code below
    // depends on that alone.
    cfg.script.clear();
    cfg.screenshotPath = (tempDir() / "no/such/dir/x.png").string();
    // An unwritable path doesn't stop init; the failure shows up in the result of run().
    ASSERT_TRUE(plat::init(cfg, err));
    EXPECT_NE(plat::run(), 0);
}

}  // namespace
