// The interface domain: its table's checks, the stretched plates, and a
// whole run over one button sheet, with and without its plate installed.
#include <gtest/gtest.h>
#include <cstdio>

#include "Compose.h"
#include "InterfaceDraw.h"
#include "InterfaceTable.h"
#include "TempFiles.h"
#include "sheetgen/HelpArt.h"

namespace {

namespace fs = std::filesystem;
using artcompose_test::slurp;
using artcompose_test::spit;
using artcompose_test::TempDir;
using art::Image;
using art::RGBA;

// Compares the stored channels exactly, including the colour under zero alpha, so a clear pixel
// equals {0, 0, 0, 0} only if its red, green and blue are zero too.
bool same(RGBA a, RGBA b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The repository, three folders above the composer's test fixture.
const fs::path kRepo = fs::path(TV_ARTCOMPOSE_FIXTURE).parent_path().parent_path().parent_path();

// The repository's catalogue, which the table's sheet names are checked against.
const SheetCatalogue::Catalogue& catalogue() {
    // Loaded on the first call and then shared by the tests in this process that ask for it. The
    // lambda returns a value, so it has to use EXPECT_TRUE: the ASSERT macros need a function
    // returning void. A load failure is therefore reported once, in the test that called first,
    // and the catalogue is still returned as far as it was filled.
    static SheetCatalogue::Catalogue cat = [] {
        SheetCatalogue::Catalogue c;
        std::string err;
        EXPECT_TRUE(SheetCatalogue::loadDir((kRepo / "data/sheets").string(), c, err)) << err;
        return c;
    }();
    return cat;
}

// A plate picture: a red rim one pixel wide around a blue middle.
Image plateSource(int w, int h) {
    Image img(w, h);
    // Rim and middle share no channel: the rim is red 200 with blue 0, the middle blue 200 with
    // red 0. The tests can therefore tell them apart by one channel against a threshold of 150,
    // which leaves room for some blending when the plate is resized. A 20 x 10 plate has an 18 x 8
    // middle.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? RGBA{200, 0, 0, 255} : RGBA{0, 0, 200, 255};
    return img;
}

}  // namespace

// Each case is the inside of the table's "sheets" object with one mistake in it. Reading must
// fail, and the error must name the path of the faulty field, so that whoever edits the table
// finds the spot.
TEST(ArtInterface, TheTableRefusesWhatWouldSilentlyDrawNothing) {
    struct Case {
        const char* sheets;
        const char* field;
    } cases[] = {
        {R"("NoSuchSheet": {"label": "x"})", "sheets.NoSuchSheet"},
        {R"("buttons/btnSkip": {"plate": "nope"})", "sheets.buttons/btnSkip.plate"},
        {R"("buttons/btnSkip": {"labl": "Skip"})", "sheets.buttons/btnSkip.labl"},
        {R"("buttons/btnSkip": {"icon": "../x.png"})", "sheets.buttons/btnSkip.icon"},
        {R"("buttons/btnSkip": {"style": "sparkles"})", "sheets.buttons/btnSkip.style"},
        {R"("buttons/btnSkip": {})", "sheets.buttons/btnSkip"},
        {R"("buttons/btnSkip": {"icon": [{"picture": "a.png", "crop": [1, 2]}]})", "sheets.buttons/btnSkip.icon[0].crop"},
    };
    for (const auto& c : cases) {
        // The wrapper around the fragment is valid and defines plate "p", so the fragment is the
        // one thing left to refuse. Plate "nope" fails because it isn't among the plates defined
        // here.
        const std::string text = std::string(R"({"plates": {"p": {"normal": "a.png"}}, "sheets": {)") + c.sheets + "}}";
        DataReader r = DataReader::fromText("data/art/interface.json", text);
        art::ui::Table t;
        EXPECT_FALSE(art::ui::readTable(r, catalogue(), t)) << c.sheets;
        // The colon after the field is part of the search: it pins the path's end. For the empty
        // entry, "sheets.buttons/btnSkip:" must be found, and an error about
        // "sheets.buttons/btnSkip.plate:" would not match.
        EXPECT_NE(r.error().find(std::string("data/art/interface.json: ") + c.field + ":"), std::string::npos)
            << c.sheets << " -> " << r.error();
    }
    // The counterpart to the refused cases: the same plate and sheet name with correct fields must
    // be accepted, which shows that the cases above don't fail because of the wrapper or the
    // sheet's name.
    DataReader good = DataReader::fromText("data/art/interface.json", R"({"plates": {"p": {"normal": "a.png"}},
        "sheets": {"buttons/btnSkip": {"plate": "p", "label": "Skip"}},
        "images": {"images/menu/winMenu/pauseBack.png": {"dialog": "d/x", "title": "Paused"}}})");
    art::ui::Table t;
    EXPECT_TRUE(art::ui::readTable(good, catalogue(), t)) << good.error();
    // A label given as a single string arrives as a list of one.
    EXPECT_EQ(t.sheets.at("buttons/btnSkip").labels, std::vector<std::string>{"Skip"});
    EXPECT_EQ(t.images.at("images/menu/winMenu/pauseBack.png").title, "Paused");
}

