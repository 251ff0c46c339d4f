// Level files, roads and routes, the shipped level art, the command
// objects' geometry and the survival wave generator.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "battle/Cues.h"
#include "battle/FindBestUnits.h"
#include "battle/HelpShowIcon.h"
#include "battle/LevelCheck.h"
#include "battle/LevelLoader.h"
#include "battle/Way.h"
#include "battle_fixture.h"
#include "combat/ManData.h"
#include "headless_fixture.h"

using namespace tv_test;
namespace fs = std::filesystem;

// ---- level files ----------------------------------------------------------------

TEST(LevelFiles, ResamplingGivesEvenlySpacedPointsFromEntryToExit) {
    // The path is 15 long, so distances 0, 2, .. 14 give eight points and the exit at 15 is added
    // as the ninth. Index 6 lies at distance 12, which is 2 past the corner at distance 10.
    const UnitPath r = LevelData::resample({{0, 0}, {10, 0}, {10, 5}}, 2);
    ASSERT_EQ(r.size(), 9u);  // 0,2,..,10 then (10,1),(10,3),(10,5)
    EXPECT_DOUBLE_EQ(r[5].x, 10);
    EXPECT_NEAR(r[6].y, 2, 1e-9) << "the corner carries the spacing on";
    EXPECT_DOUBLE_EQ(r.back().y, 5);
    // Neither a spacing of 0 nor a path of one point can be stepped along, and the answer expected
    // for both is an empty path.
    EXPECT_TRUE(LevelData::resample({{0, 0}, {10, 0}}, 0).empty());
    EXPECT_TRUE(LevelData::resample({{0, 0}}, 1).empty());
}

TEST(LevelFiles, ErrorsNameTheFieldAndWhatIsWrong) {
    // Each case swaps one piece of the valid fixture text for a bad one, and field is how the
    // message goes on after the file name. Wave fields are indexed by wave, line, entry, then 0
    // for the type or 1 for the count, so waves[3][0][0][1] is a count in the fourth wave.
    struct Case {
        std::string from, to, field;
    } cases[] = {
        {"\"startMoney\": 200", "\"startMoney\": \"lots\"", "startMoney: expected a whole number"},
        {"{\"x\": 200, \"y\": 250}", "{\"x\": 200}", "MPoints[0]: needs x and y"},
        {"[[[10, 2]], [[11, 1]]]", "[[[10, 2]], [[11, 1]], [[11, 1]]]", "waves[0]: has more lines"},
        {"[[11, 3]]", "[[11, -3]]", "waves[3][0][0][1]: expected a whole number 0..1000, got -3"},
        {"{\"x\": 800, \"y\": 150}", "{\"x\": 50, \"y\": 150}", "roads[0].points: too short"},
        {"\"level\": 2", "\"level\": 2, \"TreeSprite\": 5", "TreeSprite: expected a sheet name"},
    };
    for (const Case& c : cases) {
        std::string text = kFixtureLevel;
        const size_t at = text.find(c.from);
        // The match is on exact text, spaces included, so rewording the fixture can break a case.
        // Stopping here matters because replace throws when given npos as its position.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        LevelFile f;
        std::string err;
        EXPECT_FALSE(LevelData::parse(text, "Level2.json", f, err));
        EXPECT_NE(err.find("Level2.json: " + c.field), std::string::npos) << err;
    }
    LevelFile f;
    std::string err;
    // Deep nesting has to come back as a plain false, with no exception reaching the test.
    EXPECT_FALSE(LevelData::parse("[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]", "deep", f, err));
}

TEST(LevelFiles, EveryShippedLevelLoads) {
    plat::setAssetRoot(TV_ASSET_DIR);
    // Loaded levels are shared between tests, and others here put their own in place with
    // LevelData::put, hence a reset both before and after.
    LevelData::reset();
    EXPECT_EQ(LevelData::validateAll(), std::vector<std::string>{});
    const LevelFile* one = LevelData::get(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->MPoints.size(), 6u);
    // The comparison is of pointers: id 101 has to yield the very object that id 1 does, not an
    // equal copy.
    EXPECT_EQ(LevelData::get(101), one) << "a survival id uses its map's level";
    LevelData::reset();
}

// ---- hostile content --------------------------------------------------------------

