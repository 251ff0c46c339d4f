/*
 * Feeds arbitrary bytes to the game's parsers, loaders and local stores, and aborts the process
 * when one breaks a promise about its answer. A target turns its input into text, in some cases
 * after spending the first byte on a choice, and hands it to the code under test. Refused text
 * must come with a short printable reason, and accepted text must keep to limits or survive being
 * written and read again. Refusal is a normal outcome, so the targets return 0 either way and only
 * a failed check stops the run. Several targets go through state shared by the process, such as
 * the documents folder and the unit records, so one run has to leave that state fit for the next.
 */
#include "targets.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "battle/FindBestUnits.h"
#include "battle/LevelCheck.h"
#include "battle/LevelData.h"
#include "battle/ManDataHelp.h"
#include "combat/GameUnit.h"
#include "combat/ManData.h"
#include "core/DataReader.h"
#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/LoadSave.h"
#include "core/SheetCatalogue.h"
#include "core/UnitsLoader.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Aborting is what makes a fuzzer count the input as a failure and keep it. The do/while wrapper
// turns the check into one statement, so it can stand as the whole body of an if or a for, as it
// often does below.
#define FUZZ_CHECK(cond, what)                                                      \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "fuzz: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

class NoAchievements : public GameServices::Achievements {
public:
    void unlock(const std::string&) override {}
    void report(const std::string&, int, bool) override {}
};

// Logs off the terminal (millions of runs), medals reported nowhere.
void quiet() {
    plat::setLogToStderr(false);
    // One object serves all runs, since quiet() is called again for nearly each input and needn't
    // allocate each time.
    static auto none = std::make_shared<NoAchievements>();
    GameServices::setAchievements(none);
}

// The length is passed along because the input isn't null-terminated and may hold zero bytes,
// which must reach the parser too.
std::string bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// One line of printable ASCII that starts as it should and stays short.
void checkLine(const std::string& line, const std::string& start, const char* what) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. An empty start matches any line, which is how callers skip it for messages that carry
    // no file name.
    FUZZ_CHECK(line.rfind(start, 0) == 0, what);
    FUZZ_CHECK(line.size() < 1000, what);
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there. A
    // newline is 0x0a, below 0x20, so a message of two lines fails here as well.
    for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f, what);
}

// An empty folder of our own for the files one run writes; it goes when
// the process ends.
struct Scratch {
    std::string dir;
    Scratch() {
        std::error_code ec;
        // On Linux /dev/shm is held in memory, which keeps the many small writes off the disk.
        // Where it doesn't exist the system's temporary folder is used.
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
        // The process id keeps fuzzers running side by side out of each other's files.
        dir = (base / ("tv_fuzz_" + std::to_string(::getpid()))).string();
        fs::create_directories(dir, ec);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
// Makes the folder once and empties it on each call. Without the emptying, a copy kept during an
// earlier input would be found by copiesOf() and compared with the wrong text.
std::string scratchDir() {
    static const Scratch scratch;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch.dir, ec)) fs::remove_all(e.path(), ec);
    return scratch.dir;
}

// A file that can't be read gives an empty string, the same as an empty file does.
std::string readBack(const std::string& path) {
    auto r = plat::storage::readFile(path);
    return r.status == plat::storage::ReadStatus::Ok ? r.data : std::string();
}

// The copies kept beside a file: "<name>.<kind>-<time>...".
std::vector<std::string> copiesOf(const std::string& dir, const std::string& name, const std::string& kind) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string f = e.path().filename().string();
        // The dash closes the kind, so for achievements.json and "repaired" only names starting
        // "achievements.json.repaired-" match, and the file itself is left out.
        if (f.rfind(name + "." + kind + "-", 0) == 0) out.push_back(e.path().string());
    }
    return out;
}

// ---- the data reader --------------------------------------------------------