TEST(ArtInterface, AStretchedPlateKeepsItsRimOnEverySide) {
    const Image src = plateSource(20, 10);
    // The targets change the 2:1 shape of the source as well as its size: 300 x 100 is wider in
    // proportion, 40 x 40 is square, and 21 x 11 is one pixel larger each way, where hardly any
    // stretching is left to do.
    for (auto [w, h] : {std::pair{300, 100}, std::pair{40, 40}, std::pair{21, 11}}) {
        const Image out = art::ui::nineSlice(src, w, h, 3, 2.0);
        ASSERT_EQ(out.w, w);
        ASSERT_EQ(out.h, h);
        // Four corners, then the middle of the top edge and of the left edge. Red above 150
        // against the rim's 200 allows for resampling, while the plate's middle, with red 0, would
        // fail.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1},
                            std::pair{w / 2, 0}, std::pair{0, h / 2}})
            EXPECT_GT(out.at(x, y).r, 150) << w << "x" << h << " at " << x << "," << y;
        EXPECT_GT(out.at(w / 2, h / 2).b, 150) << "the middle stays the middle";
    }
}

// The whole domain on one button sheet of two untrimmed 120 x 40 frames:
// normal and pressed of the default skin table.
TEST(ArtInterface, AButtonIsPaintedInItsLooksAndKeptWhenItsPlateIsMissing) {
    TempDir dir;
    const fs::path src = dir.path / "pkg", tables = dir.path / "tables", out = dir.path / "out";
    // A path without extension: the descriptor and the atlas are this string with ".json" and
    // ".png" appended, and they must stay side by side under the same name.
    const fs::path base = out / "images/Effects/buttons/btnSkip";
    const std::string descriptor = R"({"sheet": {"frames": [
        {"x": 2, "y": 2, "width": 120, "height": 40}, {"x": 2, "y": 46, "width": 120, "height": 40}],
      "sheetContentWidth": 128, "sheetContentHeight": 128},
      "frameIndex": {"btnSkip0001": 1, "btnSkip0002": 2}})";
    // This has to come before the placeholder picture is saved, since spit also creates the folder
    // that both files live in.
    spit(base.string() + ".json", descriptor);
    Image placeholder(128, 128);
    // Pure green appears in neither plate, so green left over after a run would betray the
    // placeholder.
    for (auto& p : placeholder.px) p = RGBA{0, 255, 0, 255};
    std::string err;
    ASSERT_TRUE(art::savePicture(placeholder, base.string() + ".png", err)) << err;
    spit(tables / "interface.json", R"({"plates": {"p": {"normal": "plate.png", "pressed": "plate-pressed.png"}},
        "sheets": {"buttons/btnSkip": {"plate": "p", "label": "Skip"}}})");
    // The file's bytes, not its pixels: a kept sheet must not even be encoded again.
    const std::string before = slurp(base.string() + ".png");

    {
        // The package folder doesn't exist yet, so neither plate picture can be found. That counts
        // as a kept sheet and not as a failure, and the run still answers 0. The context lives in
        // its own block because its counts belong to this run alone.
        art::Context ctx({src, tables, kRepo / "data", out, 1, true});
        EXPECT_EQ(art::composeInterface(ctx), 0);
        EXPECT_EQ(ctx.keptCount(), 1) << "no plate installed: the placeholder stays";
        EXPECT_EQ(slurp(base.string() + ".png"), before);
    }

    fs::create_directories(src);
    ASSERT_TRUE(art::savePicture(plateSource(40, 20), src / "plate.png", err)) << err;
    Image pressed = plateSource(40, 20);
    // Green becomes 120 on the rim and in the middle alike, whereas the normal plate has green 0
    // throughout. The check on frame 2 can then tell the pressed plate from the normal one
    // whichever part of the plate it hits.
    for (auto& p : pressed.px) p.g = 120;
    ASSERT_TRUE(art::savePicture(pressed, src / "plate-pressed.png", err)) << err;
    // A new context for the second run, so its counts start afresh: one sheet composed, without
    // the kept one from the first run.
    art::Context ctx({src, tables, kRepo / "data", out, 1, true});
    EXPECT_EQ(art::composeInterface(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    EXPECT_EQ(ctx.composedCount(), 1);
    EXPECT_EQ(slurp(base.string() + ".json"), descriptor) << "the descriptor is never touched";
    Image atlas;
    ASSERT_TRUE(art::loadPicture(base.string() + ".png", atlas, err)) << err;
    ASSERT_EQ(atlas.w, 128);
    // Frame 1 starts at 2, 2 in the atlas, so this pixel is the plate's top left corner.
    EXPECT_TRUE(atlas.at(2, 2).r > 150 && atlas.at(2, 2).b < 100) << "frame 1 begins with the plate's rim";
    // Frame 2 starts at 2, 46, so this is 60 across and 2 down inside it, near the top edge and
    // away from the label in the middle.
    EXPECT_EQ(atlas.at(2 + 60, 46 + 2).g, 120) << "frame 2, pressed, is the pressed plate";
    EXPECT_TRUE(same(atlas.at(0, 0), RGBA{0, 0, 0, 0})) << "outside the frames the atlas is clear";
    bool lettered = false;  // the label drawn over the plate's blue middle
    // The scan stays inside frame 1, which covers x 2 to 121 and y 2 to 41, and keeps 10 pixels or
    // so off its edges. Red and blue plate pixels both have green 0, so a pixel with red and green
    // above 150 can't come from the plate and must belong to the lettering.
    for (int x = 12; x < 110 && !lettered; ++x)
        for (int y = 12; y < 32 && !lettered; ++y) lettered = atlas.at(x, y).r > 150 && atlas.at(x, y).g > 150;
    EXPECT_TRUE(lettered);
}

// The same contract as for sheets, applied to the table's "images" and "help" parts: a box of
// three numbers, an absolute path, a grid count of 0, a misspelt key, a path with ".." in its
// middle and an unknown help look are each refused under their own path, down to the index in a
// list.
TEST(ArtInterface, MarksAndHelpLooksAreCheckedByField) {
    struct Case {
        const char* body;
        const char* field;
    } cases[] = {
        {R"("images": {"images/timeContriller/TextBack.png": {"marks": [{"icon": "a.png", "box": [1, 2, 3]}]}})",
         "images.images/timeContriller/TextBack.png.marks[0].box"},
        {R"("images": {"images/timeContriller/TextBack.png": {"marks": [{"icon": "/etc/a.png", "box": [1, 2, 3, 4]}]}})",
         "images.images/timeContriller/TextBack.png.marks[0].icon"},
        {R"("images": {"images/menu/awardsMenu/AwardsBack.jpg": {"grid": {"box": [1, 2, 3, 4], "step": [5, 5], "count": [0, 4]}}})",
         "images.images/menu/awardsMenu/AwardsBack.jpg.grid.count[0]"},
        {R"("help": {"pages": {"pictur": "a.png"}})", "help.pages.pictur"},
        {R"("help": {"pictures": {"picture": "a/../b.png"}})", "help.pictures.picture"},
        {R"("help": {"book": {}})", "help.book"},
    };
    for (const auto& c : cases) {
        // Empty plates and sheets are accepted, as the good table below shows, so the error has to
        // come from the case's body.
        DataReader r = DataReader::fromText("data/art/interface.json",
                                           std::string(R"({"plates": {}, "sheets": {}, )") + c.body + "}");
        art::ui::Table t;
        EXPECT_FALSE(art::ui::readTable(r, catalogue(), t)) << c.body;
        EXPECT_NE(r.error().find(std::string("data/art/interface.json: ") + c.field + ":"), std::string::npos)
            << c.body << " -> " << r.error();
    }
    DataReader good = DataReader::fromText("data/art/interface.json", R"({"plates": {}, "sheets": {},
        "images": {"images/timeContriller/TextBack.png": {"marks": [{"icon": "a.png", "box": [1, 2, 3, 4]}]}},
        "help": {"pages": {"picture": "b.png", "emblem": "e.png", "margin": 4}}})");
    art::ui::Table t;
    // ASSERT here, because the lookups below would throw if the table had not been filled.
    ASSERT_TRUE(art::ui::readTable(good, catalogue(), t)) << good.error();
    EXPECT_EQ(t.images.at("images/timeContriller/TextBack.png").marks.at(0).box, (std::array<int, 4>{1, 2, 3, 4}));
    // The look is optional and is dereferenced on the next line, so the test must stop if it's
    // absent.
    ASSERT_TRUE(t.helpPages);
    EXPECT_EQ(t.helpPages->emblem, "e.png");
    EXPECT_FALSE(t.helpPictures) << "no look: the book's pictures stay placeholders";
}