namespace {

using nlohmann::json;

// EXPECT is used since gtest's ASSERT macros need a function returning void. If the read fails and
// text stays empty, json::parse throws and the test fails there.
json shipped(const std::string& rel) {
    std::string text, err;
    EXPECT_TRUE(plat::readAssetText(rel, text, err)) << err;
    return json::parse(text);
}

// Wraps the number 1 in the given number of lists, so deepList(2) is [[1]]. json::array is spelled
// out because plain braces around a single json value may be taken as a copy, which would add no
// depth.
json deepList(int levels) {
    json v = 1;
    for (int i = 0; i < levels; ++i) v = json::array({v});
    return v;
}

// The errors one content file gives, read the way --validate-data reads it.
enum class Kind { Level, Unit, Survival };
// The document is written back to text first, so a spoiled value goes through the real parser. A
// level that fails to parse gives just that one error; one that parses goes on to LevelCheck,
// which may list several.
std::vector<std::string> problemsOf(Kind kind, const json& doc) {
    std::vector<std::string> out;
    std::string err;
    if (kind == Kind::Level) {
        LevelFile f;
        if (!LevelData::parse(doc.dump(), "Level1.json", f, err)) return {err};
        return LevelCheck::check(f, "Level1.json");
    }
    if (kind == Kind::Unit) {
        ManData r;
        // Both calls append to the same list, and the record check runs only on a record that
        // parsed, so a half-read record adds no follow-on errors.
        if (ManDataStore::parseRecord(doc.dump(), "Man12.json", 12, r, out)) ManDataStore::checkRecord(r, "Man12.json", out);
        return out;
    }
    if (GameData::loadSurvival(doc.dump(), err)) return {};
    return {err};
}

}  // namespace

