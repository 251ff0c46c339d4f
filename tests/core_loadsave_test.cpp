/*
 * Tests the save file from two sides: in process, by driving LoadSave, GameData and MedalManager
 * against a temporary folder, and from outside, by running the built game on such a folder. A
 * typical case fills the globals, saves, looks at the JSON on disk, then resets both LoadSave and
 * the game's data, so that values left in memory can't pass for loaded ones. Loading takes two
 * steps: loadData reads the file into slots, and loadDataCookie puts one slot's record into the
 * globals. That state is process-wide, so the fixture resets it around each test. Several later
 * tests need Linux, with /proc/locks, fork and signals.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "menus/GradeMenu.h"
#include "menus/WinMenu.h"
#include "platform/Storage.h"
#include "core_reset.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives the bytes unchanged. A file that can't be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces whatever the file held. The stream closes on return, so the content can be read back at
// once; a failed write is not reported.
void spit(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

GameData& g() { return GameData::get(); }

// Every saved field away from its new-game value.
void fillNonDefault() {
    // Each value must differ from the new-game one and still be one the loader accepts, because
    // EveryKeyRoundTrips expects all of them back unchanged.
    g().LevelsArray.assign(29, 3);
    g().LevelsArray[27] = 1;
    g().LevelsArray[28] = 0;
    g().LevelsModeArray.assign(31, 2);
    g().gameMode = 3;
    g().skillPoints = 12;
    g().SkillsArray = {{3, 2, 0, -1}, {1, -1, -1, -1}, {3, 3, 3, 3}, {0, -1, -1, -1}};
    g().SkillsBooleanArray = {3, 1, 3, 0, 2, 0, 3, 0, 0, 0, 3, 0, 0, 0, 3, 0};
    g().HelpShowerArray = {161, 12, 175};
    g().goldPoints = 4321;
    g().heroXPArray.assign(14, 20000.5);
    g().heroLevelsArray.assign(14, 9);
    g().shopArray = {1, 2, 3, 4, 5, 6, 7, 8};
    g().apiAchivArray.assign(8, 1);
    g().CurrentHero = 6;
    g().heroBuyArray = {6, 2};
    g().HerosMagicsArray.assign(14, {2, 3, 4, 1, -1});
    g().bestScoreArray.assign(10, 99.5);
    g().bestWaveArray.assign(10, 31);
    g().bonusTimer = -4;
    g().adsTimer = 1700000000;
    g().adsLevel = 9;
    // Two medals are open, at indexes 0 and 66, so a correct load must count medalsOpened as 2.
    MedalManager::medalsArray[0] = 1;
    MedalManager::medalsArray[66] = 1;
    MedalManager::countArray[0] = 100;
    MedalManager::countArray[1] = 250;
}

class LoadSaveTest : public ::testing::Test {
protected:
    // The folder name carries the test's name and the process id, so test processes running side
    // by side don't share one. remove_all clears what an earlier run with the same id may have
    // left.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("tv_loadsave_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        tv_test::resetGameServices();
        plat::storage::setDocumentsDir(dir_.string());
    }
    void TearDown() override {
        tv_test::resetGameServices();
        fs::remove_all(dir_);
    }
    fs::path file() const { return dir_ / LoadSave::kSaveFile; }
    // Throws when the file is missing or isn't JSON, which fails the calling test.
    json onDisk() const { return json::parse(slurp(file())); }
    // A record that differs from the others by its gold.
    json recordWithGold(int gold) {
        // This overwrites the globals: afterwards memory holds new-game values plus this gold. A
        // test that needs other values in memory has to set them after its last call.
        LoadSave::resetData();
        g().goldPoints = gold;
        return LoadSave::getDataToSave();
    }
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            // Searching backwards from position 0 can match only at the start of the name, so this
            // tests for a prefix.
            if (e.path().filename().string().rfind("thornvale.dat.unreadable-", 0) == 0) out.push_back(e.path());
        }
        return out;
    }
    fs::path dir_;
};

TEST_F(LoadSaveTest, EveryKeyRoundTrips) {
    fillNonDefault();
    const json saved = LoadSave::getDataToSave();
    // Adding a field to the record changes this count. Give the new field a value in
    // fillNonDefault then, or the comparison below could pass without the field ever being loaded.
    EXPECT_EQ(saved.size(), 22u);
    ASSERT_TRUE(LoadSave::save());
    EXPECT_EQ(onDisk(), json::array({saved}));

    // Together the two resets stand for a restart: the globals go back to new-game values and
    // LoadSave has to read the file again.
    LoadSave::resetData();
    LoadSave::reset();
    ASSERT_TRUE(LoadSave::loadData());
    auto rec = LoadSave::getSlotData(1);
    ASSERT_TRUE(rec);
    LoadSave::loadDataCookie(*rec);
    const json back = LoadSave::getDataToSave();
    for (auto it = saved.begin(); it != saved.end(); ++it) EXPECT_EQ(back.at(it.key()), it.value()) << it.key();

    // The loop above compares record keys only; these values have to follow from the loaded
    // record. The 250 is what fillNonDefault put in countArray[1].
    EXPECT_EQ(MedalManager::medalsOpened, 2);
    EXPECT_EQ(MedalManager::costArray[1].count, 250);
    EXPECT_EQ(g().bagArray, (std::vector<BagEntry>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(LoadSaveTest, DeletingSlotTwoKeepsTheOthers) {
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(1), 1));
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(2), 2));
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(3), 3));
    // A slot takes any JSON object, even one without game fields. The consent flag lands in this
    // same slot 4, so the note must survive the merge.
    ASSERT_TRUE(LoadSave::setSlotData(json{{"note", "kept"}}, 4));
    ASSERT_TRUE(LoadSave::setConsent());  // merged into the record already there
    ASSERT_TRUE(LoadSave::clearSlot(2));

    json disk = onDisk();
    ASSERT_EQ(disk.size(), 4u);
    EXPECT_EQ(disk[0]["goldPoints"], 1);
    // A cleared slot in the middle becomes null instead of being removed, so slot 3 keeps its
    // place at index 2.
    EXPECT_TRUE(disk[1].is_null());
    EXPECT_EQ(disk[2]["goldPoints"], 3);
    EXPECT_EQ(disk[3], (json{{"note", "kept"}, {"isPrivateOk", true}}));
    EXPECT_TRUE(LoadSave::hasConsent());

    // The list ends at its highest filled slot.
    ASSERT_TRUE(LoadSave::clearSlot(4));
    ASSERT_TRUE(LoadSave::clearSlot(3));
    // Before slot 3 was cleared the list was record, null, record. The null of slot 2 then became
    // the tail and went too, which leaves one entry and not two.
    EXPECT_EQ(onDisk().size(), 1u);
    ASSERT_TRUE(LoadSave::clearSlot(1));
    EXPECT_EQ(onDisk(), json::array());
}

// Each text must make loadData fail, move the file aside byte for byte and leave no save file in
// its place.
TEST_F(LoadSaveTest, UnreadableFileIsKeptAsideAndNeverOverwritten) {
    // Valid JSON nested far deeper than any record: copying it would
    // overflow the stack, so it counts as unreadable.
    const std::string deep = "[null,null,null,{\"isPrivateOk\":true,\"x\":" + std::string(100000, '[') +
                             std::string(100000, ']') + "}]";
    // The parser would stop at a NUL and take the text before it as the file.
    const std::string nulTail = std::string("[null,null,null,{\"isPrivateOk\":true}]\0[\"more\"]", 46);
    // Apart from plain garbage these are valid JSON of the wrong shape: an object instead of a
    // list, numbers where records belong, five entries for four slots, and two documents in a row.
    // The length given for nulTail is 37 characters, the NUL and 8 more, 46 in all; without it the
    // string would end at the NUL.
    const std::string bad[] = {"garbage \x01 text", "{\"LevelsArray\": [0]}", "[1, 2]",
                               "[null, null, null, null, null]", deep, nulTail, "[null] [null]"};
    for (const std::string& content : bad) {
        SCOPED_TRACE(content.substr(0, 40));
        // Copies from the round before must go, so that the single file found below belongs to
        // this content.
        for (const auto& p : asideFiles()) fs::remove(p);
        spit(file(), content);
        LoadSave::reset();
        EXPECT_FALSE(LoadSave::loadData());
        EXPECT_FALSE(fs::exists(file()));
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), content);
        EXPECT_FALSE(LoadSave::getSlotData(1));

        // The game goes on: the next save starts a new file beside the old one.
        ASSERT_TRUE(LoadSave::save());
        EXPECT_EQ(onDisk().size(), 1u);
        EXPECT_EQ(slurp(aside[0]), content);
    }
}

TEST_F(LoadSaveTest, BadFieldsFallBackGoodOnesStay) {
    // Starting from a valid record, the lines below spoil one field at a time: out of range, wrong
    // type, too short, a fraction, a repeated entry, null or missing. Only goldPoints and
    // skillPoints carry good values that differ from a new game's.
    json rec = recordWithGold(777);
    rec["skillPoints"] = 12;
    rec["gameMode"] = 7;
    rec["CurrentHero"] = "x";
    rec["LevelsArray"] = {1, 2, 3};
    rec["LevelsModeArray"][4] = 4;
    rec["SkillsArray"][2][1] = 5;
    rec["SkillsBooleanArray"][0] = 2.5;
    rec["HerosMagicsArray"][3] = {1, 2};
    rec["heroBuyArray"] = {1, 3, 3};
    rec["medalsArray"][9] = 2;
    rec["countArray"][0] = -1;
    rec["bonusTimer"] = "soon";
    rec["heroXPArray"][0] = nullptr;
    rec.erase("shopArray");
    spit(file(), json::array({rec}).dump());

    // With memory full of other values, a bad field that was merely skipped would show: gameMode
    // would stay 3 instead of becoming 1.
    fillNonDefault();  // what memory held before the slot is continued
    ASSERT_TRUE(LoadSave::loadData());
    auto checked = LoadSave::getSlotData("1");
    ASSERT_TRUE(checked);
    EXPECT_EQ((*checked)["gameMode"], 1);  // the panel sees checked values too
    LoadSave::loadDataCookie(*checked);

    // A default-constructed GameData supplies the new-game values to compare with, untouched by
    // what the test did to the shared one.
    const GameData fresh;
    EXPECT_EQ(g().goldPoints, 777);
    EXPECT_EQ(g().skillPoints, 12);
    EXPECT_EQ(g().gameMode, 1);
    EXPECT_EQ(g().CurrentHero, 1);
    EXPECT_EQ(g().LevelsArray, fresh.LevelsArray);
    EXPECT_EQ(g().LevelsModeArray, fresh.LevelsModeArray);
    EXPECT_EQ(g().SkillsArray, fresh.SkillsArray);
    EXPECT_EQ(g().SkillsBooleanArray, fresh.SkillsBooleanArray);
    EXPECT_EQ(g().HerosMagicsArray, fresh.HerosMagicsArray);
    EXPECT_EQ(g().heroBuyArray, fresh.heroBuyArray);
    EXPECT_EQ(g().heroXPArray, fresh.heroXPArray);
    EXPECT_EQ(g().shopArray, fresh.shopArray);  // missing, so new-game
    EXPECT_EQ(g().bonusTimer, 0);
    EXPECT_EQ(MedalManager::medalsArray, std::vector<int>(200, 0));
    EXPECT_EQ(MedalManager::countArray, std::vector<int>(200, 0));
    EXPECT_EQ(MedalManager::medalsOpened, 0);
}

TEST_F(LoadSaveTest, RepairedFileIsKeptAsItWasBeforeTheFirstRewrite) {
    json good = recordWithGold(5);
    json odd = recordWithGold(9);
    odd["LevelsArray"][4] = 4;         // one odd value: the field falls back
    odd["countArray"][0] = 2000000000;  // beyond any count play reaches
    const std::string original = json::array({good, odd}).dump();
    spit(file(), original);

    ASSERT_TRUE(LoadSave::loadData());
    // The slot already shows the repaired value, while the file still holds the old one.
    EXPECT_EQ((*LoadSave::getSlotData(2))["countArray"][0], 0);
    // Lists the folder anew on each call, so the result is current before and after a save.
    auto kept = [&] {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("thornvale.dat.repaired-", 0) == 0) out.push_back(e.path());
        return out;
    };
    EXPECT_TRUE(kept().empty());  // reading alone writes nothing

    // The game saved is slot 1, but the odd record is in slot 2. Any save rewrites the whole list,
    // so slot 2's old values would be lost without the copy.
    ASSERT_TRUE(LoadSave::setCurrentSlot(1));
    ASSERT_TRUE(LoadSave::save());
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(slurp(kept()[0]), original);
    // The 6 is the new-game value at this index, now written in place of the odd 4.
    EXPECT_EQ(onDisk()[1]["LevelsArray"][4], 6);

    ASSERT_TRUE(LoadSave::save());  // one copy per repair, not per save
    EXPECT_EQ(kept().size(), 1u);
}

// A write that would drop what the file held (a key we don't know, a value
// repaired on reading) keeps the file as it was first.
TEST_F(LoadSaveTest, WhatAWriteWouldDropIsKeptFirst) {
    const json fresh = recordWithGold(0);  // the new-game values
    const std::string good = recordWithGold(5).dump();
    // Builds the record as text, because a value such as 1e400 has no json value that would dump
    // that way. It cuts the closing brace off the good record and appends the pair, giving a list
    // of one record. A key the record already has then appears twice, and the appended one counts:
    // gold reads back as 0, not 5.
    auto with = [&](const std::string& key, const std::string& value) {
        return "[" + good.substr(0, good.size() - 1) + ",\"" + key + "\":" + value + "}]";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* key;  // the field that reads back at its new-game value, if any
    };
    const Case cases[] = {
        {"a key we don't know", with("laterVersionKey", "[1,2,3]"), nullptr},
        {"a number past a double", with("goldPoints", "1e400"), "goldPoints"},
        {"a number past its field", with("heroXPArray", "[1e300,1,1,1,1,1,1,1,1,1,1,1,1,1]"), "heroXPArray"},
        {"a time past any clock", with("bonusTimer", "1e200"), "bonusTimer"},
        {"help marks twice", with("HelpShowerArray", "[161,161]"), "HelpShowerArray"},
        {"too many help marks", with("HelpShowerArray", json(std::vector<int>(5000, 1)).dump()), "HelpShowerArray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty folder, so the one copy counted below is its own.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        spit(file(), c.text);
        LoadSave::reset();
        ASSERT_TRUE(LoadSave::loadData());
        if (c.key) {
            // Read from the slot before any save, so this shows the repair made on loading.
            EXPECT_EQ((*LoadSave::getSlotData(1))[c.key], fresh[c.key]);
        }
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        ASSERT_TRUE(LoadSave::save());
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("thornvale.dat.repaired-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(slurp(kept[0]), c.text);
        // The rewritten file has lost the unknown key, so the copy is the only place that still
        // has it.
        EXPECT_FALSE(onDisk()[0].contains("laterVersionKey"));
    }
    // Deleting a slot is the player's own choice: no copy for that.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    spit(file(), with("laterVersionKey", "1"));
    LoadSave::reset();
    ASSERT_TRUE(LoadSave::clearSlot(1));
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), LoadSave::kSaveFile);
}

TEST_F(LoadSaveTest, OlderRecordKeepsWhatMemoryHolds) {
    json rec = recordWithGold(5);
    // A record without these five keys leaves the globals as they are. That differs from shopArray
    // in BadFieldsFallBackGoodOnesStay, which goes back to its new-game value when missing.
    for (const char* key : {"bestScoreArray", "bestWaveArray", "bonusTimer", "adsTimer", "adsLevel"}) rec.erase(key);
    // Set after recordWithGold, which would have reset them.
    g().bestScoreArray.assign(10, 42);
    g().bestWaveArray.assign(10, 7);
    g().bonusTimer = 123;
    g().adsTimer = 55;
    g().adsLevel = 9;
    LoadSave::loadDataCookie(rec);
    EXPECT_EQ(g().goldPoints, 5);
    EXPECT_EQ(g().bestScoreArray, std::vector<double>(10, 42));
    EXPECT_EQ(g().bestWaveArray, std::vector<int>(10, 7));
    EXPECT_EQ(g().bonusTimer, 123);
    EXPECT_EQ(g().adsTimer, 55);
    EXPECT_EQ(g().adsLevel, 9);

    // A bonusTimer of 0 is a key like any other; adsLevel comes with adsTimer.
    rec["bonusTimer"] = 0;
    rec["adsTimer"] = 60;
    rec["adsLevel"] = 3;
    LoadSave::loadDataCookie(rec);
    EXPECT_EQ(g().bonusTimer, 0);
    EXPECT_EQ(g().adsTimer, 60);
    EXPECT_EQ(g().adsLevel, 3);
}

TEST_F(LoadSaveTest, SlotNumbersAreChecked) {
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(1), 1));
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(2), 2));
    ASSERT_TRUE(LoadSave::getSlotData("2"));
    EXPECT_EQ((*LoadSave::getSlotData("2"))["goldPoints"], 2);
    EXPECT_FALSE(LoadSave::getSlotData(3));  // empty
    // Slot text must be exactly one digit from 1 to 4. A conversion like std::stoi would read both
    // "2 " and "+2" as 2.
    for (const char* text : {"", "x", "2 ", "-1", "0", "5", "+2", "22"}) EXPECT_FALSE(LoadSave::getSlotData(text)) << text;
    EXPECT_FALSE(LoadSave::getSlotData(0));
    EXPECT_FALSE(LoadSave::setSlotData(recordWithGold(9), 0));
    EXPECT_FALSE(LoadSave::setSlotData(recordWithGold(9), 5));
    EXPECT_FALSE(LoadSave::setSlotData(json(17), 3));  // not a record
    // setSlotData accepts slot 4, but it can't be the current game: the consent flag is kept
    // there. Games use slots 1 to 3.
    EXPECT_FALSE(LoadSave::setCurrentSlot(4));
    EXPECT_FALSE(LoadSave::setCurrentSlot(0));
    // None of the refused calls may leave a trace, neither in the current slot nor in the file.
    EXPECT_EQ(LoadSave::currentSlot(), 1);
    EXPECT_EQ(onDisk().size(), 2u);
}

TEST_F(LoadSaveTest, NewGameInSlotThreeKeepsSlotsOneAndTwo) {
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(1), 1));
    ASSERT_TRUE(LoadSave::setSlotData(recordWithGold(2), 2));
    const json before = onDisk();

    // Acts as a restart, so slots 1 and 2 have to come from the file and be written back by a save
    // that concerns only slot 3.
    LoadSave::reset();
    ASSERT_TRUE(LoadSave::loadData());
    ASSERT_TRUE(LoadSave::setCurrentSlot(3));
    LoadSave::resetData();
    g().gameMode = 1;
    ASSERT_TRUE(LoadSave::save());

    json after = onDisk();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], LoadSave::getDataToSave());
}

TEST_F(LoadSaveTest, FailedWriteIsReported) {
    // A data folder that cannot exist: its parent is a plain file.
    spit(dir_ / "plain", "x");
    // A path can't lead through a plain file, so this fails for root too, whom missing write
    // permission would not stop.
    plat::storage::setDocumentsDir((dir_ / "plain" / "sub").string());
    EXPECT_FALSE(LoadSave::save());
    EXPECT_FALSE(LoadSave::setConsent());
    // The game goes on with its state in memory.
    EXPECT_TRUE(LoadSave::getSlotData(1));
}

TEST_F(LoadSaveTest, TablesStayInTheirFolders) {
    json table = {{"a", 1}, {"b", {1, 2, 3}}};
    ASSERT_TRUE(LoadSave::saveTable(table, "board.json"));
    EXPECT_EQ(LoadSave::loadTable("board.json"), table);
    // A table that isn't there gives an empty result.
    EXPECT_FALSE(LoadSave::loadTable("absent.json"));
    // Folders outside the accepted ones and names containing a path are refused, for reading as
    // well as writing.
    EXPECT_FALSE(LoadSave::saveTable(table, "board.json", "/etc"));
    EXPECT_FALSE(LoadSave::loadTable("board.json", "elsewhere"));
    EXPECT_FALSE(LoadSave::saveTable(table, "../board.json"));
    EXPECT_FALSE(LoadSave::saveTable(table, "a/b.json"));
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(LoadSaveTest, KilledSaveLeavesAWholeFile) {
    std::vector<json> contents;
    for (int v = 0; v < 2; ++v) {
        LoadSave::resetData();
        g().goldPoints = v;
        // Many entries make each write long enough for a kill to land inside it. One list climbs
        // from 0 to 39999, the other falls from 40000 to 1, so a file mixed from both would equal
        // neither.
        for (int i = 0; i < 40000; ++i) g().HelpShowerArray.push_back(v ? 40000 - i : i);
        contents.push_back(LoadSave::getDataToSave());
    }
    // A whole file must exist before the first kill, which may come before the child has finished
    // any write.
    ASSERT_TRUE(LoadSave::setSlotData(contents[0], 1));

    // Each child lives 700 microseconds longer than the last, from 2000 in round 0 to 15300 in
    // round 19, so the kills fall at different moments.
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never leaves this loop, so it can't run on into the rest of the test; only
            // the kill ends it. The contents alternate, beginning with the one not yet on disk.
            for (unsigned k = 1;; ++k) LoadSave::setSlotData(contents[k % 2], 1);
        }
        ::usleep(2000 + 700 * round);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        // Parsing without exceptions turns a torn file into a discarded value, so the failure can
        // name its round.
        json disk = json::parse(slurp(file()), nullptr, false);
        ASSERT_FALSE(disk.is_discarded()) << "round " << round;
        ASSERT_EQ(disk.size(), 1u);
        EXPECT_TRUE(disk[0] == contents[0] || disk[0] == contents[1]) << "round " << round;
    }
    // The temporary files of the killed writes go at the next start; a file
    // that only looks alike stays.
    spit(dir_ / ".thornvale.dat.tmp-a1B2c3", "half a save");
    spit(dir_ / ".thornvale.dat.tmp-mine.txt", "not ours");
    LoadSave::reset();
    LoadSave::loadData();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".thornvale.dat.tmp-mine.txt", "thornvale.dat"}));
}

// ---- one game per save folder, links, bounds ---------------------------------

// Every file below dir with its content: what a run must leave as it found.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    // Keys are paths relative to dir, so two snapshots compare directly. Folders are entries as
    // well, and a link to a file is read through. A missing folder gives the same empty map as an
    // empty one.
    std::map<std::string, std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[e.path().lexically_relative(dir).string()] = e.is_regular_file() ? slurp(e.path()) : "<not a file>";
    return out;
}

std::string names(const std::map<std::string, std::string>& files) {
    std::string out;
    for (const auto& [name, content] : files) out += " " + name;
    return out;
}

// The game run to its end: exit status and stderr.
std::pair<int, std::string> runGame(const std::string& args, const std::string& env = "") {
    // The error text goes outside the folder under test, where it would otherwise show up in
    // snapshots. The name is fixed for the process, so two calls must not overlap.
    const fs::path err = fs::temp_directory_path() / ("tv_loadsave_err_" + std::to_string(::getpid()));
    // env stands unquoted before the program, so it can hold variable assignments or a wrapping
    // command such as setpriv.
    const std::string cmd = env + " '" + TV_THORNVALE_EXE + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    const int st = std::system(cmd.c_str());
    std::string text = slurp(err);
    fs::remove(err);
    // A game ended by a signal has no exit status and gives -1, which no expected status matches.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, text};
}

// True once the process holds a lock, as the kernel lists them.
bool holdsLock(pid_t pid) {
    std::istringstream locks(slurp("/proc/locks"));
    // The spaces on both sides keep pid 12 from matching 123.
    const std::string mark = " " + std::to_string(pid) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("FLOCK") != std::string::npos && line.find(mark) != std::string::npos) return true;
    return false;
}

// Starts a game that keeps running, quiet, and waits until it holds its
// save folder's lock (or gives up after ten seconds). Answers its pid.
pid_t startLockingGame(std::vector<std::string> args) {
    // argv points into the strings of args, which is a copy of its own, so they stay valid and
    // writable through the spawn. The list must end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // There is no search along PATH here, so the first argument must be the program's path.
    const int rc = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    // The pid is returned even when the wait runs out, so callers check holdsLock themselves.
    for (int i = 0; i < 1000 && !holdsLock(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
}

TEST_F(LoadSaveTest, ASecondCopyOnTheSameFolderStopsWithOneLineAndWritesNothing) {
    g().goldPoints = 777;
    ASSERT_TRUE(LoadSave::save());
    const auto before = slurp(file());

    // The first copy holds the folder for as long as it runs.
    const std::string dir = dir_.string();
    // The frame count is only there to keep the game running until it is killed.
    std::vector<std::string> args = {TV_THORNVALE_EXE, "--headless", "--frames", "100000000", "--save-dir", dir};
    const pid_t first = startLockingGame(args);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(holdsLock(first));

    // The second copy is tried headless and with no options beyond the folder; both must stop with
    // status 2.
    for (const char* second : {"--headless --frames 30", ""}) {
        auto [status, err] = runGame(std::string(second) + " --save-dir '" + dir + "'");
        EXPECT_EQ(status, 2) << second;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("in use by another copy"), std::string::npos) << err;
    }
    EXPECT_EQ(slurp(file()), before) << "the first copy's progress is untouched";

    // However the first copy ends, even killed, the folder is free again.
    ::kill(first, SIGKILL);
    // The wait returns once the process is gone, and its lock with it. Without it the next run
    // could still find the folder in use.
    int st = 0;
    ::waitpid(first, &st, 0);
    EXPECT_EQ(runGame("--headless --frames 3 --save-dir '" + dir + "'").first, 0);
}

// A folder the player may read but not write (a lock file left by another
// user, a read-only mount) is still one game's at a time: the lock needs no
// write access. Checked as an unprivileged user, since root writes anyway.
TEST_F(LoadSaveTest, AFolderThePlayerCannotWriteIsStillLockedAgainstASecondCopy) {
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to play as another user";
    // The player's own data folder, as the game finds it without --save-dir.
    const fs::path dir = dir_ / "thornvale";
    fs::create_directories(dir);
    // The lock file has to exist beforehand, since the other user can't create one in this folder.
    spit(dir / "thornvale.lock", "");
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    // Both levels need read and search rights for the other user, who has to pass through dir_ to
    // reach the data folder. Only the owner may write.
    fs::permissions(dir_, readable);
    fs::permissions(dir, readable);
    const std::string asNobody = "XDG_DATA_HOME='" + dir_.string() + "' HOME='" + dir_.string() +
                                 "' setpriv --reuid=65534 --regid=65534 --clear-groups";
    // The shell is replaced by env, then setpriv, then the game, so the pid stays the same
    // throughout. That pid is the one startLockingGame looks for in the lock list.
    std::vector<std::string> args = {"/bin/sh", "-c",
                                     "exec env " + asNobody + " '" + std::string(TV_THORNVALE_EXE) +
                                         "' --headless --frames 100000000"};
    const pid_t first = startLockingGame(args);
    ASSERT_GT(first, 0);
    // Only noted here and asserted after the kill, because a failed assertion returns at once and
    // would leave the first copy running.
    const bool held = holdsLock(first);
    auto [status, err] = runGame("--headless --frames 3", asNobody);
    ::kill(first, SIGKILL);
    int st = 0;
    ::waitpid(first, &st, 0);
    ASSERT_TRUE(held) << "the first copy never locked the folder";
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("in use by another copy"), std::string::npos) << err;
}

TEST_F(LoadSaveTest, ASimulationLeavesThePlayersDataAlone) {
    g().goldPoints = 55;
    ASSERT_TRUE(LoadSave::save());
    spit(dir_ / "achievements.json", "{\"unlocked\": [], \"progress\": {}}\n");
    const auto before = snapshot(dir_);
    // Level 1 opens a medal on the way, as the log tells.
    auto [status, err] = runGame("--simulate 1 --strategy reference --seed 1 --save-dir '" + dir_.string() + "'");
    EXPECT_EQ(status, 0) << err;
    // Without a medal earned, the run might have had nothing to write, and the unchanged folder
    // would prove little.
    EXPECT_NE(err.find("unlocked"), std::string::npos) << "the run should earn a medal: " << err;
    EXPECT_EQ(snapshot(dir_), before);

    // Without --save-dir the player's own data folder is not even made.
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    // Both variables point into the test's folder, so a data folder made by the game would appear
    // there and not in the real home.
    const std::string env = "XDG_DATA_HOME='" + (home / "data").string() + "' HOME='" + home.string() + "'";
    EXPECT_EQ(runGame("--simulate 1 --strategy reference --seed 1", env).first, 0);
    EXPECT_TRUE(fs::is_empty(home));

    // Nor is a save folder named on the command line that is not there yet.
    EXPECT_EQ(runGame("--simulate 1 --seed 1 --save-dir '" + (home / "saves").string() + "'", env).first, 0);
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(LoadSaveTest, ALinkedSaveFileGetsEverySaveAndStaysALink) {
    fs::create_directories(dir_ / "synced");
    // The target is relative to the link's own folder and doesn't exist yet, so the first save
    // must create it through the link.
    fs::create_symlink("synced/kept.dat", file());
    // Two saves, because one that renamed a new file over the link would leave a plain file there
    // and later saves would miss the target.
    for (int gold : {10, 20}) {
        g().goldPoints = gold;
        ASSERT_TRUE(LoadSave::save());
        ASSERT_TRUE(fs::is_symlink(file()));
        EXPECT_EQ(json::parse(slurp(dir_ / "synced" / "kept.dat"))[0]["goldPoints"], gold);
    }
    // The three entries are the link, the folder synced and kept.dat in it.
    EXPECT_EQ(snapshot(dir_).size(), 3u) << "no temporary file is left on either side of the link:" << names(snapshot(dir_));
    LoadSave::reset();
    LoadSave::resetData();
    ASSERT_TRUE(LoadSave::loadData());
    LoadSave::loadDataCookie(*LoadSave::getSlotData(1));
    EXPECT_EQ(g().goldPoints, 20);
}

// Play adds to the saved counts; at the bound the loader accepts, a gain
// keeps the count there, and the next start reads it back unrepaired.
TEST_F(LoadSaveTest, CountsAtTheirBoundStayThereAndReloadUnchanged) {
    constexpr int kCap = SavedCount::kMaxSavedCount;
    // atCap puts one value at the bound, gain runs the game code that raises it, and value reads
    // it back, as a double so that whole numbers and experience compare alike.
    struct Row {
        const char* what;
        std::function<void()> atCap;
        std::function<void()> gain;
        std::function<double()> value;
    };
    const std::vector<Row> rows = {
        {"gold earned in a battle", [] { g().goldPoints = kCap; }, [] { GameEngine::addGold(40); },
         [] { return g().goldPoints; }},
        {"crystals of a won level", [] { g().skillPoints = kCap; },
         [] {
             g().CurrentLevel = 1;
             WinMenu::settle(g(), 3);
         },
         [] { return g().skillPoints; }},
        {"crystals back from a skill reset",
         [] {
             g().skillPoints = kCap;
             // A raised tier gives resetSkills crystals to pay back; with nothing spent there
             // would be no gain to hold at the bound.
             g().skillTier(1, 1) = 3;
         },
         [] { GradeMenu::resetSkills(); }, [] { return g().skillPoints; }},
        {"a medal's counter",
         [] {
             MedalManager::countArray[1] = kCap;
             // Medal ids start at 1, so addOne(2) below counts at index 1.
             MedalManager::loadData();
         },
         [] { MedalManager::addOne(2); }, [] { return MedalManager::countArray[1]; }},
        {"a hero's experience", [] { g().heroXP(1) = kCap; }, [] { SavedCount::add(g().heroXP(1), 5000.0); },
         [] { return g().heroXP(1); }},
    };
    for (const Row& r : rows) {
        // Each row starts from new-game values, so the bound set by the row before doesn't carry
        // over.
        LoadSave::reset();
        LoadSave::resetData();
        r.atCap();
        r.gain();
        EXPECT_EQ(r.value(), kCap) << r.what;
        ASSERT_TRUE(LoadSave::save()) << r.what;
        LoadSave::reset();
        LoadSave::resetData();
        ASSERT_TRUE(LoadSave::loadData()) << r.what;
        LoadSave::loadDataCookie(*LoadSave::getSlotData(1));
        EXPECT_EQ(r.value(), kCap) << r.what << " read back";
        for (const auto& [name, content] : snapshot(dir_))
            EXPECT_EQ(name.find(".repaired-"), std::string::npos) << r.what << ": nothing was repaired and kept aside";
        // Removed so that the next row's save doesn't build on this row's file.
        fs::remove(file());
    }
}

}  // namespace
