/*
 * Drives the desktop cursor, the leaderboard table and the file-backed local providers on a
 * headless platform. Cursor and table tests inject touches at stage coordinates, step frames where
 * the cursor has to catch up, and read the resulting objects back. Table tests install a fake
 * board, so that player names and overlay requests are under their control, and hand answers
 * straight to the table. Provider tests write JSON files into the temporary save directory, let a
 * new provider load them, and then look at what is left on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameServices.h"
#include "core/LeaderboardTable.h"
#include "core/Observer.h"
#include "core/UnitsLoader.h"
#include "core/pinchlib.h"
#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "platform/System.h"
#include "widgets/DesktopCursor.h"

namespace fs = std::filesystem;
using plat::TouchPhase;

namespace {

// Common base of the fixtures here: the shipped assets for drawing, and a temporary save directory
// so that a test can write, break and delete files there.
class ServicesFixture : public tv_test::HeadlessTest {
protected:
    ServicesFixture()
        : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_cursor_", tv_test::SaveDir::TempDir) {}
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the macro makes
        // this one stop too, instead of going on with a half-built stage.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        // A 1024 by 768 desktop view, so the edges and the centre (512, 384) can be checked as
        // plain numbers.
        pinchlib::setMetrics(pinchlib::computeMetrics(1024, 768, false, true));
    }
    // Only queues up a new mouse position as far as these tests are concerned: they run a frame
    // before they read the pointer or count flames.
    static void moveMouse(double x, double y) { plat::injectTouch(TouchPhase::Moved, x, y, 1); }
};

// ---- cursor -----------------------------------------------------------------

using CursorTest = ServicesFixture;

TEST_F(CursorTest, MenuTrailFollowsTheMouseFourUnitsApart) {
    Cursor::create();
    EXPECT_FALSE(plat::sys::cursorVisible());
    EXPECT_TRUE(Cursor::isShow());
    // In the menu look the pointer object is hidden but still follows the mouse, which is why its
    // x can be checked below.
    EXPECT_FALSE(Cursor::pointer()->isVisible);

    struct Step {
        double x, y;
        int flames;
    };
    // The first movement draws from (0, 0); a still mouse leaves one flame
    // a frame; 40 units leave ten on the line and one more at the pointer.
    const Step steps[] = {{300, 400, 126}, {300, 400, 1}, {340, 400, 11}, {342, 400, 1}};
    // The steps depend on their order, since a trail starts where the last one ended. From (0, 0)
    // to (300, 400) is 500 units, so 500 / 4 = 125 flames plus the one at the pointer make 126.
    // The last step is 2 units, less than the spacing, and leaves just the pointer's flame.
    for (const auto& s : steps) {
        moveMouse(s.x, s.y);
        // flamesMade is a running total, so the difference isolates what this one frame added.
        const int before = Cursor::flamesMade();
        plat::runFrames(1);
        EXPECT_EQ(Cursor::flamesMade() - before, s.flames) << s.x;
        EXPECT_DOUBLE_EQ(Cursor::pointer()->x, s.x);
    }
}

// However far one move jumps (a script, a wild mouse), the pointer stays on
// the screen and the trail lays at most the screen's diagonal of flames.
TEST_F(CursorTest, OneHugeMoveLaysABoundedTrail) {
    Cursor::create();
    for (double far : {1e300, -1e300, 1e12, std::numeric_limits<double>::infinity(), std::nan("")}) {
        // The y goes the opposite way, so a single move leaves the screen on both axes, and
        // infinity and NaN reach both coordinates.
        moveMouse(far, -far);
        const int before = Cursor::flamesMade();
        plat::runFrames(1);
        // The limit covers the flames on the line; the one more is the flame drawn at the pointer.
        EXPECT_LE(Cursor::flamesMade() - before, Cursor::kMaxTrailFlames + 1) << far;
        EXPECT_TRUE(std::isfinite(Cursor::pointer()->x) && std::isfinite(Cursor::pointer()->y)) << far;
        EXPECT_GE(Cursor::pointer()->x, 0);
        EXPECT_LE(Cursor::pointer()->x, 1024);
    }
    // Corner to corner is the longest trail there is: 320 flames and one more.
    moveMouse(0, 0);
    plat::runFrames(1);
    // The diagonal of 1024 by 768 is 1280 units, and 1280 / 4 = 320. The move to (0, 0) needs its
    // own frame first, or the trail would start from wherever the loop left the pointer.
    moveMouse(1024, 768);
    const int before = Cursor::flamesMade();
    plat::runFrames(1);
    EXPECT_EQ(Cursor::flamesMade() - before, 321);
}

TEST_F(CursorTest, MenuClickBurstsIntoThirtyFlamesAndReachesWhatLiesBeneath) {
    Cursor::create();
    moveMouse(500, 300);
    // The button is made after the cursor and so begins above the click catcher. A frame has to
    // pass before the click, which must meet the catcher first for the burst to start.
    auto button = plat::newRect(nullptr, 500, 300, 100, 50);
    std::vector<TouchPhase> got;
    button->addTouchListener([&](const plat::TouchEvent& e) {
        got.push_back(e.phase);
        return true;
    });
    plat::runFrames(1);  // the click catcher is back on top
    ASSERT_EQ(plat::hitTest(500, 300).front(), Cursor::clickCatcher().get());
    const int before = Cursor::flamesMade();
    plat::injectTouch(TouchPhase::Began, 500, 300, 1);
    plat::injectTouch(TouchPhase::Ended, 500, 300, 1);
    // The catcher lies on top yet must not swallow the touch: the button still receives both
    // phases, in order.
    EXPECT_EQ(got, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    plat::runFrames(5);  // 166 ms: the burst (5 .. 150 ms) is over
    // Thirty flames from the burst, plus one for each of the five frames with a still mouse.
    EXPECT_EQ(Cursor::flamesMade() - before, 30 + 5);
}

TEST_F(CursorTest, BattleLookShowsThePointerWithoutFlamesAndAnimatesEachClick) {
    Cursor::create();
    moveMouse(200, 200);
    plat::runFrames(1);
    // The event ends the flame look, not the pointer: isShow turns false while the pointer object
    // becomes visible. "showCursor" swaps both back.
    Observer::dispatchEvent("hideCursor");
    EXPECT_FALSE(Cursor::isShow());
    EXPECT_TRUE(Cursor::pointer()->isVisible);
    const int before = Cursor::flamesMade();
    moveMouse(400, 300);
    plat::runFrames(1);
    EXPECT_DOUBLE_EQ(Cursor::pointer()->x, 400);
    plat::injectTouch(TouchPhase::Began, 400, 300, 1);
    EXPECT_TRUE(Cursor::pointer()->isPlaying());
    plat::injectTouch(TouchPhase::Ended, 400, 300, 1);
    // One frame more than the animation has images gives it time to run out; it then has to rest
    // on frame 1, ready for the next click.
    plat::runFrames(Cursor::pointer()->numFrames() + 1);
    EXPECT_FALSE(Cursor::pointer()->isPlaying());
    EXPECT_EQ(Cursor::pointer()->frame(), 1);
    // The count was taken before the move and the click, so neither may have made a flame in this
    // look.
    EXPECT_EQ(Cursor::flamesMade(), before);

    Observer::dispatchEvent("showCursor");
    EXPECT_TRUE(Cursor::isShow());
    EXPECT_FALSE(Cursor::pointer()->isVisible);
}

// ---- leaderboard table ------------------------------------------------------

class FakeBoards : public GameServices::Leaderboards {
public:
    // Players the fake knows, by store id. A test leaves an id out to get the table's fallback for
    // an unknown player.
    std::map<std::string, GameServices::PlayerInfo> info;
    // Ids in the order the overlay was asked for, so a test sees both which row was tapped and
    // that it was reported once.
    std::vector<std::string> overlays;
    // These two do nothing because the tests pass their answers directly to
    // onReceivedLeaderboradEntries.
    void submitScore(const std::string&, double) override {}
    void requestEntries(const std::string&, GameServices::LeaderboardListener) override {}
    std::optional<GameServices::PlayerInfo> playerInfo(const std::string& id) override {
        auto it = info.find(id);
        if (it == info.end()) return std::nullopt;
        return it->second;
    }
    // A row whose store id is "me" therefore counts as the player's own.
    std::string loggedInId() override { return "me"; }
    void showUserOverlay(const std::string& id) override { overlays.push_back(id); }
};

class TableTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The fixture keeps its own pointer to the board it installs, so a test can fill info
        // afterwards and read overlays after a tap.
        boards_ = std::make_shared<FakeBoards>();
        GameServices::setLeaderboards(boards_);
    }
    // Collects the text children with the given name and skips other kinds of object, for which
    // the cast gives null. The result keeps child order, so index i of "player", "friend" and
    // "rank" belongs to the same row.
    static std::vector<std::shared_ptr<plat::Text>> texts(const LeaderboardTable::TablePtr& t, const std::string& name) {
        std::vector<std::shared_ptr<plat::Text>> out;
        for (const auto& c : t->table->children()) {
            auto tx = std::dynamic_pointer_cast<plat::Text>(c);
            if (tx && c->name == name) out.push_back(tx);
        }
        return out;
    }
    // Returns null if the table has no panel; callers use the result without a check, so pass a
    // table that has one.
    static plat::ObjectPtr panelOf(const LeaderboardTable::TablePtr& t) {
        for (const auto& c : t->table->children())
            if (c->name == "panel") return c;
        return nullptr;
    }
    // Both phases are needed: a tap off the rows closes the table only when the touch ends.
    static void tap(double x, double y) {
        plat::injectTouch(TouchPhase::Began, x, y, 1);
        plat::injectTouch(TouchPhase::Ended, x, y, 1);
    }
    std::shared_ptr<FakeBoards> boards_;
};

TEST_F(TableTest, RowsShowNamesFriendsAndThePlayersOwnRow) {
    boards_->info["a"] = {"Zoë\x01 Långbottom-Åkesson the Third", "friend", "online"};
    boards_->info["me"] = {"Me myself", "friend", "offline"};
    // The three rows cover the three cases: "a" is a friend and online, giving Yes and Yes; "me"
    // is stored as a friend but shows Me; "ghost" has no info, giving No and No.
    LeaderboardTable::onReceivedLeaderboradEntries({false, {{7, "a", 900}, {8, "me", 800}, {9, "ghost", 10}}});
    ASSERT_EQ(LeaderboardTable::openTables().size(), 1u);
    const auto t = LeaderboardTable::openTables()[0];

    auto players = texts(t, "player");
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0]->text, "Zoë Långbottom-Åkess");  // 20 letters, the control character gone
    EXPECT_EQ(players[2]->text, "ghost");                 // unknown: the store id
    std::vector<std::string> fr, on, rank;
    for (auto& x : texts(t, "friend")) fr.push_back(x->text);
    for (auto& x : texts(t, "online")) on.push_back(x->text);
    for (auto& x : texts(t, "rank")) rank.push_back(x->text);
    EXPECT_EQ(fr, (std::vector<std::string>{"Yes", "Me", "No"}));
    EXPECT_EQ(on, (std::vector<std::string>{"Yes", "No", "No"}));
    EXPECT_EQ(rank, (std::vector<std::string>{"7", "8", "9"}));
    const auto mine = players[1]->color;
    EXPECT_EQ(mine.r, 1);
    EXPECT_EQ(mine.g, 1);
    EXPECT_EQ(mine.b, 0);
    // Another row keeps its full blue, so the yellow marks the player's row and not the whole
    // column.
    EXPECT_EQ(players[0]->color.b, 1);
}

TEST_F(TableTest, PanelFitsItsRowsAndEachAnswerShowsOnlyItsOwn) {
    // A second answer does not replace the first table. Both stay open, listed in the order they
    // arrived.
    LeaderboardTable::onReceivedLeaderboradEntries({false, {}});
    LeaderboardTable::onReceivedLeaderboradEntries({false, {{1, "x", 5}, {2, "y", 4}}});
    ASSERT_EQ(LeaderboardTable::openTables().size(), 2u);
    const auto empty = LeaderboardTable::openTables()[0];
    const auto two = LeaderboardTable::openTables()[1];
    EXPECT_TRUE(empty->rowBoxes.empty());
    EXPECT_EQ(texts(empty, "player").size(), 0u);
    EXPECT_EQ(two->rowBoxes.size(), 2u);
    for (const auto& t : {empty, two}) {
        // The panel's height depends on its rows, but its centre must stay at (512, 384), the
        // middle of the stage.
        const plat::Bounds b = panelOf(t)->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, 512, 1e-9);
        EXPECT_NEAR((b.yMin + b.yMax) / 2, 384, 1e-9);
        // The last row's box lies inside the panel.
        if (!t->rowBoxes.empty()) {
            EXPECT_LE(t->rowBoxes.back()->contentBounds().yMax, b.yMax);
        }
    }
}

TEST_F(TableTest, RowTapOpensTheOverlayAndOtherTapsCloseOnRelease) {
    LeaderboardTable::onReceivedLeaderboradEntries({false, {{1, "x", 5}, {2, "y", 4}}});
    const auto t = LeaderboardTable::openTables()[0];
    // Row boxes follow the order of the entries, so index 1 is "y".
    const plat::Bounds row2 = t->rowBoxes[1]->contentBounds();
    tap((row2.xMin + row2.xMax) / 2, (row2.yMin + row2.yMax) / 2);
    EXPECT_EQ(boards_->overlays, std::vector<std::string>{"y"});
    EXPECT_EQ(LeaderboardTable::openTables().size(), 1u);

    // The panel's header is not a row: the touch goes on to the dim layer,
    // which closes the table when it ends.
    const plat::Bounds panel = panelOf(t)->contentBounds();
    plat::injectTouch(TouchPhase::Began, panel.xMin + 20, panel.yMin + 20, 1);
    EXPECT_EQ(LeaderboardTable::openTables().size(), 1u);
    plat::injectTouch(TouchPhase::Ended, panel.xMin + 20, panel.yMin + 20, 1);
    EXPECT_TRUE(LeaderboardTable::openTables().empty());
    // t was copied out of the list, so the display objects can still be asked whether they left
    // the stage after the list is empty.
    EXPECT_TRUE(t->table->removed());
    EXPECT_TRUE(t->dim->removed());

    LeaderboardTable::onReceivedLeaderboradEntries({false, {}});
    tap(20, 20);  // the dimmed area
    EXPECT_TRUE(LeaderboardTable::openTables().empty());
}

TEST_F(TableTest, EmptyBoardSaysSoInsideItsPanelAndClosesOnATap) {
    LeaderboardTable::onReceivedLeaderboradEntries({false, {}});
    ASSERT_EQ(LeaderboardTable::openTables().size(), 1u);
    const auto t = LeaderboardTable::openTables()[0];
    const auto empty = texts(t, "empty");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0]->text, LeaderboardTable::kEmptyText);
    const plat::Bounds panel = panelOf(t)->contentBounds();
    const plat::Bounds line = empty[0]->contentBounds();
    EXPECT_GE(line.xMin, panel.xMin);
    EXPECT_LE(line.xMax, panel.xMax);
    EXPECT_GE(line.yMin, panel.yMin + 42);  // under the header bar
    EXPECT_LE(line.yMax, panel.yMax);

    // The line is no row: a tap on it closes the board like any tap off a row.
    tap((line.xMin + line.xMax) / 2, (line.yMin + line.yMax) / 2);
    EXPECT_TRUE(LeaderboardTable::openTables().empty());
    EXPECT_TRUE(t->table->removed());

    // A board with rows never shows the line.
    LeaderboardTable::onReceivedLeaderboradEntries({false, {{1, "x", 5}}});
    EXPECT_TRUE(texts(LeaderboardTable::openTables()[0], "empty").empty());
}

// The error flag wins even when entries come with it; an unchanged child count shows that no dim
// layer or panel was left on the stage either.
TEST_F(TableTest, ErrorAnswerShowsNothing) {
    const size_t before = plat::stage()->numChildren();
    LeaderboardTable::onReceivedLeaderboradEntries({true, {{1, "x", 5}}});
    EXPECT_TRUE(LeaderboardTable::openTables().empty());
    EXPECT_EQ(plat::stage()->numChildren(), before);
}

TEST(LeaderboardRowName, CutsOnCodePointsAndDropsWhatCannotBeShown) {
    struct Case {
        std::string in, out;
    };
    // The limit of 20 counts letters, not bytes: twenty Å are forty bytes. In a broken sequence
    // only the bad bytes go, so the y after the lone \xc3 stays. Some literals are split because a
    // hex escape takes in every hex digit after it, and the d of "dragon" would become part of
    // \x89.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ", "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"},
        {"a\tb\nc\x7f" "d\xc2\x85" "e", "abcde"},           // C0, DEL and C1 controls
        {"x\xff\xc3y\xe2\x82z", "xyz"},                      // broken sequences
        {"\xc0\xafq\xed\xa0\x80r", "qr"},                    // overlong and surrogate
        {"\xf0\x9f\x90\x89" "dragon", "\xf0\x9f\x90\x89" "dragon"},  // four bytes, one letter
    };
    for (const auto& c : cases) EXPECT_EQ(LeaderboardTable::rowName(c.in), c.out) << c.in;
}

// ---- local leaderboard provider ---------------------------------------------

using LocalBoardsTest = ServicesFixture;

TEST_F(LocalBoardsTest, KeepsTheBestScoreAndAnswersTheRanksAroundThePlayer) {
    nlohmann::json rows = nlohmann::json::array();
    // Scores fall from 1000 to 860 in steps of 10. Eight of them, 1000 to 930, beat 925, which
    // puts the local player at rank 9.
    for (int i = 0; i < 15; ++i) rows.push_back({{"id", "p" + std::to_string(i)}, {"name", "P"}, {"score", 1000 - 10 * i}});
    rows.push_back({{"id", 7}, {"score", 5}});  // a bad entry is skipped
    {
        // The unnamed stream closes at the end of the statement, so the whole text is on disk
        // before the provider is made.
        std::ofstream(tempDir() / "leaderboards.json") << nlohmann::json{{"boards", {{"b1", rows}}}}.dump();
    }
    GameServices::LocalLeaderboards lb;
    lb.submitScore("b1", 925);  // rank 9 of 16
    lb.submitScore("b1", 100);  // worse: kept 925
    GameServices::LeaderboardAnswer got;
    // got is read straight after this call with no frame between, so the local provider has to
    // answer before requestEntries returns.
    lb.requestEntries("b1", [&](const GameServices::LeaderboardAnswer& a) { got = a; });
    ASSERT_FALSE(got.isError);
    ASSERT_EQ(got.entries.size(), 10u);
    // The ten entries run from rank 5 to 14: four above the player, the player at index 4, and
    // five below.
    EXPECT_EQ(got.entries.front().globalRank, 5);
    EXPECT_EQ(got.entries[4].storeId, "local");
    EXPECT_EQ(got.entries[4].score, 925);
    EXPECT_EQ(got.entries.back().globalRank, 14);
    EXPECT_EQ(lb.playerInfo("local")->status, "online");

    GameServices::LocalLeaderboards again;  // read back from the file
    // Fifteen valid rows and the player's own; the entry with a number as its id is not among
    // them.
    EXPECT_EQ(again.rows("b1").size(), 16u);
}

TEST_F(LocalBoardsTest, UnreadableFileIsMovedAsideNotOverwritten) {
    { std::ofstream(tempDir() / "leaderboards.json") << "{broken"; }
    GameServices::LocalLeaderboards lb;
    lb.submitScore("b1", 50);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(tempDir())) {
        // rfind with position 0 is a "starts with" test. The rest of the name differs from run to
        // run, so only the prefix is compared.
        if (e.path().filename().string().rfind("leaderboards.json.unreadable-", 0) != 0) continue;
        ++aside;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), "{broken");
    }
    EXPECT_EQ(aside, 1);
    // The new file starts over and holds just the score submitted above.
    EXPECT_EQ(GameServices::LocalLeaderboards().rows("b1").size(), 1u);
}

// A write that would drop an entry or a key the file held keeps the file as
// it was first, once.
TEST_F(LocalBoardsTest, LocalFilesKeepACopyBeforeAWriteDropsAnything) {
    struct Case {
        const char* file;
        std::string text;
        std::function<void()> write;
    };
    // Both helpers make a new provider on each call, so a write starts from what is on disk and
    // not from memory of an earlier call.
    const auto boards = [] { GameServices::LocalLeaderboards().submitScore("b1", 9); };
    const auto medals = [] { GameServices::LocalAchievements().unlock("b"); };
    // Each text holds one thing the write would lose or alter: a row with a numeric id, the key
    // "season", the field "flag", a number among the unlocked names, a progress of 250, the key
    // "friends".
    const Case cases[] = {
        {"leaderboards.json", R"({"boards": {"b1": [{"id": 7, "score": 5}]}})", boards},
        {"leaderboards.json", R"({"boards": {"b1": []}, "season": 2})", boards},
        {"leaderboards.json", R"({"boards": {"b1": [{"id": "p", "score": 5, "flag": "gold"}]}})", boards},
        {"achievements.json", R"({"unlocked": ["a", 3], "progress": {}})", medals},
        {"achievements.json", R"({"unlocked": [], "progress": {"a": 250}})", medals},
        {"achievements.json", R"({"unlocked": [], "friends": ["x"]})", medals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Copies kept for the case before would otherwise be counted again.
        for (const auto& e : fs::directory_iterator(tempDir())) fs::remove(e.path());
        std::ofstream(tempDir() / c.file) << c.text;
        c.write();
        c.write();  // the file the first wrote has nothing more to drop
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(tempDir()))
            if (e.path().filename().string().rfind(std::string(c.file) + ".repaired-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        std::ifstream in(kept[0]);
        std::stringstream ss;
        ss << in.rdbuf();
        // The copy must match the first text byte for byte, not a parsed and rewritten form of it.
        EXPECT_EQ(ss.str(), c.text);
    }
    // A file with nothing to drop is rewritten without a copy.
    for (const auto& e : fs::directory_iterator(tempDir())) fs::remove(e.path());
    std::ofstream(tempDir() / "achievements.json") << R"({"unlocked": ["a"], "progress": {"c": 50}})";
    GameServices::LocalAchievements().unlock("b");
    // One entry in the directory means the file itself and no copy beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tempDir()), fs::directory_iterator()), 1);
    EXPECT_TRUE(GameServices::LocalAchievements().isUnlocked("a"));
}

}  // namespace