TEST(HostileContent, EachFileGivesOneLineNamingTheFileAndTheField) {
    plat::setAssetRoot(TV_ASSET_DIR);
    ManDataStore::reset();
    const json level = shipped("data/levels/Level1.json");
    const json unit = shipped("data/units/Man12.json");
    // The five survival files are joined under their names, which is why the expected messages go
    // on with a path such as SurvivalLevel2.SurvivalStartHps.
    json survival = json::object();
    for (const char* n : {"SurvivalLevel1", "SurvivalLevel2", "SurvivalLevel3", "SurvivalLevel4", "SurvivalLevelDefault"})
        survival[n] = shipped(std::string("data/survival/") + n + ".json");
    // The spoil function edits a fresh copy of the shipped document in place; expect is the start
    // of the resulting message, so details such as a measured length can be left off.
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(json&)> spoil;
        const char* expect;
    };
    // Lays out n different points in rows of 800, so point 800 is at (0, 1) and the last of
    // 100,000 is at (799, 124). The points are well formed, which leaves the length of the list as
    // the thing to refuse.
    auto posts = [](int n) {
        json l = json::array();
        for (int i = 0; i < n; ++i) l.push_back({{"x", i % 800}, {"y", i / 800}});
        return l;
    };
    const Case cases[] = {
        {"deep survival record", Kind::Survival, [](json& d) { d["SurvivalLevel1"]["melleEnemys"][0]["x"] = deepList(40); },
         "data/survival: nests deeper than 16 levels"},
        {"deep level", Kind::Level, [](json& d) { d["MPoints"][0] = deepList(40); }, "Level1.json: nests deeper than 16"},
        {"5,000 tower points", Kind::Level, [&](json& d) { d["MPoints"] = posts(5000); },
         "Level1.json: MPoints: expected a list of at most 64 entries, got a list of 5000"},
        // Far past the cap, yet read in a blink: the parse is linear in the file.
        {"100,000 tower points", Kind::Level, [&](json& d) { d["MPoints"] = posts(100000); },
         "Level1.json: MPoints: expected a list of at most 64 entries, got a list of 100000"},
        {"huge scenery", Kind::Level, [&](json& d) { d["TreeArray"] = posts(1000); },
         "Level1.json: TreeArray: expected a list of at most 100 entries"},
        {"20,000 road points", Kind::Level, [&](json& d) { d["roads"][0]["points"] = posts(20000); },
         "Level1.json: roads[0].points: expected a list of at most 100 entries, got a list of 20000"},
        {"road too long", Kind::Level,
         [](json& d) {
             // A hundred points just meet the cap on entries, so the length check is the one
             // reached. The road swings between x 100 and 700, making 99 stretches of about 600,
             // or some 59,400 in all; at a spacing of 0.25 that would be about 237,600 points.
             json zig = json::array();
             for (int i = 0; i < 100; ++i) zig.push_back({{"x", 100 + (i % 2) * 600}, {"y", 100 + i}});
             d["roads"][0]["points"] = zig;
             d["pointSpacing"] = 0.25;
         },
         "Level1.json: roads[0].points: too long: "},
        {"unknown unit type in a wave", Kind::Level, [](json& d) { d["waves"][0][0][0][0] = 500; },
         "Level1.json: waves[0][0][0][0]: expected a whole number 0..137, got 500"},
        {"negative count", Kind::Level, [](json& d) { d["waves"][0][0][0][1] = -4; },
         "Level1.json: waves[0][0][0][1]: expected a whole number 0..1000, got -4"},
        {"reach of 1e12", Kind::Unit, [](json& d) { d["attackDistanceArray"][1] = 1e12; },
         "Man12.json: attackDistanceArray[1]: expected a number from 0 to 2000, got 1000000000000"},
        {"NaN written as a text", Kind::Unit, [](json& d) { d["maxHp"] = "NaN"; },
         "Man12.json: maxHp: expected a number from 0 to 10000000, got a text"},
        {"negative coins", Kind::Unit, [](json& d) { d["coinsCount"] = -5; },
         "Man12.json: coinsCount: expected a whole number 0..1000, got -5"},
        {"price of 1e308", Kind::Unit, [](json& d) { d["cost"] = 1e308; },
         "Man12.json: cost: expected a number from 0 to 100000, got 1e+308"},
        {"starting strength 1e308", Kind::Survival, [](json& d) { d["SurvivalLevel2"]["SurvivalStartHps"] = 1e308; },
         "data/survival: SurvivalLevel2.SurvivalStartHps: expected a number from 0 to 100000, got 1e+308"},
        {"huge melee pool", Kind::Survival,
         [](json& d) {
             // Padding with copies of the last entry keeps the entries as valid as the shipped
             // ones, so the size alone is wrong.
             json& m = d["SurvivalLevel3"]["melleEnemys"];
             while (m.size() < 5000) m.push_back(m.back());
         },
         "data/survival: SurvivalLevel3.melleEnemys: expected a list of 2 to 200 entries, got a list of 5000"},
        {"unknown boss type", Kind::Survival, [](json& d) { d["SurvivalLevelDefault"]["bosesArray"][0] = 999; },
         "data/survival: SurvivalLevelDefault.bosesArray[0]: expected a whole number 1..137, got 999"},
    };
    for (const Case& c : cases) {
        json doc = c.kind == Kind::Level ? level : c.kind == Kind::Unit ? unit : survival;
        // The untouched copy must give no errors first; otherwise the single error counted below
        // might not come from the spoiling.
        EXPECT_EQ(problemsOf(c.kind, doc), std::vector<std::string>{}) << c.name << ": the file as shipped";
        c.spoil(doc);
        const auto problems = problemsOf(c.kind, doc);
        // Exactly one error is wanted, so a bad field must not set off others. This has to be an
        // ASSERT, as problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_EQ(problems[0].find('\n'), std::string::npos) << c.name << ": " << problems[0];
        // rfind with position 0 looks for a match at the very start, so the message must begin
        // with the file and field.
        EXPECT_EQ(problems[0].rfind(c.expect, 0), 0u) << c.name << ": " << problems[0];
    }
    ManDataStore::reset();
}

TEST(HostileContent, AllOurOwnDataPassesTheValidator) {
    plat::setAssetRoot(TV_ASSET_DIR);
    ManDataStore::reset();
    LevelData::reset();
    // The results of the four validators are gathered before comparing, so one failing run prints
    // the problems from each of them.
    std::vector<std::string> problems = ManDataStore::validateAll();
    for (auto& p : LevelCheck::checkAll()) problems.push_back(p);
    for (auto& p : HelpShowIcon::validateTexts()) problems.push_back(p);
    std::string err;
    if (!GameData::validateData(err)) problems.push_back(err);
    EXPECT_EQ(problems, std::vector<std::string>{});
    ManDataStore::reset();
}

