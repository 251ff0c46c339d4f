// The art catalogue and the generated sheets: every catalogued sheet is
// written with its count and cell and keeps the layout rules, the repeats
// the catalogue states share their rectangles, and the checks catch the
// faults a replaced descriptor or a mistyped catalogue would bring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "core/SheetCatalogue.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"
#include "core_reset.h"

namespace fs = std::filesystem;
using namespace SheetCatalogue;

namespace {

// Runs against the shipped art. The asset root is global to the process, so it is saved here and
// put back afterwards, also for the test that points it at a temporary folder.
class SheetCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = plat::assetRoot();
        plat::setAssetRoot(TV_ASSET_DIR);
        tv_test::resetGameServices();
    }
    // The reset comes first, so that nothing read under this test's root stays loaded once the old
    // root is back.
    void TearDown() override {
        tv_test::resetGameServices();
        plat::setAssetRoot(savedRoot_);
    }
    std::string savedRoot_;
};

// Returns false and leaves the reason untouched when there is no such file; otherwise the reason
// comes from parseDescriptor.
bool readLayoutFile(const std::string& rel, Layout& l, std::string& why) {
    auto full = plat::assetPath(rel);
    if (!full) return false;
    auto f = plat::storage::readFile(*full);
    return parseDescriptor(rel, f.data, l, why);
}

// Counts the different areas of the atlas, not the frames: frames that share a rectangle count
// once, even when they sit at different places in their cells.
int distinctRects(const Layout& l) {
    std::set<std::array<int, 4>> r;
    for (const auto& f : l.frames) r.insert({f.x, f.y, f.width, f.height});
    return static_cast<int>(r.size());
}

TEST_F(SheetCatalogueTest, EveryCataloguedSheetIsGeneratedWithItsCountCellAndRepeats) {
    std::string err;
    ASSERT_TRUE(load(err)) << err;
    int checked = 0;
    for (const Sheet& s : get().sheets) {
        if (!s.generated()) continue;
        SCOPED_TRACE(s.name);
        Layout l;
        std::string why;
        ASSERT_TRUE(readLayoutFile(s.descriptorPath(), l, why)) << why;
        // The true asks for the strict rules, which generated art has to keep and replaced art
        // needn't.
        EXPECT_TRUE(checkLayout(l, true, why)) << why;
        // Has to stop the test on a mismatch, because the loop below indexes the frames by the
        // catalogue's count.
        ASSERT_EQ(static_cast<int>(l.frames.size()), s.frames);
        EXPECT_GE(s.frames, s.highestFrameNamed());
        for (int p = 1; p <= s.frames; ++p) {
            const Frame& f = l.frames[p - 1];
            ASSERT_EQ(f.cellW(), s.cellW) << "position " << p;
            ASSERT_EQ(f.cellH(), s.cellH) << "position " << p;
            // Positions count from 1 both in the catalogue and in the values of picture, while the
            // vectors start at 0, hence the two subtractions. If position 4 repeats picture 3,
            // picture[3] holds 3 and the frame compared is frames[2].
            const Frame& src = l.frames[s.picture[p - 1] - 1];
            // A blank position still needs a frame, so it is kept as a single pixel at the cell's
            // corner.
            if (s.blank[p - 1]) {
                EXPECT_TRUE(f.trimmed && f.width == 1 && f.height == 1 && f.sourceX == 0 && f.sourceY == 0)
                    << "blank position " << p;
            }
            // A repeat shares its source's rectangle, and its placement when it
            // isn't a picture shown elsewhere; distinct pictures never share.
            EXPECT_TRUE(f.sameRect(src)) << "position " << p;
            // place differs from picture only where a picture is shown again at another spot in
            // the cell. Such a position names itself here, so its offsets are compared with
            // themselves and may be anything.
            const Frame& at = l.frames[s.place[p - 1] - 1];
            EXPECT_EQ(f.sourceX, at.sourceX) << "position " << p;
            EXPECT_EQ(f.sourceY, at.sourceY) << "position " << p;
            // A position that names itself holds a picture of its own and is compared with all
            // earlier ones. Together with the repeat check above, this makes the number of
            // rectangles equal the number of different pictures.
            if (s.picture[p - 1] == p) {
                for (int q = 1; q < p; ++q) {
                    ASSERT_FALSE(f.sameRect(l.frames[q - 1])) << "positions " << q << " and " << p;
                }
            }
        }
        // The index maps a name to a position counted from 1, and the catalogue must give that
        // position the same name.
        for (const auto& [name, pos] : l.frameIndex) EXPECT_EQ(s.frameNames[pos - 1], name);
        int w = 0, h = 0;
        // The size in the descriptor has to be that of the real image, or the rectangles would
        // point at the wrong pixels.
        ASSERT_TRUE(pngSize(*plat::assetPath(s.atlasPath()), w, h));
        EXPECT_EQ(w, l.sheetContentWidth);
        EXPECT_EQ(h, l.sheetContentHeight);
        ++checked;
    }
    // Keeps the test from passing on a catalogue where the loop skipped nearly everything.
    EXPECT_GT(checked, 450);
    EXPECT_TRUE(validateData(err)) << err;
}