void walk(const DataReader::Value& v, int depth) {
    // Ends the recursion a little past the reader's own depth limit, so that values at the limit
    // are still visited.
    if (depth > DataReader::kMaxDepth + 2) return;
    if (v.isObject()) {
        for (const std::string& k : v.keys()) walk(v.get(k), depth + 1);
        // The answers are dropped. These calls ask for fields that may be absent, of another type
        // or out of range, and the caller then looks at the errors the reader has gathered.
        v.num("x", 0, 10);
        v.integerOr("n", 1, -5, 5);
        v.text("name", true);
        v.list("points", 1, 3);
        v.flagOr("on", false);
    } else if (v.isList()) {
        // Only the first 64 items are entered, which bounds the time a long list can take.
        for (size_t i = 0; i < std::min<size_t>(v.size(), 64); ++i) walk(v.at(i), depth + 1);
        // One past the last item, so the answer to an index out of range is exercised for each
        // list, the empty one included.
        v.at(v.size());
        v.asList(2, 2);
    } else {
        // A single value is asked for as each type in turn, so most of these calls meet a value of
        // the wrong type.
        v.asNum(0, 10);
        v.asInt(-5, 5);
        v.asText(true);
        v.asFlag();
        v.asObject().get("k");
    }
}

}  // namespace

int dataReader(const uint8_t* data, size_t size) {
    quiet();
    const std::string text = bytes(data, size);
    for (auto mode : {DataReader::Mode::Collect, DataReader::Mode::FailFast}) {
        DataReader r = DataReader::fromText("fuzz.json", text, mode);
        walk(r.root(), 0);
        FUZZ_CHECK(r.errors().size() <= DataReader::kMaxErrors, "too many errors kept");
        // Fail fast may stop with one error or finish with none, but must not gather a second.
        if (mode == DataReader::Mode::FailFast) FUZZ_CHECK(r.errors().size() <= 1, "fail fast went on");
        for (const auto& e : r.errors()) checkLine(e, "fuzz.json: ", "an error is not one short printable line");
    }
    std::string why;
    auto doc = DataReader::parse(text, why);
    if (!doc) {
        checkLine(why, "", "a parse error is not one short printable line");
        return 0;
    }
    // From here the plain parser is tested without the reader: what it accepted is written out,
    // parsed again and compared as a value, so spacing in the input doesn't matter.
    auto again = DataReader::parse(doc->dump(), why);
    FUZZ_CHECK(again && *again == *doc, "a value does not read back as written");
    return 0;
}

int saveFile(const uint8_t* data, size_t size) {
    quiet();
    const std::string text = bytes(data, size);
    std::string why;
    bool repaired = false;
    auto list = LoadSave::decode(text, why, repaired);
    if (!list) {
        checkLine(why, "", "the reason a save file is refused is not one line");
        return 0;
    }
    // What the loader keeps, written back, reads the same and needs no repair.
    bool again = false;
    auto back = LoadSave::decode(list->dump(), why, again);
    // The first decode may repair the text, but its result must be settled: a second pass that
    // still repairs something or gives another value fails.
    FUZZ_CHECK(back && !again && *back == *list, "a decoded save file does not read back unchanged");

    // Each slot continued and saved again keeps every value it held.
    for (size_t i = 0; i < list->size() && i < static_cast<size_t>(LoadSave::kGameSlots); ++i) {
        const json& rec = (*list)[i];
        if (!rec.is_object()) continue;
        // The record goes in here and comes out of getDataToSave(), which takes no argument, so
        // the values travel through the game's own state and the two calls must stay in this
        // order.
        LoadSave::loadDataCookie(rec);
        const json saved = LoadSave::getDataToSave();
        // checkedRecord() hands back the record as it would be accepted, so equality means there
        // was nothing to mend.
        FUZZ_CHECK(LoadSave::checkedRecord(saved, "saved") == saved, "a saved record needs a repair");
        for (const auto& [key, value] : saved.items()) {
            // A save may write keys the slot never had, and those have no old value to compare
            // with.
            if (!rec.contains(key)) continue;
            if (key == "adsLevel" && !rec.contains("adsTimer")) continue;  // read only together
            FUZZ_CHECK(rec[key] == value, "a slot value changed between load and save");
        }
    }
    return 0;
}