// A level that fails the validator's checks is refused by the battle as
// well, and the player is taken back to the map.
TEST_F(BattleTest, ALevelFileTheValidatorRefusesIsNotPlayed) {
    ASSERT_NE(LevelData::get(1), nullptr);
    // A copy is altered and then put back under id 1, before start(1) asks for that level.
    LevelFile f = *LevelData::get(1);
    // An empty string from refusal means the level may be played; otherwise it holds the reason.
    EXPECT_EQ(LevelCheck::refusal(f), "") << "level 1 as shipped is played";
    f.waves[0][0].push_back({999, 1});  // no such unit type: the wave would never end
    LevelData::put(1, f);
    EXPECT_EQ(LevelCheck::refusal(f).rfind("data/levels/Level1.json: waves[0][0][1]: unit type 999 has no record", 0), 0u)
        << LevelCheck::refusal(f);
    start(1);
    for (int i = 0; i < 30; ++i) plat::runFrames(1);
    EXPECT_FALSE(LevelLoader::isLoaded());
    EXPECT_FALSE(exits.empty()) << "back to the map";
}

// A wave that names a unit whose record the validator refuses is no more
// playable than one naming no record at all: the battle would field a
// stand-in. The same rule holds a survival pool, whose waves are made in
// memory and never pass the level checks.
class UnusableRecords : public HeadlessTest {
protected:
    UnusableRecords() : HeadlessTest(AssetRoot::TempDir, "tv_records_") {}
    void SetUp() override {
        // A fatal failure inside a called function returns from that function alone. The macro
        // makes this one stop too, before it uses a temp directory that may not exist.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        const fs::path units = tempDir() / "data" / "units";
        fs::create_directories(units);
        const fs::path shipped = fs::path(TV_ASSET_DIR) / "data" / "units";
        // The temp asset root gets just two unit records: 30 as shipped and 34 spoiled. Type 77 in
        // the test below has none.
        fs::copy_file(shipped / "Man30.json", units / "Man30.json");
        std::ifstream in(shipped / "Man34.json");
        auto rec = nlohmann::json::parse(in);
        rec["maxHp"] = "NaN";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test can read the file.
        std::ofstream(units / "Man34.json") << rec.dump();
    }
};

TEST_F(UnusableRecords, AWaveOfAUnitWithoutAUsableRecordIsRefused) {
    // The braces nest as table, wave, line and entry, each entry being a type and a count. Type 0
    // is a pause and needs no record, so {0, 3} must not be reported.
    const WaveTable fine = {{{{30, 2}, {0, 3}, {30, 1}}}};
    EXPECT_EQ(LevelCheck::unusableType(fine), "");
    struct Case {
        const char* what;
        WaveTable waves;
        int type;
    } cases[] = {
        {"a record the validator refuses", {{{{30, 1}}}, {{{34, 1}}}}, 34},
        {"no record at all", {{{{30, 1}, {77, 1}}}}, 77},
    };
    // The bad entry sits in the second wave in one case and second in its line in the other, so a
    // check of first entries alone would miss both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string why = LevelCheck::unusableType(c.waves);
        // The space after the number keeps type 34 from matching a message about, say, type 340.
        EXPECT_NE(why.find("unit type " + std::to_string(c.type) + " "), std::string::npos) << why;
        EXPECT_NE(why.find("Man" + std::to_string(c.type) + ".json"), std::string::npos) << why;
    }
}

// ---- roads and routes -----------------------------------------------------------

class RoadTest : public BattleTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        // One straight road of 100 points, 4 apart: point i at x = 4 (i - 1).
        LevelFile f;
        f.roads.resize(1);
        for (int i = 0; i < 100; ++i) f.roads[0].push_back({4.0 * i, 100});
        f.level = 3;
        LevelData::put(3, f);
        // Set after the level is stored: the Way calls in these tests take no level argument and
        // rely on the current one.
        GameData::get().CurrentLevel = 3;
    }
    // Turns a road point number, counted from 1, into a scaled x, so worldX(1) is 0 and worldX(5)
    // is 16 times the scale.
    static double worldX(int i) { return 4.0 * (i - 1) * GameData::SCALE_CONST; }
};

