// The one JSON reader: odd files give one line naming the file at once,
// and values are read by path with errors that say where and never quote a
// whole value.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/DataReader.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace fs = std::filesystem;

namespace {

// Points the asset root at a private folder, so a test can create files of any kind there. The
// process id in the folder name keeps parallel test runs apart.
class DataReaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset root is shared by the whole process and has to be put back, or later tests
        // would look for their assets in a deleted folder.
        savedRoot_ = plat::assetRoot();
        root_ = fs::temp_directory_path() / ("tv_datareader_" + std::to_string(::getpid()));
        // Leftovers must go first: mkfifo and create_symlink fail when the path already exists.
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        plat::setAssetRoot(root_.string());
    }
    void TearDown() override {
        plat::setAssetRoot(savedRoot_);
        fs::remove_all(root_);
    }
    // Binary mode writes the bytes as given, and the unnamed stream closes the file before write
    // returns.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    fs::path root_;
    std::string savedRoot_;
};

TEST_F(DataReaderFiles, OddFilesGiveOneLineNamingTheFileAtOnce) {
    // Opening a pipe for reading normally waits for a writer, and there is none here. A reader
    // that did not look at the file's kind first would hang the test.
    ASSERT_EQ(::mkfifo((root_ / "data/fifo.json").c_str(), 0600), 0);
    fs::create_symlink(root_ / "data/fifo.json", root_ / "data/link.json");
    // /dev/zero never ends, so reading until the end of the file would not return either.
    fs::create_symlink("/dev/zero", root_ / "data/device.json");
    fs::create_directories(root_ / "data/folder.json");
    // Two levels past the limit: 18 brackets for the 16 the message names.
    std::string deep(DataReader::kMaxDepth + 2, '[');
    deep += std::string(DataReader::kMaxDepth + 2, ']');
    write("data/deep.json", deep);
    // Nesting this deep could use up the stack of a recursive parser, so the depth has to be
    // refused before such a parse and with the same message.
    write("data/deeper.json", std::string(200000, '[') + std::string(200000, ']'));
    write("data/empty.json", "");
    write("data/blank.json", " \n\t");
    write("data/trailing.json", "{\"a\": 1} {\"b\": 2}");
    // The length is passed because the constructor would otherwise stop at the first NUL. The
    // first object fills bytes 0 to 7, so the NUL is reported at byte 8.
    write("data/nul.json", std::string("{\"a\": 1}\0{\"lost\": true}", 24));
    write("data/broken.json", "{\"a\": ");
    {
        // Sparse: past the size cap without writing 64 MB.
        std::ofstream(root_ / "data/huge.json") << "[";
        fs::resize_file(root_ / "data/huge.json", plat::storage::kMaxReadBytes + 1);
    }
    // Text a data file might hold, past the cap for data under the asset
    // root: parsed, each empty object would cost forty times its bytes.
    std::string objects = "[{}";
    while (objects.size() <= plat::kMaxAssetTextBytes) objects += ",{}";
    // With the closing bracket this is valid JSON, so its size is the one reason left to refuse
    // it.
    write("data/objects.json", objects + "]");
    struct Case {
        const char* file;
        const char* why;
    };
    // "../escape.json" is never created, yet the expected reason is its path and not "missing":
    // the name is judged before the disk is asked.
    const Case cases[] = {
        {"data/objects.json", "larger than 2097152 bytes"},
        {"data/fifo.json", "not a regular file"},
        {"data/link.json", "not a regular file"},
        {"data/device.json", "not a regular file"},
        {"data/folder.json", "not a regular file"},
        {"data/deep.json", "nests deeper than 16 levels"},
        {"data/deeper.json", "nests deeper than 16 levels"},
        {"data/empty.json", "empty"},
        {"data/blank.json", "empty"},
        {"data/trailing.json", "has bytes after its JSON value"},
        {"data/nul.json", "holds a NUL byte (at byte 8)"},
        {"data/broken.json", "not JSON"},
        {"data/huge.json", "larger than"},
        {"data/none.json", "missing"},
        {"../escape.json", "not a plain path under the asset folder"},
    };
    for (const auto& c : cases) {
        // A bad file does not throw; it leaves a reader with an absent root and one error line.
        DataReader r = DataReader::fromAsset(c.file);
        EXPECT_FALSE(r.root().present()) << c.file;
        ASSERT_EQ(r.errors().size(), 1u) << c.file;
        const std::string& e = r.errors()[0];
        // The line starts with the name the caller gave, not with the full path in the temporary
        // folder.
        EXPECT_EQ(e.rfind(std::string(c.file) + ": ", 0), 0u) << e;
        EXPECT_NE(e.find(c.why), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << e;
        EXPECT_LT(e.size(), 300u) << e;
    }
    // The level and unit-record loaders read their text with the same cap.
    std::string text, err;
    EXPECT_FALSE(plat::readAssetText("data/objects.json", text, err));
    EXPECT_NE(err.find("larger than 2097152 bytes"), std::string::npos) << err;
}

TEST(DataReaderValues, ErrorsNameTheFieldPathAndNeverDumpAValue) {
    // Long enough that an error quoting the value would be plain to see; the message may only name
    // its kind.
    const std::string big(100000, 'x');
    const std::string text = R"({"speed": 2.5, "name": "Level 12", "on": true, "count": 3,
        "roads": [{"points": [[1, 2]]}, {"points": []}, {"points": [[0, 0], [1, "a"]]}],
        "huge": [")" + big + R"("], "bad\u0001key": {}})";
    struct Case {
        const char* what;
        std::function<void(DataReader::Value)> read;
        const char* error;  // "" when the read is good
    };
    // A default covers only an absent value: "money" is missing and gives 300 without an error,
    // but "name" is there with the wrong kind and is still reported.
    const Case cases[] = {
        {"number", [](DataReader::Value v) { EXPECT_DOUBLE_EQ(v.num("speed"), 2.5); }, ""},
        {"range", [](DataReader::Value v) { v.num("speed", 0, 2); }, "speed: expected a number from 0 to 2, got 2.5"},
        {"whole", [](DataReader::Value v) { v.integer("speed"); }, "speed: expected a whole number, got 2.5"},
        {"whole range", [](DataReader::Value v) { v.integer("count", 4, 9); }, "count: expected a whole number 4..9, got 3"},
        {"missing", [](DataReader::Value v) { v.num("money"); }, "money: missing"},
        {"optional", [](DataReader::Value v) { EXPECT_EQ(v.integerOr("money", 300), 300); }, ""},
        {"optional checked", [](DataReader::Value v) { v.integerOr("name", 1); }, "name: expected a whole number, got a text"},
        {"text", [](DataReader::Value v) { EXPECT_EQ(v.text("name"), "Level 12"); }, ""},
        {"flag", [](DataReader::Value v) { v.flag("name"); }, "name: expected true or false, got a text"},
        {"deep path",
         [](DataReader::Value v) { v.list("roads").at(2).list("points").at(1).at(1).asNum(); },
         "roads[2].points[1][1]: expected a number, got a text"},
        {"past the end", [](DataReader::Value v) { v.list("roads").at(7); }, "roads[7]: missing"},
        {"list size", [](DataReader::Value v) { v.list("roads").at(1).list("points", 2); },
         "roads[1].points: expected a list of at least 2 entries, got a list of 0"},
        {"kind", [](DataReader::Value v) { v.object("roads"); }, "roads: expected an object, got a list of 3"},
        {"no dump", [](DataReader::Value v) { v.list("huge").at(0).asNum(); }, "huge[0]: expected a number, got a text"},
        {"odd key", [](DataReader::Value v) { v.get("bad\x01key").asNum(); }, "bad\\x01key: expected a number, got an object"},
    };
    for (const auto& c : cases) {
        // Errors add up within one reader, so each case gets its own and error() holds nothing
        // from the case before.
        DataReader r = DataReader::fromText("data/levels/Level12.json", text);
        // The lambda receives a Value by copy, but what goes wrong in it is recorded in r. Reads
        // can therefore be chained without a check after each step.
        c.read(r.root());
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(r.ok()) << c.what << ": " << r.error();
        } else {
            EXPECT_EQ(r.error(), std::string("data/levels/Level12.json: ") + c.error) << c.what;
        }
    }
}