int localFiles(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    quiet();
    // The lowest bit of the first byte picks the store: 3 gives the leaderboards, 2 the
    // achievements. The rest of the input becomes the file's content.
    const bool boards = data[0] & 1;
    const std::string text = bytes(data + 1, size - 1);
    const std::string dir = scratchDir();
    // Must come before the stores are made, as they are given only a bare file name.
    plat::storage::setDocumentsDir(dir);
    const std::string name = boards ? "leaderboards.json" : "achievements.json";
    const std::string path = dir + "/" + name;
    std::string err;
    FUZZ_CHECK(plat::storage::writeFileAtomic(path, text, err), "cannot write the scratch file");

    if (boards) {
        GameServices::LocalLeaderboards lb(name);
        lb.submitScore("fuzz board", 1e300);
    } else {
        GameServices::LocalAchievements a(name);
        a.unlock("fuzz.new.id");
    }
    const std::string now = readBack(path);
    if (now == text) return 0;  // nothing written
    const auto unreadable = copiesOf(dir, name, "unreadable");
    const auto repairedCopies = copiesOf(dir, name, "repaired");
    if (!unreadable.empty()) {
        // The copy is compared byte for byte with the input, as its content couldn't be used and
        // nothing else shows what it was.
        FUZZ_CHECK(readBack(unreadable.front()) == text, "the unreadable file was not kept whole");
        return 0;
    }
    if (!repairedCopies.empty()) {
        FUZZ_CHECK(readBack(repairedCopies.front()) == text, "the copy kept is not the file as it was");
        return 0;
    }
    // No copy: then the new file must hold everything the old one did.
    std::string why;
    auto before = DataReader::parse(text, why);
    auto after = DataReader::parse(now, why);
    FUZZ_CHECK(before && after && before->is_object() && after->is_object(), "a file was replaced without a copy");
    for (const auto& [key, value] : before->items()) {
        FUZZ_CHECK(after->contains(key), "a key was dropped without a copy");
        if (boards) {
            FUZZ_CHECK(key == "boards" && value.is_object(), "an odd key was dropped without a copy");
            for (const auto& [board, rows] : value.items()) {
                // Indexing a JSON object that can be changed adds a null for an absent board.
                // Looping over null does nothing, so a dropped board shows up as its first row not
                // being found.
                const json& kept = (*after)["boards"][board];
                for (const auto& row : rows) {
                    // A row without a name is expected back with its id as the name: id "a" with
                    // score 5 must be kept as id "a", score 5, name "a".
                    bool found = false;
                    for (const auto& k : kept)
                        found = found || (k["id"] == row["id"] && k["score"] == row["score"] &&
                                          k["name"] == row.value("name", row["id"]));
                    FUZZ_CHECK(found, "a leaderboard entry was dropped without a copy");
                }
            }
        } else if (key == "unlocked") {
            for (const auto& id : value)
                FUZZ_CHECK(std::find((*after)["unlocked"].begin(), (*after)["unlocked"].end(), id) !=
                               (*after)["unlocked"].end(),
                           "an achievement was dropped without a copy");
        } else {
            // Only "unlocked" and "progress" may be rewritten without a copy, so any other key
            // that gets this far fails.
            FUZZ_CHECK(key == "progress", "an odd key was dropped without a copy");
            for (const auto& [id, p] : value.items())
                FUZZ_CHECK((*after)["progress"].value(id, json(-1)) == p, "progress was dropped without a copy");
        }
    }
    return 0;
}

int descriptor(const uint8_t* data, size_t size) {
    quiet();
    const std::string text = bytes(data, size);
    SheetCatalogue::Layout layout;
    std::string err;
    const bool ok = SheetCatalogue::parseDescriptor("d.json", text, layout, err);
    FUZZ_CHECK(ok == err.empty(), "a descriptor's verdict and its error disagree");
    if (!ok) checkLine(err, "d.json: ", "a descriptor error is not one short printable line");
    if (ok) {
        // The verdicts are dropped: any layout the parser took must get through both kinds of
        // check without a crash.
        SheetCatalogue::checkLayout(layout, false, err);
        SheetCatalogue::checkLayout(layout, true, err);
    }
    std::string err2;
    auto sheet = UnitsLoader::parseDescriptor("d.json", text, err2);
    if (!sheet) {
        checkLine(err2, "d.json: ", "a sheet loader error is not one short printable line");
        return 0;
    }
    // The demand runs one way. The loader may refuse what the catalogue takes, but not the
    // reverse.
    FUZZ_CHECK(ok, "the sheet loader took a descriptor the catalogue refuses");
    // The edges are inclusive: in an atlas 256 wide, a frame at x 200 may be 56 wide, ending
    // exactly at 256, but not 57.
    for (const auto& f : sheet->frames)
        FUZZ_CHECK(f.width >= 1 && f.height >= 1 && f.x + f.width <= sheet->sheetContentWidth &&
                       f.y + f.height <= sheet->sheetContentHeight,
                   "the sheet loader took a frame outside its atlas");
    return 0;
}