// The display face's capital T is drawn in another face: both must stand
// on the label's one baseline.
TEST(ArtInterface, ALabelsLettersShareOneBaseline) {
    Image img(200, 100);
    art::ui::label(img, "TH", 100, 50, 48, RGBA{255, 255, 255, 255}, "Baldur", 0);  // the T drawn in the text face
    // The ink counts guard the comparison at the end: if nothing were drawn, left and right would
    // both stay 0 and the baselines would seem to agree.
    int left = 0, right = 0, inkLeft = 0, inkRight = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y).r > 200 && img.at(x, y).a > 200) {
                // Rows are visited from top to bottom, so the last assignment wins and each
                // variable ends as the lowest inked row of its half. The label is centred on x =
                // 100, which puts the T in the left half and the H in the right one.
                if (x < 100) left = y, ++inkLeft;
                else right = y, ++inkRight;
            }
    ASSERT_GT(inkLeft, 0);
    ASSERT_GT(inkRight, 0);
    // One row of difference is allowed, for edge pixels that pass the brightness threshold in one
    // face and not in the other.
    EXPECT_LE(std::abs(left - right), 1) << "the T's foot at " << left << ", the H's at " << right;
}

// Wrapping is checked from a narrow line to one of 2000 pixels. The lines joined again with single
// spaces must give the text back, so no word may be lost, repeated, split or moved.
TEST(ArtInterface, WrappedTextKeepsEveryWordAndItsWidth) {
    const std::string text = "Beware the Bone Catapult. It walks at a slow pace and strikes from afar.";
    for (int width : {80, 200, 2000}) {
        const auto lines = art::ui::wrapText(text, 20, "Comic Sans MS", width);
        std::string joined;
        for (const auto& l : lines) {
            joined += (joined.empty() ? "" : " ") + l;
            // A line without a space holds a single word, which can't be broken and may be wider
            // than the limit. The width therefore binds just the lines of two or more words.
            if (l.find(' ') != std::string::npos) {
                EXPECT_LE(art::ui::textWidth(l, 20, "Comic Sans MS"), width) << "\"" << l << "\" at " << width;
            }
        }
        EXPECT_EQ(joined, text) << width;
    }
    EXPECT_EQ(art::ui::wrapText("one", 20, "Comic Sans MS", 1), std::vector<std::string>{"one"})
        << "a word wider than the line stands alone";
    // Blank text gives no lines at all, not one empty line.
    EXPECT_TRUE(art::ui::wrapText("  ", 20, "Comic Sans MS", 100).empty());
}