TEST(DataReaderValues, CollectsEveryProblemOrStopsAtTheFirst) {
    const std::string text = R"({"a": "x", "b": "y", "list": [1, 2, 3]})";
    DataReader all = DataReader::fromText("f.json", text);
    all.root().num("a");
    all.root().num("b");
    all.root().num("a");  // the same problem again is one line
    // Three bad reads give two lines, one for "a" and one for "b".
    EXPECT_EQ(all.errors().size(), 2u);

    DataReader first = DataReader::fromText("f.json", text, DataReader::Mode::FailFast);
    first.root().num("a");
    first.root().num("b");
    EXPECT_EQ(first.error(), "f.json: a: expected a number, got a text");
    // After the first error every value is absent: loops end at once.
    EXPECT_EQ(first.root().list("list").size(), 0u);
    EXPECT_FALSE(first.root().get("list").present());
}

TEST(DataReaderParse, OverflowingNumbersCanReadAsNull) {
    std::string why;
    // 1e400 is beyond the largest double, about 1.8e308. By default this refuses the whole text.
    EXPECT_FALSE(DataReader::parse(R"({"a": 1e400})", why));
    bool nulled = false;
    // The third argument lets such numbers through as null, and nulled tells the caller that it
    // happened. Numbers in range, such as 5, are not touched.
    auto doc = DataReader::parse(R"({"a": 1e400, "b": -2e999, "c": 5, "d": "1e400"})", why, true, &nulled);
    ASSERT_TRUE(doc) << why;
    EXPECT_TRUE(nulled);
    EXPECT_TRUE((*doc)["a"].is_null());
    EXPECT_TRUE((*doc)["b"].is_null());
    EXPECT_EQ((*doc)["c"], 5);
    EXPECT_EQ((*doc)["d"], "1e400");  // text stays text
}

}  // namespace