int inputScript(const uint8_t* data, size_t size) {
    const std::string text = bytes(data, size);
    std::string err;
    auto script = plat::parseInputScript(text, err);
    if (!script) {
        checkLine(err, "input line ", "a script error is not one short printable line");
        return 0;
    }
    long long last = 0;
    for (const auto& l : *script) {
        // Equal frames are fine, so several events may share one frame.
        FUZZ_CHECK(l.frame >= last, "script lines out of frame order");
        last = l.frame;
        static const std::set<std::string> events = {"tap", "down", "move", "up", "key", "shot"};
        FUZZ_CHECK(events.count(l.event), "an unknown event got through");
        FUZZ_CHECK(std::isfinite(l.x) && std::isfinite(l.y) && std::fabs(l.x) <= 2 * plat::kScreenW &&
                       std::fabs(l.y) <= 2 * plat::kScreenH,
                   "a coordinate beyond the clamp got through");
        // Looser than checkLine(): bytes from 0x7f up are let through in an argument.
        for (char c : l.arg) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20, "a control byte got through");
    }
    return 0;
}

// ---- the content files ----------------------------------------------------------

static bool finite(double v) { return std::isfinite(v); }

int levelFile(const uint8_t* data, size_t size) {
    quiet();
    const std::string text = bytes(data, size);
    LevelFile f;
    std::string err;
    const bool ok = LevelData::parse(text, "fuzz.json", f, err);
    FUZZ_CHECK(ok == err.empty(), "a level's verdict and its error disagree");
    if (!ok) {
        checkLine(err, "fuzz.json: ", "a level error is not one short printable line");
        return 0;
    }
    FUZZ_CHECK(f.MPoints.size() <= LevelData::kMaxTowerPoints && f.TreeArray.size() <= LevelData::kMaxScenery &&
                   f.AnimationsArray.size() <= LevelData::kMaxAnimations && f.roads.size() <= LevelData::kMaxRoads &&
                   f.waves.size() <= LevelData::kMaxWaves,
               "a level past a cap was taken");
    for (const UnitPath& r : f.roads) {
        FUZZ_CHECK(static_cast<int>(r.size()) >= LevelData::kMinRoadPoints &&
                       static_cast<int>(r.size()) <= LevelData::kMaxRoadPoints,
                   "a road outside its point counts was taken");
        for (const UnitPoint& p : r) FUZZ_CHECK(finite(p.x) && finite(p.y), "a road point is not a number");
    }
    for (const Wave& w : f.waves)
        for (const WaveLine& l : w)
            for (const WaveEntry& e : l)
                FUZZ_CHECK(e.type >= 0 && e.type <= ManDataStore::LAST_TYPE && e.count >= 0 &&
                               e.count <= kMaxWaveCount,
                           "a wave entry out of range was taken");
    f.source = "fuzz.json";
    // A level that parses may still draw complaints here. Only their form is checked, not their
    // number.
    for (const std::string& line : LevelCheck::check(f, "fuzz.json"))
        checkLine(line, "fuzz.json: ", "a level check is not one short printable line");
    LevelCheck::refusal(f);
    return 0;
}