// The tools read the help texts with the game's reader: a page the game
// leaves out is not painted either, and a file without pages is refused
// with the reader's line.
TEST(ArtInterface, HelpPagesAreTheOnesTheGameTakes) {
    TempDir dir;
    const fs::path file = dir.path / "helps.json";
    // Page 1 is the one sound entry. The others each break one rule: a title that is a number, an
    // empty text, and a key that isn't a page number. They are dropped one by one without failing
    // the load.
    spit(file, R"({"pages": {"1": {"title": "Armour", "text": "Heavy armour resists arrows.", "unit": 12},
                             "2": {"title": 7, "text": "A title that is no text."},
                             "3": {"title": "No text", "text": ""},
                             "x": {"title": "No id", "text": "A key that is no page id."}}})");
    std::map<int, sheetgen::HelpPage> pages;
    std::string err;
    ASSERT_TRUE(sheetgen::loadHelpPages(file.string(), pages, err)) << err;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.at(1).title, "Armour");
    EXPECT_EQ(pages.at(1).unit, 12);

    spit(file, R"({"page": {}})");
    // Emptied first, so that the last check speaks for the refused file alone and not for page 1
    // from the load before.
    pages.clear();
    EXPECT_FALSE(sheetgen::loadHelpPages(file.string(), pages, err));
    EXPECT_EQ(err, file.string() + ": pages: missing");
    EXPECT_TRUE(pages.empty());
}

