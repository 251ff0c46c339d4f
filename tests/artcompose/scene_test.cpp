// The scene domain: battlefields painted from a level's data keep its roads
// and plots readable, a level whose tiles are missing keeps its
// placeholder, and a broken table says where.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Compose.h"
#include "SceneParts.h"

using art::Image;
using art::RGBA;
namespace fs = std::filesystem;

namespace {

// One flat colour per tile makes a pixel read back from a painting name the tile it came from. The
// shared pointer to const is what the look's image lists take.
std::shared_ptr<const Image> solid(int w, int h, RGBA c) {
    auto img = std::make_shared<Image>(w, h);
    for (RGBA& p : img->px) p = c;
    return img;
}

// Alpha counts too, so a see-through pixel never passes for an opaque one. It also serves
// std::equal below as the pixel comparison.
bool same(RGBA a, RGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Binary mode keeps the bytes exact for the before-and-after comparisons. A file that can't be
// opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An ofstream makes no folders, so the parents come first. The temporary stream closes at the end
// of its statement, which leaves the file complete when put returns.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // The running test's name keeps the folders of different tests apart. It is only known
        // while a test runs, so a TempDir must be made inside one, a fixture's members included.
        path = fs::temp_directory_path() / ("tv_artscene_test_" + std::string(::testing::UnitTest::GetInstance()
                                                                                    ->current_test_info()
                                                                                    ->name()));
        // Clears what an interrupted earlier run may have left under the same name.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // The error_code form doesn't throw when the folder can't be removed, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The boulder is the one colour with red of 150 or more and green of 80 or less. The road has red
// 150 but green 100; darkened to four fifths it is 120 and 80, and then fails on red.
const RGBA kGrass{40, 160, 40, 255}, kRoad{150, 100, 50, 255}, kStone{128, 128, 128, 255}, kBoulder{250, 10, 10, 255};

struct Field : ::testing::Test {
    art::scene::Look look;
    art::scene::Tables t;
    art::scene::Battlefield f;
    Field() {
        look.ground = {solid(72, 72, kGrass)};
        look.road = {solid(72, 72, kRoad)};
        look.plot = {solid(72, 72, kStone)};
        art::scene::Item boulders;
        boulders.kind = "boulder";
        boulders.count = 40;
        boulders.radius = 12;
        boulders.images = {solid(20, 20, kBoulder)};
        look.scenery = {boulders};
        // The road runs past both sides of the 1024 wide picture, so its ends are never in view,
        // and lies at half the height of 768.
        f.roads = {{{-30, 384}, {1054, 384}}};
        f.plots = {{300, 250}};
    }
};

TEST_F(Field, RoadsAndPlotsStayClearOfSceneryAndTheSameSeedPaintsTheSamePicture) {
    const Image a = art::scene::paintBattlefield(look, t, f, 1024, 768, 7);
    ASSERT_EQ(a.w, 1024);
    ASSERT_EQ(a.h, 768);
    EXPECT_TRUE(same(a.at(512, 384), kRoad));  // the road's middle, where no vignette reaches
    EXPECT_TRUE(same(a.at(300, 250), kStone));
    // This point is 154 pixels above the road's middle line and 212 to the right of the plot's
    // centre, so bare ground is expected.
    EXPECT_TRUE(same(a.at(512, 230), kGrass));

    int boulderPixels = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const RGBA p = a.at(x, y);
            if (p.r < 150 || p.g > 80) continue;  // not a boulder, whatever the vignette did
            ++boulderPixels;
            ASSERT_GT(std::abs(y - 384), t.roadHalf + t.roadEdge) << x << "," << y << " lies on the road";
            // The plot is an ellipse: the sum is 1 on its rim and less inside. A boulder pixel at
            // x = 300 + plotRx, y = 250 gives exactly 1 and already fails.
            const double ex = (x - 300) / t.plotRx, ey = (y - 250) / t.plotRy;
            ASSERT_GT(ex * ex + ey * ey, 1.0) << x << "," << y << " lies on the plot";
        }
    // One boulder picture is 20 x 20 = 400 pixels, so at that size more than 400 takes at least
    // two of them.
    EXPECT_GT(boulderPixels, 400);  // some were placed

    const Image again = art::scene::paintBattlefield(look, t, f, 1024, 768, 7);
    // The sizes are compared first because this form of std::equal trusts the second range to be
    // as long as the first.
    EXPECT_TRUE(a.px.size() == again.px.size() &&
                std::equal(a.px.begin(), a.px.end(), again.px.begin(), same));
    // Only the seed differs, so an equal picture would mean that the seed is ignored.
    const Image other = art::scene::paintBattlefield(look, t, f, 1024, 768, 8);
    EXPECT_FALSE(std::equal(a.px.begin(), a.px.end(), other.px.begin(), same));
}

// A small package, asset folder and table: level 1 has its tiles, level 2's
// ground is missing.
struct SceneRun : ::testing::Test {
    // Members are built in the order they are declared: the paths need dir, and ctx needs the
    // paths. On the way out dir goes last and takes the whole tree with it.
    TempDir dir;
    fs::path source = dir.path / "source", tables = dir.path / "tables", data = dir.path / "data",
             out = dir.path / "assets";
    art::Context ctx{{source, tables, data, out, 2, true}};