int unitRecord(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    quiet();
    // The remainder runs from 0 to LAST_TYPE - 1, so the type is at least 1 and at most LAST_TYPE.
    const int type = 1 + data[0] % ManDataStore::LAST_TYPE;
    const std::string text = bytes(data + 1, size - 1);
    ManData r;
    std::vector<std::string> problems;
    const bool ok = ManDataStore::parseRecord(text, "fuzz.json", type, r, problems);
    FUZZ_CHECK(ok == problems.empty(), "a record's verdict and its problems disagree");
    for (const auto& p : problems) checkLine(p, "fuzz.json: ", "a record error is not one short printable line");
    if (!ok) return 0;
    // The list is empty at this point, since the verdict was good and agreed with it, so the loop
    // below sees only what checkRecord() adds.
    ManDataStore::checkRecord(r, "fuzz.json", problems);
    for (const auto& p : problems) checkLine(p, "fuzz.json: ", "a record check is not one short printable line");
    FUZZ_CHECK(!r.animArray.empty() && r.attackTimeArray.size() >= 3 && r.attackDistanceArray.size() == 4 &&
                   r.demageArray.size() == 4 && r.randomDemageArray.size() == 4,
               "a record was taken without the lists the battle indexes");
    for (const auto* list : {&r.attackTimeArray, &r.attackDistanceArray, &r.demageArray, &r.randomDemageArray})
        for (double v : *list) FUZZ_CHECK(finite(v) && v >= 0, "a record number is out of range");
    // Hit points must be above zero, while cost and speed need only be finite.
    FUZZ_CHECK(finite(r.cost) && finite(r.maxHp) && r.maxHp > 0 && finite(r.speed), "a record number is out of range");
    // What a tap on a hire icon shows, read from the record just taken.
    ManDataStore::mutableRecord(type) = r;
    // These calls are given the type and not the record, which is why the record was first put
    // into the shared store.
    for (int kind = 1; kind <= 3; ++kind) {
        ManDataHelp::getManTextDemage(type, kind);
        ManDataHelp::getManTextSpeed(type, kind);
    }
    ManDataHelp::getManTextRange(type);
    ManDataHelp::getManTextArmor(type);
    GameUnit::getManCost(type);
    // Undoes the change to the shared store, or later inputs would run against this record.
    ManDataStore::reset();
    return 0;
}

int survivalRecords(const uint8_t* data, size_t size) {
    quiet();
    const std::string text = bytes(data, size);
    std::string err;
    const bool ok = GameData::loadSurvival(text, err);
    FUZZ_CHECK(ok == err.empty(), "the survival verdict and its error disagree");
    if (!ok) {
        // Several errors may arrive joined by newlines, and each is checked by itself. For
        // "ab\ncd", of size 5, the first line ends at 2 and the next starts at 3. The search then
        // finds nothing and is clamped to 5, and 6 ends the loop.
        for (size_t from = 0; from <= err.size();) {
            const size_t nl = std::min(err.find('\n', from), err.size());
            checkLine(err.substr(from, nl - from), "data/survival: ", "a survival error is not one short printable line");
            from = nl + 1;
        }
        return 0;
    }
    // A copy, so adding the default record to the checks doesn't add it to the game's own list.
    std::vector<SurvivalSettings> all = GameData::survivalLevelsDataArray();
    all.push_back(GameData::survivalDefault());
    for (const SurvivalSettings& s : all) {
        FUZZ_CHECK(s.melleEnemys.size() >= 2 && s.bosesArray.size() >= 20, "a record was taken without its pools");
        for (double v : {s.SurvivalLevelStartMoney, s.SurvivalLevelGoldForUnit, s.SurvivalManHpUp, s.SurvivalStartHps,
                         s.SurvivalNextHpsCoeficient, s.SurvivalLastLevelPick})
            FUZZ_CHECK(finite(v) && v >= 0, "a survival number is out of range");
        // The budgets of all 200 waves stay whole numbers an int can hold.
        for (int w = 1; w <= 200; ++w) {
            // The bound of 1e9 stays under the 2147483647 a 32-bit int can hold.
            const double b = FindBestUnits::getSurvivalWaveHps(s, w);
            FUZZ_CHECK(finite(b) && b >= 0 && b < 1e9, "a wave budget is out of range");
        }
    }
    return 0;
}

// Lets a caller find a target by name, where fuzz/main.cpp is bound to one when it is built. A new
// target needs a row here to be found this way.
const std::vector<Target>& targets() {
    static const std::vector<Target> t = {{"savefile", saveFile},
                                          {"localfiles", localFiles},
                                          {"datareader", dataReader},
                                          {"descriptor", descriptor},
                                          {"inputscript", inputScript},
                                          {"level", levelFile},
                                          {"unitrecord", unitRecord},
                                          {"survival", survivalRecords}};
    return t;
}

}  // namespace fuzz