// A help page is composed over its package picture at the placeholder's
// size; without the picture, or without a unit or emblem to show, the
// placeholder stays.
TEST(ArtInterface, HelpPicturesAreComposedOrKeptWhole) {
    TempDir dir;
    const fs::path src = dir.path / "pkg", data = dir.path / "data", out = dir.path / "out";
    const std::string page = "images/helpShower/HelpPage0001.png", book = "images/helpShower/mainHelp/Help0001.png";
    // Page 1 names no unit, so the emblem in the page look is what gives it something to show.
    spit(data / "helps.json", R"({"pages": {"1": {"title": "Armour", "text": "Heavy armour resists arrows."}}})");
    std::string err;
    Image placeholder(240, 180);
    for (auto& p : placeholder.px) p = RGBA{0, 255, 0, 255};
    for (const auto& p : {page, book}) {
        fs::create_directories((out / p).parent_path());
        ASSERT_TRUE(art::savePicture(placeholder, out / p, err)) << err;
    }
    // A catalogue made by hand with just these two pictures, so the expected counts don't depend
    // on how many images the repository lists.
    SheetCatalogue::Catalogue cat;
    cat.images.push_back({page, 240, 180, "page", "", 0});
    cat.images.push_back({book, 240, 180, "page", "", 0});
    art::ui::Table table;
    // Both looks use the same package picture and differ in their last field: the pages have an
    // emblem and the book's pictures have none. That difference decides the second run, where one
    // picture is composed and the other kept.
    table.helpPages = art::ui::HelpLook{"back.png", 0.3, "", 0, 1, "emblem.png"};
    table.helpPictures = art::ui::HelpLook{"back.png", 0.3, "", 0, 1, ""};
    const std::string before = slurp(out / page);
    // Each call uses a new context, so its counts cover that run alone. helpJobs fills the job
    // list and ctx.run carries it out, so the counts may be read only after it. A picture that is
    // kept must not count as a failure.
    auto run = [&](int& composed, int& kept) {
        art::Context ctx({src, dir.path / "tables", data, out, 1, true});
        std::vector<std::function<void()>> jobs;
        art::ui::helpJobs(ctx, table, cat, jobs);
        ctx.run(jobs);
        EXPECT_EQ(ctx.failures(), 0);
        composed = ctx.composedCount();
        kept = ctx.keptCount();
    };
    int composed = 0, kept = 0;
    run(composed, kept);
    EXPECT_EQ(composed, 0);
    EXPECT_EQ(kept, 2) << "no package picture";
    EXPECT_EQ(slurp(out / page), before);

    // From here on the package picture and the emblem exist, and the same jobs run a second time
    // over the same placeholders.
    fs::create_directories(src);
    Image back(64, 48), emblem(16, 16);
    for (auto& p : back.px) p = RGBA{90, 60, 200, 255};
    for (auto& p : emblem.px) p = RGBA{250, 250, 0, 255};
    ASSERT_TRUE(art::savePicture(back, src / "back.png", err)) << err;
    ASSERT_TRUE(art::savePicture(emblem, src / "emblem.png", err)) << err;
    run(composed, kept);
    EXPECT_EQ(composed, 1) << "the page, with its emblem";
    EXPECT_EQ(kept, 1) << "the book's picture of unit 1, which has no sheet here";
    Image made;
    ASSERT_TRUE(art::loadPicture(out / page, made, err)) << err;
    // The package picture is 64 x 48, yet the result keeps the 240 x 180 of the placeholder.
    EXPECT_EQ(made.w, 240);
    EXPECT_EQ(made.h, 180);
    // Green tells the layers apart: 255 in the placeholder, 60 in the package picture and 250 in
    // the emblem. Near the top edge, a value below 100 means the package picture shows there and
    // neither of the others.
    EXPECT_LT(made.at(120, 5).g, 100) << "the package picture covers the placeholder";
    EXPECT_EQ(slurp(out / book), before);
}

