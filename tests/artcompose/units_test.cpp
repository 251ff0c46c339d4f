// The unit domain: a walk made from the unit's own pictures when the
// package has no walk for it, the portrait sheets drawn from the composed
// units, and pictures turned over an effect's frames.
#include <gtest/gtest.h>

#include <string>

#include "Compose.h"
#include "TempFiles.h"

using art::Image;
using art::RGBA;
using artcompose_test::slurp;
using artcompose_test::spit;
using artcompose_test::TempDir;

namespace {

bool same(RGBA a, RGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Image solid(int w, int h, RGBA c) {
    Image img(w, h);
    for (auto& p : img.px) p = c;
    return img;
}

// A placeholder sheet of `frames` untrimmed cells side by side, grey.
void placeholder(const art::fs::path& assets, const std::string& base, int frames, int cell) {
    std::string d = "{\"sheet\": {\"frames\": [";
    for (int i = 0; i < frames; ++i)
        d += (i ? ", " : "") + std::string("{\"x\": ") + std::to_string(i * cell) + ", \"y\": 0, \"width\": " +
             std::to_string(cell) + ", \"height\": " + std::to_string(cell) + "}";
    d += "], \"sheetContentWidth\": " + std::to_string(frames * cell) + ", \"sheetContentHeight\": " +
         std::to_string(cell) + "}, \"frameIndex\": {";
    for (int i = 0; i < frames; ++i) d += (i ? ", " : "") + std::string("\"f") + std::to_string(i + 1) + "\": " + std::to_string(i + 1);
    spit(assets / (base + ".json"), d + "}}");
    std::string err;
    ASSERT_TRUE(art::savePicture(solid(frames * cell, cell, {9, 9, 9, 255}), assets / (base + ".png"), err)) << err;
}

// The cell of frame `pos` (1-based) of such a sheet.
Image cellOf(const Image& atlas, int pos, int cell) {
    Image c(cell, cell);
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) c.at(x, y) = atlas.at((pos - 1) * cell + x, y);
    return c;
}

bool shows(const Image& img, RGBA c) {
    for (const auto& p : img.px)
        if (p.a == 255 && p.r == c.r && p.g == c.g && p.b == c.b) return true;
    return false;
}

const RGBA kBody{40, 160, 40, 255}, kStep{200, 40, 40, 255};

// A standing figure: a 16 x 18 block on the picture's bottom.
Image figure() {
    Image img(20, 20);
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 18; ++x) img.at(x, y) = kBody;
    return img;
}

// The figure with a `side` x `side` patch of another colour at its knee.
Image stepping(int side) {
    Image img = figure();
    for (int y = 12; y < 12 + side; ++y)
        for (int x = 4; x < 4 + side; ++x) img.at(x, y) = kStep;
    return img;
}

}  // namespace

TEST(UnitArt, AUnitWithoutWalkFramesStridesInItsClosestOwnPose) {
    // The lead-in of its attack differs from the standing figure by a
    // patch of `side` pixels; the defend picture is another pose entirely.
    struct Case {
        const char* what;
        int side;
        bool strides;
        const char* walk;  // the source's own walk, if any
    } cases[] = {
        {"a pose a step away", 5, true, ""},
        {"a pose the eye can't tell apart", 1, false, ""},
        {"the package's one moving picture", 5, true, R"("walk": ["u/lead.png:150"],)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto assets = dir.path / "assets", source = dir.path / "source", pics = source / "data/core/images/u";
        art::fs::create_directories(pics);
        std::string err;
        ASSERT_TRUE(art::savePicture(figure(), pics / "base.png", err)) << err;
        ASSERT_TRUE(art::savePicture(stepping(c.side), pics / "lead.png", err)) << err;
        ASSERT_TRUE(art::savePicture(solid(20, 20, {20, 20, 200, 255}), pics / "defend.png", err)) << err;
        // Stand 1, walk 2-9, death 10, melee 11.
        placeholder(assets, "images/units/unit1", 11, 100);
        spit(dir.path / "data/units/Man1.json",
             R"({"animArray": [{"start": 1, "length": 1}, {"start": 2, "length": 8}, {"start": 10, "length": 1},
                 {"start": 11, "length": 1}], "timeToAttack": 1})");
        spit(dir.path / "tables/units.json", std::string(R"({"sides": {"player": "blue", "enemy": "red"},
            "sources": {"u": {"base": "u/base.png", "defend": ["u/defend.png:100"],)") + c.walk + R"(
                              "melee": {"start": -100, "frames": ["u/lead.png:100", "u/base.png:100"]}}},
            "units": {"1": {"source": "u", "side": "player"}}})");

        art::Context ctx({source, dir.path / "tables", dir.path / "data", assets, 1, true});
        ASSERT_EQ(art::composeUnits(ctx), 0);
        ASSERT_EQ(ctx.failures(), 0);
        Image atlas;
        ASSERT_TRUE(art::loadPicture(assets / "images/units/unit1.png", atlas, err)) << err;
        int striding = 0, standing = 0;
        for (int pos = 2; pos <= 9; ++pos) {
            const Image cell = cellOf(atlas, pos, 100);
            ASSERT_TRUE(shows(cell, kBody)) << "walk frame " << pos;
            (shows(cell, kStep) ? striding : standing)++;
            EXPECT_FALSE(shows(cell, {20, 20, 200, 255})) << "the defend pose is no step";
        }
        if (c.strides) {
            EXPECT_EQ(striding, 4);  // half of each step
            EXPECT_EQ(standing, 4);
        } else {
            EXPECT_EQ(striding, 0);
        }
    }
}