TEST_F(RoadTest, TheNearestRoadPointIsSampledEveryTenthPoint) {
    // Points 1, 11, 21 and so on are sampled. Point 5 lies 4 steps from 1 and 6 from 11, and
    // either is accepted; point 47 is 6 steps from 41 and 4 from 51, so 51 is expected.
    Way::ClosedPoint c = Way::getClosedWay(worldX(5), 128);
    EXPECT_EQ(c.way, 1);
    EXPECT_TRUE(c.i == 1 || c.i == 11) << c.i;
    c = Way::getClosedWay(worldX(47), 128);
    EXPECT_EQ(c.i, 51);
    c = Way::getClosedWay(5000, 5000);
    // Roads are numbered from 1, which leaves 0 free to mean that no road is near.
    EXPECT_EQ(c.way, 0);
    EXPECT_EQ(c.i, 0);
}

TEST_F(RoadTest, RoutesGoBackToPointTwoOrOnToTheExitAndAreEmptyFarFromAnyRoad) {
    // The reverse of worldX, rounded to the closest point number because route points carry a
    // random shift.
    auto indexOf = [](const UnitPoint& p) { return static_cast<int>(std::round(p.x / GameData::SCALE_CONST / 4)) + 1; };
    // Without the third argument the route runs back towards the entry in steps of 20 points. From
    // 41 it goes to 21; the next step would be 1, so it ends at point 2, given twice and
    // unshifted.
    UnitPath back = Way::getWayPointsForDefender(worldX(41), 128);
    // Sampled index 41: 41, 21, then point 2 twice.
    ASSERT_EQ(back.size(), 4u);
    EXPECT_NEAR(indexOf(back[0]), 41, 5);
    EXPECT_NEAR(indexOf(back[1]), 21, 5);
    EXPECT_DOUBLE_EQ(back[2].x, worldX(2));
    EXPECT_DOUBLE_EQ(back[3].x, worldX(2));
    const int idx[] = {41, 21};
    for (int k = 0; k < 2; ++k) {
        const double jx = back[k].x - worldX(idx[k]);
        // The small margin allows for rounding when the exact road position is subtracted from the
        // shifted one.
        EXPECT_TRUE(jx >= 1 - 1e-9 && jx <= 20 + 1e-9) << "a whole random number from 1 to 20";
    }
    // Passing false runs towards the exit instead: after 81 the next step would be 101, past the
    // last point, so the route closes with point 100.
    UnitPath on = Way::getWayPointsForDefender(worldX(41), 128, false);
    ASSERT_EQ(on.size(), 5u);  // 41, 61, 81, then 100 twice
    EXPECT_DOUBLE_EQ(on[4].x, worldX(100));
    EXPECT_TRUE(Way::getWayPointsForDefender(5000, 5000).empty()) << "no road near: stand still";
}

TEST_F(RoadTest, PointsOnASegment) {
    // The segment is 10 long and 4 fits in it twice, so it is cut into two equal parts of 5. The
    // start is left out and the end is included.
    const auto pts = Cues::GetPointsArray({0, 0}, {10, 0}, 4).execute();
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_DOUBLE_EQ(pts[0].x, 5);
    EXPECT_DOUBLE_EQ(pts[1].x, 10);
    // A spacing longer than the segment leaves no whole part, and 0 or less is no usable spacing;
    // each gives an empty list, without a division by zero or an endless loop.
    EXPECT_TRUE(Cues::GetPointsArray({0, 0}, {10, 0}, 11).execute().empty());
    EXPECT_TRUE(Cues::GetPointsArray({0, 0}, {10, 0}, 0).execute().empty());
    EXPECT_TRUE(Cues::GetPointsArray({0, 0}, {10, 0}, -3).execute().empty());
}