// Counts and repeats the screens and battle code rely on, against typing
// errors in the catalogue.
TEST_F(SheetCatalogueTest, StatedCountsAndDistinctPictures) {
    std::string err;
    ASSERT_TRUE(load(err)) << err;
    struct Case {
        const char* name;
        int frames, cellW, cellH, distinct;  // distinct 0: not checked
    };
    const Case cases[] = {
        {"buttons/btnGoblinMarket", 41, 114, 94, 17},
        {"buttons/mapMenu/BtnFlagStart", 30, 100, 200, 29},
        {"buttons/shopMenu/btnItemMarket9", 2, 170, 233, 2},
        {"HpCounter", 25, 40, 6, 25},
        {"manEffects/hero3/HeroSoul", 29, 100, 400, 21},
        {"manEffects/AddHpAnimation", 56, 200, 200, 45},
        {"manEffects/castEffects/Attack3_1_67Effect", 25, 300, 300, 18},  // 17 pictures and the blank
        {"gutlingGun/gunHole", 105, 84, 175, 88},
        {"effects/HeelWarpEffect", 19, 200, 200, 10},
        {"arrows/ArrowAxe2Fall", 71, 100, 100, 53},
        {"heroRoom/IconLevel", 5, 150, 150, 5},
        {"heroRoom/IconLevelUlt", 3, 150, 150, 3},
        {"mapMenu/LevelCrystalShowEffect", 12, 40, 50, 12},  // the empty place, its lighting, the lit crystal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet* s = get().find(c.name);
        // Stops here, since the checks below read through the pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->frames, c.frames);
        EXPECT_EQ(s->cellW, c.cellW);
        EXPECT_EQ(s->cellH, c.cellH);
        Layout l;
        ASSERT_TRUE(readLayoutFile(s->descriptorPath(), l, err)) << err;
        // Repeats share rectangles, so a wrong repeat in the catalogue changes this number even
        // when the frame count is right. HeroSoul, for example, has 29 frames but 21 rectangles.
        if (c.distinct) {
            EXPECT_EQ(distinctRects(l), c.distinct);
        }
    }
    // Stills that pick a frame by unit type, and the long button loops.
    for (const char* n : {"towers/GradeIcon", "towers/CurrentTypeIcon", "towers/ManType"}) EXPECT_GE(frameCount(n), 89) << n;
    for (const char* n : {"buttons/btnMovie", "buttons/shopMenu/btnGetMoreCoins"}) EXPECT_GE(frameCount(n), 120) << n;
    EXPECT_GE(frameCount("help/helpIcon1"), 136);
    EXPECT_GT(frameCount("traps/MineAttack"), 22);
    EXPECT_GE(frameCount("manEffects/hero6/SingFall4"), 15);
    // An unknown sheet gives 0 and no error, so a caller can't tell a mistyped name from the count
    // alone.
    EXPECT_EQ(frameCount("no/such/sheet"), 0);

    const auto goblin = skinTable("buttons/btnGoblinMarket");
    ASSERT_TRUE(goblin.has_value());
    // A range is a first frame and a count: frames 1 to 40 for the first look and frame 41 for the
    // second, which uses up the 41 frames stated above.
    EXPECT_EQ((*goblin)[0], (Range{1, 40}));
    EXPECT_EQ((*goblin)[1], (Range{41, 1}));
    EXPECT_EQ((*goblin)[2], (Range{1, 1}));
    const auto pause = skinTable("buttons/btnPause");
    ASSERT_TRUE(pause.has_value());
    for (int k = 1; k < 6; ++k) EXPECT_EQ((*pause)[k], (Range{2, 1}));
    // The market button of the map gets the frames its released look reaches.
    EXPECT_GE(frameCount("buttons/mapMenu/btnGoblinMarket"), (*skinTable("buttons/mapMenu/btnGoblinMarket"))[2].last());
    // A sheet that isn't a button has no skin table, and the lookup says so with an empty result.
    EXPECT_FALSE(skinTable("HpCounter").has_value());
}