TEST(UnitArt, PortraitsShowTheComposedUnitsAndKeepThePlaceholderOfTheRest) {
    TempDir dir;
    const auto assets = dir.path / "assets", source = dir.path / "source", pics = source / "data/core/images/u";
    art::fs::create_directories(pics);
    std::string err;
    ASSERT_TRUE(art::savePicture(figure(), pics / "base.png", err)) << err;
    placeholder(assets, "images/units/unit1", 4, 60);
    placeholder(assets, "images/Effects/help/Faces", 2, 30);  // frame 1: unit 1; frame 2: unit 2, without art
    spit(dir.path / "data/units/Man1.json",
         R"({"animArray": [{"start": 1, "length": 1}, {"start": 2, "length": 1}, {"start": 3, "length": 1},
             {"start": 4, "length": 1}], "timeToAttack": 1})");
    spit(dir.path / "tables/units.json", R"({"sides": {"player": "blue", "enemy": "red"},
        "sources": {"u": {"base": "u/base.png"}}, "units": {"1": {"source": "u", "side": "player"}},
        "portraits": {"help/Faces": {"crop": 0.7, "plate": "#202020", "rim": "#c0a060"}}})");

    art::Context ctx({source, dir.path / "tables", dir.path / "data", assets, 2, true});
    ASSERT_EQ(art::composeUnits(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    EXPECT_EQ(ctx.composedCount(), 2);  // the unit sheet and the portraits
    Image atlas;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/help/Faces.png", atlas, err)) << err;
    const Image face = cellOf(atlas, 1, 30), kept = cellOf(atlas, 2, 30);
    EXPECT_TRUE(shows(face, kBody));
    EXPECT_EQ(face.at(0, 0).a, 0);  // round: the corners stay clear
    EXPECT_GT(face.at(15, 0).a, 0);  // the golden rim on top
    EXPECT_GT(face.at(15, 0).r, face.at(15, 0).b + 50);
    for (const auto& p : kept.px) ASSERT_TRUE(same(p, {9, 9, 9, 255}));
}

TEST(UnitArt, TurningAPictureGoesClockwiseAndGrowsToHoldIt) {
    Image bar(3, 1);
    bar.at(0, 0) = {255, 0, 0, 255};
    bar.at(1, 0) = {0, 255, 0, 255};
    bar.at(2, 0) = {0, 0, 255, 255};
    const Image quarter = art::rotated(bar, 90);
    ASSERT_EQ(quarter.w, 1);
    ASSERT_EQ(quarter.h, 3);
    EXPECT_TRUE(same(quarter.at(0, 0), {255, 0, 0, 255}));  // its left end is now on top
    EXPECT_TRUE(same(quarter.at(0, 2), {0, 0, 255, 255}));
    const Image half = art::rotated(bar, 180);
    ASSERT_EQ(half.w, 3);
    EXPECT_TRUE(same(half.at(0, 0), {0, 0, 255, 255}));
    EXPECT_EQ(art::rotated(bar, 45).w, 3);  // a diagonal needs the room of both sides
    EXPECT_EQ(art::rotated(bar, 45).h, 3);
}