TEST_F(RoadTest, GrowingRingsAndTheirDelays) {
    // Four rings share a full radius of 120, so they grow by 30 each: 30, 60, 90, 120. Their
    // delays likewise rise in steps of 2.
    Cues::CreateScaleRoundEmiter e(0, 0, "effects/SmokeSmall", 120, 4, plat::stage(), true, false, 4, 2, 0.1);
    EXPECT_EQ(e.delays(), (std::vector<int>{2, 4, 6, 8}));
    const auto rings = e.rings();
    ASSERT_EQ(rings.size(), 4u);
    EXPECT_DOUBLE_EQ(rings[0]->radius, 30);
    EXPECT_DOUBLE_EQ(rings[3]->radius, 120);
    EXPECT_NEAR(rings[1]->angleOffset - rings[0]->angleOffset, 9, 1e-9);
    Cues::CreateScaleRoundEmiter f(0, 0, "x", 100, 4, plat::stage(), true, false, 5, 1, 0, false);
    // A ring's size is its radius times its scale, so the product is compared here rather than the
    // radius alone.
    EXPECT_DOUBLE_EQ(f.rings()[0]->radius * f.rings()[0]->scale, 4);
}

TEST_F(RoadTest, TheSmokeRunsAlongTheRoadEveryTenthPoint) {
    start(2);
    // The level is switched back after start(2), so that the command follows the fixture's
    // 100-point road; every tenth point of it gives the 10 new timers.
    GameData::get().CurrentLevel = 3;
    // Counted after the start, since the battle may have timers of its own running.
    const size_t before = GameTimersManager::count();
    Cues::ShowWayCommand(1).execute();
    EXPECT_EQ(GameTimersManager::count(), before + 10);
}

TEST_F(RoadTest, AWhiteFlashLetGoOfAtOnceStillFadesAndGoes) {
    auto g = plat::newGroup(plat::stage().get());
    // The returned command is dropped at the end of this statement, so the flash has to stay alive
    // without the caller holding it.
    Cues::ShowWhiteRectCommand::create(100, 100, 50, 50, g, {}, {1, 0, 200, 0.5})->execute();
    ASSERT_EQ(g->children().size(), 1u);
    plat::runFrames(3);
    ASSERT_EQ(g->children().size(), 1u) << "still fading";
    EXPECT_GT(g->children()[0]->alpha, 0.0);
    plat::runFrames(12);
    EXPECT_TRUE(g->children().empty()) << "a flash nobody keeps must not stay on half faded";
    g->removeSelf();
}

// ---- the shipped touch image --------------------------------------------------------

TEST(LevelArt, TheTouchImageLetsOrdersOntoTheRoadsAndCatchesThemOffTheGround) {
    // This test has no fixture, so it starts the headless platform itself and shuts it down at the
    // end.
    ASSERT_TRUE(startHeadless());
    plat::setAssetRoot(TV_ASSET_DIR);
    LevelData::reset();
    auto mask = plat::Mask::load("images/levelBacks/levelTouchBack1.png");
    ASSERT_NE(mask, nullptr);
    const LevelFile* one = LevelData::get(1);
    ASSERT_NE(one, nullptr);
    const double S = GameData::SCALE_CONST;
    // The mask takes positions measured from the centre of the image, while stage positions start
    // at its top left corner, so half the size is subtracted. True means the touch image takes the
    // tap and the order does not go through.
    auto catches = [&](double sx, double sy) { return mask->passes(sx - mask->width() / 2.0, sy - mask->height() / 2.0); };
    // Every tenth road point, and the ground 40 beside it, let the order through.
    const UnitPath& road = one->roads[0];
    // Twenty points at either end of the road are skipped. Adding 20 to i, rather than subtracting
    // it from the unsigned size, keeps a short road from wrapping round to a huge limit.
    for (size_t i = 20; i + 20 < road.size(); i += 10) {
        EXPECT_FALSE(catches(road[i].x * S, road[i].y * S)) << "road point " << i + 1;
        EXPECT_FALSE(catches(road[i].x * S, road[i].y * S + 40)) << "beside road point " << i + 1;
    }
    EXPECT_TRUE(catches(20, 740)) << "far off the road the touch back refuses orders";
    EXPECT_TRUE(catches(1000, 20));
    LevelData::reset();
    plat::shutdown();
}

// ---- survival waves -------------------------------------------------------------------

class SurvivalTest : public BattleTest {};