// With sx left at -1 the frame is untrimmed and its own size is its cell. From 0 up, sx and sy are
// the place of the trimmed picture in a cell of cw by ch.
Frame rect(int x, int y, int w, int h, int sx = -1, int sy = 0, int cw = 0, int ch = 0) {
    Frame f{x, y, w, h};
    if (sx >= 0) {
        f.trimmed = true;
        f.sourceX = sx;
        f.sourceY = sy;
        f.sourceWidth = cw;
        f.sourceHeight = ch;
    }
    return f;
}

// Each layout breaks at most one rule, and the expected text names it. Index positions must follow
// the byte order of the names, so "B" belongs before "b" and the layout that gives "b" position 1
// is refused.
TEST(SheetLayoutRules, OrderSharingAndPlacement) {
    struct Case {
        const char* what;
        Layout layout;
        // Adds the rules for generated art, such as no atlas that could be halved and no trimmed
        // frame that fills its cell.
        bool tight;
        const char* error;  // nullptr: keeps the rules
    };
    // a covers columns 2 to 11 and b starts at 14, which leaves the two free pixels the rules ask
    // for. A neighbour at 13 leaves one and counts as overlapping. The edge needs two as well: a
    // frame at 2 that is 13 wide ends one pixel short of an atlas of 16.
    const Frame a = rect(2, 2, 10, 10, 1, 1, 20, 20), b = rect(14, 2, 10, 10, 5, 5, 20, 20);
    const Case cases[] = {
        {"a name sorts before its longer forms", {{a, b}, 32, 16, {{"1", 1}, {"1_", 2}}}, true, nullptr},
        {"an unnumbered name first", {{a, b}, 32, 16, {{"ArrowAxe2Fall0001", 2}, {"ArrowAxe2Fall", 1}}}, true, nullptr},
        {"the byte-smaller stem first", {{a, a, a, b}, 32, 16,
             {{"NextBtn0001", 1}, {"NextBtn0002", 2}, {"NextBtn0003", 3}, {"SkipBtn0001", 4}}}, true, nullptr},
        {"capitals before small letters", {{a, b}, 32, 16, {{"b", 1}, {"B", 2}}}, true, "sorts at"},
        {"identical frames share a rectangle", {{a, a, b}, 32, 16, {{"f1", 1}, {"f2", 2}, {"f3", 3}}}, true, nullptr},
        {"a trimmed and an untrimmed frame of one cell", {{a, rect(26, 2, 20, 20)}, 64, 32, {{"a", 1}, {"b", 2}}}, false, nullptr},
        {"distinct rectangles overlap", {{a, rect(8, 2, 10, 10, 0, 0, 20, 20)}, 32, 16, {{"a", 1}, {"b", 2}}}, false, "overlaps"},
        {"distinct rectangles 1 pixel apart", {{a, rect(13, 2, 10, 10, 0, 0, 20, 20)}, 32, 16, {{"a", 1}, {"b", 2}}}, false, "overlaps"},
        {"no margin", {{rect(1, 2, 10, 10, 0, 0, 20, 20)}, 16, 16, {{"a", 1}}}, false, "margin"},
        {"past the atlas edge", {{rect(2, 2, 13, 10, 0, 0, 20, 20)}, 16, 16, {{"a", 1}}}, false, "margin"},
        {"trimmed outside its cell", {{rect(2, 2, 10, 10, 15, 0, 20, 20)}, 16, 16, {{"a", 1}}}, false, "outside its cell"},
        {"two cell sizes", {{a, rect(14, 2, 10, 10, 0, 0, 30, 20)}, 32, 16, {{"a", 1}, {"b", 2}}}, false, "differs"},
        {"atlas not a power of two", {{a}, 24, 16, {{"a", 1}}}, false, "power of two"},
        {"an atlas that could be halved", {{a}, 64, 16, {{"a", 1}}}, true, "could be halved"},
        {"... is allowed for replaced art", {{a}, 64, 16, {{"a", 1}}}, false, nullptr},
        {"an index entry missing", {{a, b}, 32, 16, {{"a", 1}}}, false, "entries for 2 frames"},
        {"a trimmed frame that fills its cell", {{rect(2, 2, 20, 20, 0, 0, 20, 20)}, 32, 32, {{"a", 1}}}, true, "untrimmed"},
    };
    for (const auto& c : cases) {
        std::string err;
        const bool ok = checkLayout(c.layout, c.tight, err);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.what << ": " << err;
        } else {
            EXPECT_FALSE(ok) << c.what;
            // Looking for the text makes sure the layout was refused by the rule under test and
            // not by another.
            EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": " << err;
        }
    }
}