    SceneRun() {
        std::string err;
        // The table's "terrain/g.png" is looked up below data/core/images of the source folder, so
        // the tiles must lie exactly here.
        const fs::path tiles = source / "data/core/images/terrain";
        fs::create_directories(tiles);
        // EXPECT, because gtest's ASSERT macros return from the function and can't be used in a
        // constructor.
        EXPECT_TRUE(art::savePicture(*solid(72, 72, kGrass), tiles / "g.png", err)) << err;
        EXPECT_TRUE(art::savePicture(*solid(72, 72, kRoad), tiles / "r.png", err)) << err;
        const fs::path repoLevels = fs::path(TV_ARTCOMPOSE_FIXTURE) / "../../../data/levels";
        for (int n : {1, 2}) {
            const std::string name = "Level" + std::to_string(n) + ".json";
            put(data / "levels" / name, slurp(repoLevels / name));
            fs::create_directories(out / "images/levelBacks");
            // The placeholder is blue, which is neither grass nor road, so a repainted level can
            // be told from an untouched one.
            EXPECT_TRUE(art::savePicture(*solid(1024, 768, RGBA{0, 0, 255, 255}),
                                         out / ("images/levelBacks/levelBack" + std::to_string(n) + ".jpg"), err));
        }
    }
    fs::path back(int n) const { return out / ("images/levelBacks/levelBack" + std::to_string(n) + ".jpg"); }
};

TEST_F(SceneRun, ALevelWithItsTilesIsPaintedAndOneWithoutKeepsItsPlaceholder) {
    // Both looks are well formed; only the file behind the ground of "bare" is absent. That is a
    // reason to keep the placeholder, not a failure, so the run below still returns 0.
    put(tables / "scene.json", R"({
        "looks": {
            "plain": {"ground": ["terrain/g.png"], "road": ["terrain/r.png"]},
            "bare": {"ground": ["terrain/missing.png"], "road": ["terrain/r.png"]}
        },
        "levels": [{"from": 1, "to": 1, "look": "plain"}, {"from": 2, "to": 2, "look": "bare"}]
    })");
    const std::string before2 = slurp(back(2));
    EXPECT_EQ(art::composeScene(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    EXPECT_EQ(ctx.composedCount(), 1);

    Image one;
    std::string err;
    ASSERT_TRUE(art::loadPicture(back(1), one, err)) << err;
    EXPECT_EQ(one.w, 1024);
    EXPECT_EQ(one.h, 768);
    // Either colour will do, since the real level's roads decide what lies at this point.
    EXPECT_TRUE(same(one.at(512, 200), kGrass) || same(one.at(512, 200), kRoad));
    EXPECT_EQ(slurp(back(2)), before2);  // byte for byte
}

TEST_F(SceneRun, ABrokenTableNamesTheFileAndField) {
    // Two mistakes in one entry: both must be reported in a single run, yet the broken table
    // counts as one failure.
    put(tables / "scene.json", R"({"looks": {"plain": {"ground": ["terrain/g.png"], "road": ["terrain/r.png"]}},
                                   "levels": [{"from": 1, "to": 40, "look": "nowhere"}]})");
    const std::string before = slurp(back(1));
    ::testing::internal::CaptureStderr();
    EXPECT_NE(art::composeScene(ctx), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctx.failures(), 1);
    // The message gives the table's name as data/art/scene.json, though the file read here lies in
    // the temporary tables folder.
    EXPECT_NE(said.find("data/art/scene.json: levels[0].to"), std::string::npos) << said;
    EXPECT_NE(said.find("levels[0].look: no such look"), std::string::npos) << said;
    EXPECT_EQ(slurp(back(1)), before);  // nothing painted from a broken table
}

// A region's tree sheet takes its own trees; the other sheets share the
// common ones, and a sheet whose own are all missing falls back to them.
TEST_F(SceneRun, ATreeSheetMayHaveTreesOfItsOwn) {
    DataReader r = DataReader::fromText("data/art/scene.json", R"({
        "looks": {"plain": {"ground": ["terrain/g.png"], "road": ["terrain/r.png"]}},
        "levels": [{"from": 1, "to": 2, "look": "plain"}],
        "trees": {"sheets": ["backs/A", "backs/B", "backs/C"], "images": ["terrain/g.png"],
                  "bySheet": {"backs/B": ["terrain/r.png"], "backs/C": ["terrain/missing.png"]}}})");
    art::scene::Tables t;
    ASSERT_TRUE(art::scene::readTables(ctx, r, t)) << r.error();
    // Any number of trees but one gives transparent black, which matches neither opaque tile, so a
    // wrong count fails the checks as well.
    auto colour = [&](const std::string& sheet) {
        const auto& trees = t.treesOf(sheet);
        return trees.size() == 1 ? trees[0]->at(0, 0) : RGBA{0, 0, 0, 0};
    };
    EXPECT_TRUE(same(colour("backs/A"), kGrass));
    EXPECT_TRUE(same(colour("backs/B"), kRoad));
    EXPECT_TRUE(same(colour("backs/C"), kGrass));
}

}  // namespace