TEST_F(SurvivalTest, TwoHundredWavesOfExactlyPLinesWithNoEmptyCounts) {
    const SurvivalSettings& rec = GameData::survivalLevelsDataArray().at(0);
    for (int P : {1, 2, 4, 6}) {
        const WaveTable t = FindBestUnits::generate(rec, P);
        ASSERT_EQ(t.size(), 200u);
        for (size_t w = 0; w < t.size(); ++w) {
            ASSERT_EQ(t[w].size(), static_cast<size_t>(P)) << "wave " << w + 1;
            for (const WaveLine& l : t[w]) {
                ASSERT_FALSE(l.empty());
                // A line holding just {0, 0} is a filler that keeps the wave at P lines; it is the
                // one place where a count of 0 is accepted.
                if (l.size() == 1 && l[0] == WaveEntry{0, 0}) continue;
                for (const WaveEntry& e : l) EXPECT_GT(e.count, 0) << "wave " << w + 1 << " P " << P;
            }
        }
        // Type 0 may stand in the first wave only as such a filler, alone in its line.
        for (const WaveLine& l : t[0])
            for (const WaveEntry& e : l) EXPECT_TRUE(e.type > 0 || l.size() == 1) << "wave 1 has no pauses";
        bool boss = false;
        // Index 9 is wave 10. The size is tested first because l[1] is read: the line must open
        // with a pause of 9 to 16 and go on with a single boss.
        for (const WaveLine& l : t[9])
            if (l.size() >= 2 && l[0].type == 0 && l[0].count >= 9 && l[0].count <= 16 &&
                l[1] == WaveEntry{rec.bosesArray[0], 1})
                boss = true;
        EXPECT_TRUE(boss) << "wave 10 leads one line with a pause and the first boss";
    }
}

TEST_F(SurvivalTest, BudgetsGroupsAndPicks) {
    // A copy, so the changed strengths do not leak into the shared survival records that other
    // tests read.
    SurvivalSettings r = GameData::survivalLevelsDataArray().at(0);
    r.SurvivalStartHps = 50;
    r.SurvivalNextHpsCoeficient = 2;
    r.SurvivalLastLevelPick = 30;
    // Waves 7 and 10 both get 700, so the budget is not simply a multiple of the wave number.
    EXPECT_DOUBLE_EQ(FindBestUnits::getSurvivalWaveHps(r, 7), 700);
    EXPECT_DOUBLE_EQ(FindBestUnits::getSurvivalWaveHps(r, 10), 700);
    // The shares double from group to group and need not add up to the budget: 100, 200 and 400
    // make 700 out of 600.
    EXPECT_EQ(FindBestUnits::getHpsArray(3, 600), (std::vector<double>{100, 200, 400}));
    EXPECT_EQ(FindBestUnits::getHpsArray(4, -50), (std::vector<double>{0, 0, 0, 0})) << "a budget below 0 is 0";
    // These two picks come from the pools of the shipped record, so editing that data can change
    // the expected types.
    EXPECT_EQ(FindBestUnits::getUnitByHps(r, 11, 5), 53);
    EXPECT_EQ(FindBestUnits::getUnitByHps(r, 421, 5), 35);
    // Strength 20 is 80 away from the 100 asked for and strength 300 is 200 away, so type 7 is the
    // nearer.
    r.melleEnemys = {{7, 20, 5}, {8, 300, 9}};
    EXPECT_EQ(FindBestUnits::getUnitByHps(r, 100, 5), 7) << "an empty band falls back to the nearest strength";
}

// The generator works in whole units from a record's strengths: however far
// past the reader's ranges a record in memory goes, every count stays one the
// wave table can hold.
TEST_F(SurvivalTest, AnOutsizedStrengthStillGivesCountsTheWaveTableHolds) {
    SurvivalSettings r = GameData::survivalLevelsDataArray().at(0);
    // This is close to the largest double, so multiplying it can give infinity. Turning such a
    // value into an integer is undefined in C++, so it has to be limited before it becomes a
    // count.
    r.SurvivalStartHps = 1e308;
    const WaveTable t = FindBestUnits::generate(r, 2);
    ASSERT_EQ(t.size(), 200u);
    for (const Wave& w : t)
        for (const WaveLine& l : w)
            for (const WaveEntry& e : l) EXPECT_TRUE(e.count >= 0 && e.count <= kMaxWaveCount) << e.count;
}