TEST(SheetLayoutRules, DescriptorFieldsAreChecked) {
    Layout l;
    std::string err;
    // sourceX and sourceY are given without the two source sizes. The whole message is compared,
    // because the path and index in it are what lead to the faulty frame.
    EXPECT_FALSE(parseDescriptor("d.json", R"({"sheet": {"frames": [{"x": 2, "y": 2, "width": 4, "height": 4,
        "sourceX": 1, "sourceY": 1}], "sheetContentWidth": 8, "sheetContentHeight": 8}, "frameIndex": {"a": 1}})", l, err));
    EXPECT_EQ(err, "d.json: sheet.frames[0]: a trimmed frame needs all four source fields");
    // A number in quotes is refused rather than converted.
    EXPECT_FALSE(parseDescriptor("d.json", R"({"sheet": {"frames": [{"x": 2, "y": 2, "width": "4", "height": 4}],
        "sheetContentWidth": 8, "sheetContentHeight": 8}, "frameIndex": {"a": 1}})", l, err));
    EXPECT_EQ(err, "d.json: sheet.frames[0].width: expected a whole number 0..1048576, got a text");
}

// A catalogue sheet with the order words expanded per position.
TEST(SheetCatalogueFile, RepeatsBlanksAndMovedPicturesExpand) {
    Catalogue cat;
    std::string err;
    // An entry of same gives first position, last position, source and step. [4, 6, 3, -1] lets
    // positions 4, 5 and 6 show pictures 3, 2 and 1, and [7, 7, 2, 0] lets 7 show 2. An entry of
    // moved gives a position and its picture; blank gives a first and last position.
    const char* text = R"({"sheets": [{"name": "fx/Demo", "frames": 9, "cell": [20, 20], "family": "cast",
        "descriptor": "made", "same": [[4, 6, 3, -1], [7, 7, 2, 0]], "moved": [[8, 1]], "blank": [[9, 9]],
        "names": {"head": ["Demo"], "pattern": "Demo####", "from": 1}}]})";
    ASSERT_TRUE(parseFile("demo.json", text, cat, err)) << err;
    const Sheet& s = cat.sheets.at(0);
    EXPECT_EQ(s.picture, (std::vector<int>{1, 2, 3, 3, 2, 1, 2, 1, 9}));
    // Differs from picture only at position 8, which shows picture 1 but keeps a place of its own.
    EXPECT_EQ(s.place, (std::vector<int>{1, 2, 3, 3, 2, 1, 2, 8, 9}));
    EXPECT_EQ(s.blank, (std::vector<bool>{false, false, false, false, false, false, false, false, true}));
    // The head takes position 1, so the numbered names start one later: position 2 is Demo0001 and
    // position 9 is Demo0008.
    EXPECT_EQ(s.frameNames.front(), "Demo");
    EXPECT_EQ(s.frameNames[1], "Demo0001");
    EXPECT_EQ(s.frameNames.back(), "Demo0008");
}

