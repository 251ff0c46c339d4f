// The composer's shared helpers: path safety, resampling, team colours and
// painting into a placeholder sheet's frame rectangles.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "Compose.h"

using art::Image;
using art::RGBA;

namespace {

bool same(RGBA a, RGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::string slurp(const art::fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TempDir {
    art::fs::path path;
    TempDir() {
        path = art::fs::temp_directory_path() /
               ("tv_artcompose_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        art::fs::remove_all(path);
        art::fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        art::fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(ArtCompose, SourcePathsStayInsideTheirRoot) {
    struct Case {
        const char* rel;
        bool safe;
    } cases[] = {
        {"data/core/images/units/a.png", true}, {"a.png", true},          {"", false},
        {"/etc/passwd", false},                 {"../x.png", false},       {"data/../../x", false},
        {"data//x.png", false},                 {"./x.png", false},        {"data\\x.png", false},
        {"data/x.png/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(art::Context::safeRelative(c.rel), c.safe) << c.rel;

    TempDir dir;
    art::Context ctx({dir.path, dir.path, dir.path, dir.path, 1, true});
    EXPECT_FALSE(ctx.source("../outside.png"));
    EXPECT_FALSE(ctx.sourcePicture("/etc/hostname"));
    EXPECT_EQ(ctx.failures(), 2);  // an unsafe path is an error, not a missing source
    EXPECT_FALSE(ctx.sourcePicture("missing.png"));
    EXPECT_EQ(ctx.failures(), 2);
    EXPECT_FALSE(ctx.table("../units.json"));
    EXPECT_FALSE(ctx.table("absent.json"));
}

TEST(ArtCompose, ResamplingKeepsColourAtTransparentEdges) {
    // Opaque red beside transparent black: the shrunk pixel is half-covered
    // red, not a darkened red.
    Image img(2, 1);
    img.at(0, 0) = {255, 0, 0, 255};
    img.at(1, 0) = {0, 0, 0, 0};
    const Image half = art::scaled(img, 1, 1);
    EXPECT_TRUE(same(half.at(0, 0), {255, 0, 0, 128})) << int(half.at(0, 0).r) << " " << int(half.at(0, 0).a);

    const Image grown = art::scaled(img, 8, 3);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(grown.at(x, 1).r, grown.at(x, 1).a ? 255 : 0) << x;

    // Shrinking one way and growing the other gives the asked size.
    const Image mixed = art::scaled(Image(10, 2), 3, 7);
    EXPECT_EQ(mixed.w, 3);
    EXPECT_EQ(mixed.h, 7);
}

TEST(ArtCompose, FitStandsThePictureOnTheBoxBottom) {
    Image src(10, 20);
    for (auto& p : src.px) p = {0, 255, 0, 255};
    Image dst(40, 40);
    const double scale = art::fit(dst, src, {5, 5, 30, 30}, true);
    EXPECT_DOUBLE_EQ(scale, 1.5);
    const art::Box b = art::opaqueBounds(dst);
    EXPECT_EQ(b.x, 12);
    EXPECT_EQ(b.w, 15);
    EXPECT_EQ(b.y + b.h, 35);
    EXPECT_EQ(b.h, 30);
}

TEST(ArtCompose, TeamColoursFromThePackageFormat) {
    const std::string text = slurp(art::fs::path(TV_ARTCOMPOSE_FIXTURE) / "team-colors.cfg");
    art::TeamColours tc;
    std::string err;
    ASSERT_TRUE(art::parseTeamColours(text, tc, err)) << err;
    ASSERT_EQ(tc.palette.size(), 4u);
    ASSERT_EQ(tc.ranges.count("blue"), 1u);
    EXPECT_TRUE(same(tc.ranges["blue"].min, {0x10, 0x10, 0x10, 255}));

    for (const char* bad : {"[color_range]\n id=x\n rgb=FF0000\n[/color_range]\n[color_palette]\nmagenta=FF00FF\n[/color_palette]\n",
                            "[color_range]\n id=x\n rgb=FF0000,FFFFFF,000000\n[/color_range]\n",
                            "[color_palette]\nmagenta=FF00FF,zz\n[/color_palette]\n"})
        EXPECT_FALSE(art::parseTeamColours(bad, tc, err)) << bad;

    // The reference shade takes the range's average, darker shades fall
    // towards its shadow, lighter ones towards its highlight; other colours
    // and every alpha stay.
    const art::ColourRange red{{200, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}};
    const std::vector<RGBA> pal = {{0xC0, 0, 0xC0, 255}, {0x40, 0, 0x40, 255}, {0xFF, 0x80, 0xFF, 255}};
    Image img(4, 1);
    img.at(0, 0) = {0xC0, 0, 0xC0, 255};
    img.at(1, 0) = {0x40, 0, 0x40, 100};
    img.at(2, 0) = {0xFF, 0x80, 0xFF, 255};
    img.at(3, 0) = {0xC0, 0, 0xC1, 255};
    art::recolour(img, red, pal);
    EXPECT_TRUE(same(img.at(0, 0), {200, 0, 0, 255}));
    EXPECT_TRUE(same(img.at(1, 0), {67, 0, 0, 100}));
    EXPECT_GT(img.at(2, 0).g, 0);
    EXPECT_GT(img.at(2, 0).r, 200);
    EXPECT_TRUE(same(img.at(3, 0), {0xC0, 0, 0xC1, 255}));
}

// A three-frame placeholder at ASSETS/BASE.{json,png}: frame 1 trimmed to
// the middle of a 10 x 10 cell, frame 2 filling its cell, frame 3 sharing
// frame 1's rectangle. Answers the descriptor's text.
std::string writePlaceholder(const art::fs::path& assets, const std::string& base) {
    const std::string descriptor =
        "{\n \"sheet\": {\n  \"frames\": [\n"
        "   {\"x\": 2, \"y\": 2, \"width\": 4, \"height\": 4, \"sourceX\": 3, \"sourceY\": 3, \"sourceWidth\": 10, \"sourceHeight\": 10},\n"
        "   {\"x\": 8, \"y\": 2, \"width\": 10, \"height\": 10},\n"
        "   {\"x\": 2, \"y\": 2, \"width\": 4, \"height\": 4, \"sourceX\": 3, \"sourceY\": 3, \"sourceWidth\": 10, \"sourceHeight\": 10}\n"
        "  ],\n  \"sheetContentWidth\": 32,\n  \"sheetContentHeight\": 16\n },\n"
        " \"frameIndex\": {\n  \"f_1\": 1,\n  \"f_2\": 2,\n  \"f_3\": 3\n }\n}\n";
    const art::fs::path json = assets / (base + ".json");
    art::fs::create_directories(json.parent_path());
    std::ofstream(json, std::ios::binary) << descriptor;
    Image placeholder(32, 16);
    for (auto& p : placeholder.px) p = {9, 9, 9, 255};
    std::string err;
    EXPECT_TRUE(art::savePicture(placeholder, assets / (base + ".png"), err)) << err;
    return descriptor;
}

Image solid(int w, int h, RGBA c) {
    Image img(w, h);
    for (auto& p : img.px) p = c;
    return img;
}

// Writes source pictures under SOURCE/data/core/images/fx/, as the
// effect tables name them ("fx/NAME").
void sourcePictures(const art::fs::path& source, const std::vector<std::pair<std::string, Image>>& pictures) {
    const auto dir = source / "data/core/images/fx";
    art::fs::create_directories(dir);
    std::string err;
    for (const auto& [name, img] : pictures) ASSERT_TRUE(art::savePicture(img, dir / name, err)) << err;
}

TEST(ArtCompose, FramesArePaintedIntoTheirRectanglesOnly) {
    TempDir dir;
    const auto units = dir.path / "images" / "units";
    const std::string descriptor = writePlaceholder(dir.path, "images/units/unit5");
    std::string err;
    art::Context ctx({dir.path, dir.path, dir.path, dir.path, 1, true});
    auto sheet = art::Sheet::open(ctx, art::unitSheet("5"), err);
    ASSERT_TRUE(sheet) << err;
    ASSERT_EQ(sheet->frameCount(), 3);
    EXPECT_EQ(sheet->visible(1).x, 3);
    EXPECT_EQ(sheet->cellW(1), 10);

    Image cell(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) cell.at(x, y) = {uint8_t(x * 20), uint8_t(y * 20), 0, 255};
    sheet->paintFrame(1, cell);
    sheet->paintFrame(2, cell);
    ASSERT_TRUE(sheet->save(err)) << err;

    Image out;
    ASSERT_TRUE(art::loadPicture(units / "unit5.png", out, err)) << err;
    ASSERT_EQ(out.w, 32);
    ASSERT_EQ(out.h, 16);
    EXPECT_TRUE(same(out.at(2, 2), cell.at(3, 3)));  // trimmed: the cell's visible part
    EXPECT_TRUE(same(out.at(5, 5), cell.at(6, 6)));
    EXPECT_TRUE(same(out.at(8, 2), cell.at(0, 0)));
    EXPECT_TRUE(same(out.at(17, 11), cell.at(9, 9)));
    EXPECT_EQ(out.at(0, 0).a, 0);  // the placeholder is gone, the margins are clear
    EXPECT_EQ(out.at(30, 14).a, 0);
    EXPECT_EQ(slurp(units / "unit5.json"), descriptor);
    EXPECT_FALSE(art::fs::exists(units / "unit5.png.tmp"));

    EXPECT_FALSE(art::Sheet::open(ctx, "images/../unit5", err));
    EXPECT_FALSE(art::Sheet::open(ctx, art::unitSheet("6"), err));
}

TEST(ArtCompose, ABadUnitTableStopsTheDomainNamingTheField) {
    struct Case {
        const char* table;
        const char* error;
    } cases[] = {
        {R"({"sides": {"player": "blue", "enemy": "red"}, "sources": {}, "units": {"5": {"source": "nobody", "side": "player"}}})",
         "data/art/units.json: units.5.source: no source \"nobody\""},
        {R"({"sides": {"player": "blue", "enemy": "red"}, "sources": {"a": {"base": "../../etc/x.png"}}, "units": {}})",
         "data/art/units.json: sources.a.base: not a plain relative picture path"},
        {R"({"sides": {"player": "blue", "enemy": "red"}, "sources": {"a": {"base": "a.png", "stand": ["a.png"]}}, "units": {}})",
         "data/art/units.json: sources.a.stand[0]: expected \"picture.png:milliseconds\""},
        {R"({"sides": {"player": "blue"}, "sources": {}, "units": {}})", "data/art/units.json: sides.enemy: missing"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::ofstream(dir.path / "units.json") << c.table;
        art::Context ctx({dir.path, dir.path, dir.path, dir.path, 1, true});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(art::composeUnits(ctx), 1) << c.table;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

TEST(ArtCompose, EffectsFillTheVisibleBoxesAndKeepSheetsWithAMissingPicture) {
    TempDir dir;
    const auto assets = dir.path / "assets", source = dir.path / "source";
    writePlaceholder(assets, "images/Effects/fx/Shared");
    const std::string keptDescriptor = writePlaceholder(assets, "images/Effects/fx/Partial");
    const std::string keptAtlas = slurp(assets / "images/Effects/fx/Partial.png");
    std::string err;
    sourcePictures(source, {{"p-1.png", solid(20, 20, {255, 0, 0, 255})}, {"p-2.png", solid(20, 20, {0, 0, 255, 255})}});
    std::ofstream(dir.path / "effects.json") << R"({"effects": {
        "fx/Shared": {"pictures": ["fx/p-[2~1].png"]},
        "fx/Partial": {"pictures": ["fx/p-[1~3].png"]}}})";

    art::Context ctx({source, dir.path, dir.path, assets, 2, true});
    EXPECT_EQ(art::composeEffects(ctx), 0);
    EXPECT_EQ(ctx.composedCount(), 1);
    EXPECT_EQ(ctx.keptCount(), 1);  // fx/p-3.png is missing
    EXPECT_EQ(slurp(assets / "images/Effects/fx/Partial.png"), keptAtlas);
    EXPECT_EQ(slurp(assets / "images/Effects/fx/Partial.json"), keptDescriptor);

    Image out;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/fx/Shared.png", out, err)) << err;
    // Pictures blue then red over three frames: frames 1 and 2 blue, frame
    // 3 red, but frame 3 shares frame 1's rectangle, which keeps frame 1's
    // picture filling its 4 x 4 box; frame 2 is fitted into its whole cell.
    EXPECT_TRUE(same(out.at(2, 2), {0, 0, 255, 255}));
    EXPECT_TRUE(same(out.at(5, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(same(out.at(8, 2), {0, 0, 255, 255}));
    EXPECT_TRUE(same(out.at(17, 11), {0, 0, 255, 255}));
    EXPECT_EQ(out.at(7, 7).a, 0);
}

TEST(ArtCompose, LayersShowOnTheirPositionsOverOrUnderTheEffectsPicture) {
    TempDir dir;
    const auto assets = dir.path / "assets", source = dir.path / "source";
    writePlaceholder(assets, "images/Effects/fx/Over");
    writePlaceholder(assets, "images/Effects/fx/Under");
    writePlaceholder(assets, "images/Effects/fx/Past");
    std::string err;
    sourcePictures(source, {{"red.png", solid(20, 20, {255, 0, 0, 255})}, {"blue.png", solid(10, 10, {0, 0, 255, 255})}});
    // Over: the blue square on the red one's centre from position 2 on.
    // Under: the blue square half outside the red one, below it, so the
    // picture grows to hold it and the red covers their overlap. Past:
    // the blue square from a position the sheet doesn't reach.
    std::ofstream(dir.path / "effects.json") << R"({"effects": {
        "fx/Past": {"pictures": ["fx/red.png"], "layers": [{"pictures": ["fx/blue.png"], "from": 9}]},
        "fx/Over": {"pictures": ["fx/red.png"], "layers": [{"pictures": ["fx/blue.png"], "from": 2}]},
        "fx/Under": {"pictures": ["fx/red.png"], "layers": [{"pictures": ["fx/blue.png"], "at": [10, 0], "under": true}]}}})";
    art::Context ctx({source, dir.path, dir.path, assets, 1, true});
    ASSERT_EQ(art::composeEffects(ctx), 0);
    ASSERT_EQ(ctx.composedCount(), 3);

    Image over, under, past;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/fx/Over.png", over, err)) << err;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/fx/Under.png", under, err)) << err;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/fx/Past.png", past, err)) << err;
    EXPECT_TRUE(same(past.at(8 + 5, 2 + 5), {255, 0, 0, 255})) << "a layer past the last position never shows";
    EXPECT_TRUE(same(over.at(3, 3), {255, 0, 0, 255})) << "position 1 shows no layer";
    EXPECT_TRUE(same(over.at(8 + 5, 2 + 5), {0, 0, 255, 255}));
    EXPECT_TRUE(same(over.at(8 + 1, 2 + 5), {255, 0, 0, 255}));
    // 25 x 20 fitted into 10 x 10: red from the left edge, the overlap red,
    // the blue past the red's right edge.
    EXPECT_TRUE(same(under.at(8 + 1, 2 + 5), {255, 0, 0, 255}));
    EXPECT_TRUE(same(under.at(8 + 7, 2 + 5), {255, 0, 0, 255}));
    EXPECT_TRUE(same(under.at(8 + 9, 2 + 5), {0, 0, 255, 255}));

    std::ofstream(dir.path / "effects.json") << R"({"effects": {
        "fx/Over": {"pictures": ["fx/red.png"], "layers": [{"pictures": ["fx/blue.png"], "from": 3, "until": 2}]}}})";
    art::Context bad({source, dir.path, dir.path, assets, 1, true});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(art::composeEffects(bad), 1);
    const std::string msg = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(msg.find("layers[0].until"), std::string::npos) << msg;
}

TEST(ArtCompose, AFigureFillsItsOwnBoxStandingOnItsFootInItsTeamColour) {
    TempDir dir;
    const auto assets = dir.path / "assets", source = dir.path / "source";
    writePlaceholder(assets, "images/Effects/fx/Rise");
    std::string err;
    // A tall figure in the palette's reference shade and a flat mound, each
    // small on a large canvas, far apart in size.
    Image fig(40, 40), mound(40, 40);
    for (int y = 20; y < 40; ++y)
        for (int x = 15; x < 25; ++x) fig.at(x, y) = {0xC0, 0, 0xC0, 255};
    for (int y = 30; y < 36; ++y)
        for (int x = 5; x < 35; ++x) mound.at(x, y) = {0, 200, 0, 255};
    sourcePictures(source, {{"fig.png", fig}, {"mound.png", mound}});
    art::fs::copy_file(art::fs::path(TV_ARTCOMPOSE_FIXTURE) / "team-colors.cfg", source / "data/core/team-colors.cfg");
    std::ofstream(dir.path / "effects.json") << R"({"effects": {
        "fx/Rise": {"pictures": ["fx/fig.png", "fx/mound.png", "fx/fig.png"], "ownBounds": true, "stand": true, "team": "red"}}})";
    art::Context ctx({source, dir.path, dir.path, assets, 1, true});
    ASSERT_EQ(art::composeEffects(ctx), 0);
    ASSERT_EQ(ctx.composedCount(), 1);

    Image out;
    ASSERT_TRUE(art::loadPicture(assets / "images/Effects/fx/Rise.png", out, err)) << err;
    // Frame 2, a 10 x 10 box: the mound across its whole width on its
    // bottom rows, nothing in its middle.
    EXPECT_TRUE(same(out.at(8 + 0, 2 + 9), {0, 200, 0, 255}));
    EXPECT_TRUE(same(out.at(8 + 9, 2 + 9), {0, 200, 0, 255}));
    EXPECT_EQ(out.at(8 + 5, 2 + 5).a, 0);
    // Frame 1, a 4 x 4 box: the figure 2 x 4, filling its height, in red.
    EXPECT_TRUE(same(out.at(2 + 1, 2 + 0), {0xC0, 0, 0, 255}));
    EXPECT_TRUE(same(out.at(2 + 2, 2 + 3), {0xC0, 0, 0, 255}));
    EXPECT_EQ(out.at(2 + 0, 2 + 2).a, 0);
}