TEST(ArtInterface, TheSpeechBubbleIsLightWhereTheGameWritesAndClearOverTheSpeaker) {
    TempDir dir;
    const fs::path src = dir.path / "pkg", tables = dir.path / "tables", out = dir.path / "out";
    const fs::path base = out / "images/Effects/bossTexts/mcSayTextBack";
    // One frame the size of the grown bubble; the game writes its black words
    // about 150, 15 into it, and the speaker stands below its middle.
    spit(base.string() + ".json", R"({"sheet": {"frames": [{"x": 0, "y": 0, "width": 220, "height": 120}],
      "sheetContentWidth": 256, "sheetContentHeight": 128}, "frameIndex": {"mcSayTextBack0001": 1}})");
    Image placeholder(256, 128);
    std::string err;
    ASSERT_TRUE(art::savePicture(placeholder, base.string() + ".png", err)) << err;
    fs::create_directories(src);
    // The entry names neither plate nor picture, and the package folder stays empty: the bubble is
    // drawn by its style alone.
    spit(tables / "interface.json", R"({"plates": {}, "sheets": {"bossTexts/mcSayTextBack": {"style": "bubble"}}})");
    art::Context ctx({src, tables, kRepo / "data", out, 1, true});
    EXPECT_EQ(art::composeInterface(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    Image atlas;
    ASSERT_TRUE(art::loadPicture(base.string() + ".png", atlas, err)) << err;
    // The frame starts at 0, 0, so atlas positions are frame positions. One point is where the
    // words begin, and the other two lie to its left and right.
    for (const auto& [x, y] : {std::pair{150, 15}, std::pair{90, 22}, std::pair{200, 20}}) {
        const RGBA p = atlas.at(x, y);
        EXPECT_TRUE(p.r > 200 && p.g > 200 && p.b > 170 && p.a > 200) << x << "," << y << " is not light";
    }
    // This is the middle of the 220 pixel width, near the bottom of the frame. The next check asks
    // the same of the left edge halfway down.
    EXPECT_EQ(atlas.at(110, 100).a, 0) << "the speaker stays in sight";
    EXPECT_EQ(atlas.at(5, 60).a, 0);
}

TEST(ArtInterface, ACrystalSlotIsAnEmptySocketFirstAndTheLitCrystalLast) {
    TempDir dir;
    const fs::path src = dir.path / "pkg", tables = dir.path / "tables", out = dir.path / "out";
    const fs::path base = out / "images/Effects/mapMenu/LevelCrystalShowEffect";
    // Twelve untrimmed 40 x 50 frames in a row, as the catalogue has them.
    std::string frames, index;
    // Frames are 44 pixels apart, 40 for the frame and 4 of gap, starting at x = 2. The twelfth
    // starts at 2 + 44 * 11 = 486 and ends before 526, well within the 1024 of the atlas.
    for (int i = 0; i < 12; ++i) {
        frames += std::string(i ? ", " : "") + "{\"x\": " + std::to_string(2 + 44 * i) +
                  ", \"y\": 2, \"width\": 40, \"height\": 50}";
        char name[40];
        // Frame names and the numbers in the index count from 1, while the frame's place in the
        // row counts from 0, hence i + 1 here and i in the x position.
        std::snprintf(name, sizeof name, "LevelCrystalShowEffect%04d", i + 1);
        index += std::string(i ? ", " : "") + "\"" + name + "\": " + std::to_string(i + 1);
    }
    spit(base.string() + ".json", "{\"sheet\": {\"frames\": [" + frames +
                                      "], \"sheetContentWidth\": 1024, \"sheetContentHeight\": 64}, \"frameIndex\": {" +
                                      index + "}}");
    Image placeholder(1024, 64);
    std::string err;
    ASSERT_TRUE(art::savePicture(placeholder, base.string() + ".png", err)) << err;
    // The crystal: a blue square the size of a package item.
    Image blue(72, 72);
    // Strong blue with little red, so that blueAt below can tell the crystal from the brown and
    // gold of the socket.
    for (auto& p : blue.px) p = RGBA{30, 60, 230, 255};
    fs::create_directories(src / "items");
    ASSERT_TRUE(art::savePicture(blue, src / "items/blue.png", err)) << err;
    spit(tables / "interface.json", R"({"plates": {}, "sheets": {"mapMenu/LevelCrystalShowEffect":
      {"icon": "items/blue.png", "style": "crystal", "maxScale": 1.0}}})");
    art::Context ctx({src, tables, kRepo / "data", out, 1, true});
    EXPECT_EQ(art::composeInterface(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    Image atlas;
    ASSERT_TRUE(art::loadPicture(base.string() + ".png", atlas, err)) << err;
    // Takes the frame number counted from 1 and answers the pixel in the middle of that 40 x 50
    // frame: for 12 it is x = 2 + 484 + 20 = 506, y = 27.
    auto centre = [&](int pos) { return atlas.at(2 + 44 * (pos - 1) + 20, 2 + 25); };
    auto blueAt = [](RGBA p) { return p.b > 150 && p.r < 100 && p.a > 200; };
    EXPECT_FALSE(blueAt(centre(1))) << "frame 1 is the empty place";
    EXPECT_GT(centre(1).a, 100) << "... which is still drawn";
    EXPECT_TRUE(blueAt(centre(12))) << "the last frame is the crystal";
    // The crystal grows in: its edge column is lit on the last frame only.
    const int edge = 2 + 44 * 0 + 20 - 13;
    // edge is 13 pixels left of frame 1's centre, at x = 9. Adding 44 * 1 moves it to the same
    // spot in frame 2, x = 53, and 44 * 11 to frame 12, x = 493. Row 27 is the centre row.
    EXPECT_FALSE(blueAt(atlas.at(edge + 44 * 1, 27))) << "frame 2 is a small crystal";
    EXPECT_TRUE(blueAt(atlas.at(edge + 44 * 11, 27)));
    // Lit: a gold ring where the socket's ring is brown.
    const RGBA ringFirst = atlas.at(2 + 20, 2 + 25 - 19), ringLast = atlas.at(2 + 44 * 11 + 20, 2 + 25 - 19);
    // Both samples lie 19 pixels above their frame's centre, on the ring. Gold has much more green
    // than brown, so the test asks for a clear rise in green rather than for exact colours.
    EXPECT_GT(ringLast.g, ringFirst.g + 60);
}