TEST(SheetCatalogueFile, RejectsUnsafeNamesAndInconsistentSheets) {
    // Ends in a comma because it is put in front of a sheet text whose opening brace has been cut
    // off; the two then form one object.
    const std::string skins = R"("skinTables": {"default": [[1,1],[2,1],[2,1],[2,1],[2,1],[2,1]]}, )";
    // Fills in the fields that are valid in every case, so the fields passed in bring the only
    // fault.
    auto sheet = [](const std::string& fields) {
        return R"({"sheets": [{"family": "button", "descriptor": "made", "cell": [10, 10], )" + fields + "}]}";
    };
    struct Case {
        std::string text;
        const char* error;
    };
    // The skin case has one frame while its table uses frame 2. In the same case position 2 would
    // repeat position 3, and a source has to come earlier. In the blank case position 2 is both
    // blank and a repeat.
    const Case cases[] = {
        {sheet(R"("name": "../escape", "frames": 1, "names": {"head": ["a"]})"), "name"},
        {sheet(R"("name": "/abs/path", "frames": 1, "names": {"head": ["a"]})"), "name"},
        {sheet(R"("name": "a//b", "frames": 1, "names": {"head": ["a"]})"), "name"},
        {sheet(R"("name": "b", "frames": 1, "skin": "nope", "names": {"head": ["a"]})"), "no skin table"},
        {"{" + skins + sheet(R"("name": "b", "frames": 1, "skin": "default", "names": {"head": ["a"]})").substr(1),
         "users reach frame 2"},
        {sheet(R"("name": "b", "frames": 3, "same": [[2, 3, 3, 0]], "names": {"pattern": "a#"})"), "earlier"},
        {sheet(R"("name": "b", "frames": 2, "names": {"head": ["b", "a"]})"), "does not sort before"},
        {sheet(R"("name": "b", "frames": 2, "names": {"head": ["a"]})"), "1 names for 2 frames"},
        {sheet(R"("name": "b", "frames": 2, "blank": [[2, 2]], "same": [[2, 2, 1, 0]], "names": {"pattern": "a#"})"),
         "described twice"},
        {R"({"images": [{"path": "images/../x.png", "size": [4, 4], "kind": "icon"}]})", "path"},
    };
    for (const auto& c : cases) {
        Catalogue cat;
        std::string err;
        EXPECT_FALSE(parseFile("bad.json", c.text, cat, err)) << c.text;
        // The message must begin with the file's name, so the fault can be found among several
        // catalogue files.
        EXPECT_EQ(err.rfind("bad.json: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

// validateData names the file and the field of a broken or missing sheet.
TEST_F(SheetCatalogueTest, ValidateDataReportsBrokenDescriptors) {
    // The process number keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("tv_sheetcat_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "data/sheets");
    fs::create_directories(root / "images/Effects/fx");
    // The stream is a temporary, so the file is closed when the statement ends and is complete
    // before validateData reads it.
    auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
    // All catalogue files have to exist and hold a list. Empty ones add no sheets, so the faults
    // found below come from battle.json alone.
    for (const auto& f : catalogueFiles()) write(root / "data/sheets" / f, R"({"sheets": []})");
    write(root / "data/sheets/battle.json", R"({"sheets": [
        {"name": "fx/Two", "frames": 2, "cell": [10, 10], "family": "cast", "descriptor": "made", "names": {"pattern": "t#"}},
        {"name": "fx/Gone", "frames": 1, "cell": [10, 10], "family": "cast", "descriptor": "given", "names": {"head": ["g"]}}]})");
    // Describes one frame where the catalogue states two, and no image is written beside it. The
    // sheet Gone gets no file at all.
    write(root / "images/Effects/fx/Two.json", R"({"sheet": {"frames": [{"x": 2, "y": 2, "width": 4, "height": 4,
        "sourceX": 0, "sourceY": 0, "sourceWidth": 10, "sourceHeight": 10}], "sheetContentWidth": 8,
        "sheetContentHeight": 8}, "frameIndex": {"t1": 1}})");
    plat::setAssetRoot(root.string());
    std::string err;
    // One call has to gather all the faults: the three texts looked for below concern two sheets
    // and come from the same message.
    EXPECT_FALSE(validateData(err));
    EXPECT_NE(err.find("images/Effects/fx/Two.json: sheet.frames: 1 frames, the catalogue has 2"), std::string::npos)
        << err;
    EXPECT_NE(err.find("images/Effects/fx/Two.png: missing"), std::string::npos) << err;
    EXPECT_NE(err.find("images/Effects/fx/Gone.json: missing"), std::string::npos) << err;

    // A catalogue file that is empty, or holds no list, fails rather than
    // leaving its art unchecked.
    for (const char* text : {"", "{}", R"({"skinTables": {}})"}) {
        write(root / "data/sheets/heroes.json", text);
        // Drops the catalogue already read; without this the next check could answer from the
        // earlier files.
        reset();
        EXPECT_FALSE(validateData(err)) << text;
        // battle.json is still broken at this point, so this also shows that a catalogue file that
        // can't be read is reported ahead of any sheet.
        EXPECT_EQ(err.rfind("data/sheets/heroes.json: ", 0), 0u) << err;
    }
    // The asset root still names this folder until TearDown puts the old one back, so nothing may
    // read art after this line.
    fs::remove_all(root);
}

}  // namespace
