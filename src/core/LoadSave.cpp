/*
 * Keeps the save slots as one JSON list in memory and writes the whole list back on each change.
 * On the way in, loadData reads the file, decode parses it and passes the game slots through
 * checkedRecord, and loadDataCookie moves a record into the live state. On the way out, save
 * gathers the live state with getDataToSave, setSlotData places it in the list and saveDate writes
 * the file. The table in fields() drives checking, saving and loading alike. State carries the
 * list with the flags that decide whether a write may go ahead, and the file has to be read before
 * the first write so that slots on disk are not lost.
 */
#include "core/LoadSave.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "core/DataReader.h"
#include "core/GameData.h"
#include "core/MedalManager.h"
#include "core/Utils.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace LoadSave {

namespace {

using nlohmann::json;

// What is known of the save file, shared by the functions below. loadData starts everything here
// afresh except currentSlot.
struct State {
    // Stays empty after a missing or unusable file, until setSlotData makes an empty list.
    std::optional<json> list;  // the slot list, once read or made
    // Marks the attempt, not its success, so ensureRead doesn't go back to a file that has already
    // failed.
    bool readTried = false;
    // An unreadable file that could not be moved aside: we refuse to write
    // over it, so the player's old progress is never lost to a new save.
    bool writeBlocked = false;
    // The file's text as it is on disk (as read, or as last written).
    std::string diskText;
    // A copy of the file to keep before the next write: set when slots read
    // from it were repaired, or when a write would drop keys we don't know.
    std::optional<std::string> keepBeforeWrite;
    // The slot save() writes to, counted from 1. It survives a reload of the file.
    int currentSlot = 1;
};

// Built on first use, so it is ready even for a call made while other statics are being set up.
State& st() {
    static State s;
    return s;
}

void logLine(const std::string& s) { plat::log("LoadSave: " + s); }

std::string shortDump(const json& v) { return DataReader::describe(v); }

// ---- field checks ------------------------------------------------------

bool whole(const json& v, double lo, double hi) {
    // Judges the value and not how it was written: 3.0 passes as 3, while 3.5 fails. Both bounds
    // are included. NaN and infinity are turned away before the range is looked at.
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi;
}

// The bound play itself holds every saved count to, so that what the game
// writes is always read back.
constexpr double kBig = SavedCount::kMaxSavedCount;
// Times in seconds since 1970, with room to spare.
constexpr double kLatestTime = 1e11;

bool numberIn(const json& v, double lo, double hi) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}

using ElemCheck = std::function<bool(const json&)>;

// The bounds are captured by value because the check lives on in the field table long after this
// call returns.
ElemCheck wholeIn(double lo, double hi) {
    return [lo, hi](const json& v) { return whole(v, lo, hi); };
}

ElemCheck numberFromZero() {
    return [](const json& v) { return numberIn(v, 0, kBig); };
}

// "" when v is a list of n elements (any length when n is 0) that all pass.
std::string checkList(const json& v, size_t n, const ElemCheck& ok, const std::string& what) {
    std::string expect = "expected a list of " + (n ? std::to_string(n) + " " : std::string()) + what;
    if (!v.is_array()) return expect + ", got " + shortDump(v);
    if (n && v.size() != n) return expect + ", got " + std::to_string(v.size()) + " entries";
    // The first bad element ends the check. Messages count entries from 1, so a bad v[0] is
    // reported as entry 1.
    for (size_t i = 0; i < v.size(); ++i) {
        if (!ok(v[i])) return expect + "; entry " + std::to_string(i + 1) + " is " + shortDump(v[i]);
    }
    return "";
}

// The number of rows must match exactly, and each row then goes through checkList, whose message
// is added behind the row's number.
std::string checkRows(const json& v, size_t rows, size_t cols, const ElemCheck& ok, const std::string& what) {
    std::string expect = "expected " + std::to_string(rows) + " rows of " + std::to_string(cols) + " " + what;
    if (!v.is_array()) return expect + ", got " + shortDump(v);
    if (v.size() != rows) return expect + ", got " + std::to_string(v.size()) + " rows";
    for (size_t r = 0; r < rows; ++r) {
        std::string e = checkList(v[r], cols, ok, what);
        if (!e.empty()) return expect + "; row " + std::to_string(r + 1) + ": " + e;
    }
    return "";
}

std::string checkWhole(const json& v, double lo, double hi) {
    if (whole(v, lo, hi)) return "";
    // An upper bound at or above INT_MAX tells a reader nothing and is left out: 1 and 3 give
    // "1..3", while 0 with such a bound gives "from 0".
    std::string range = hi >= INT_MAX ? "from " + std::to_string(static_cast<long long>(lo))
                                      : std::to_string(static_cast<long long>(lo)) + ".." +
                                            std::to_string(static_cast<long long>(hi));
    return "expected a whole number " + range + ", got " + shortDump(v);
}

std::string checkTime(const json& v) {
    if (numberIn(v, 0, kLatestTime)) return "";
    return "expected a time from 0, got " + shortDump(v);
}

// Marks are unit types, help ids and survival marks: a few hundred at most,
// each once. A longer list is damage, not progress.
constexpr size_t kMaxHelpMarks = 1000;
// The message in checkHelpMarks spells this limit out as text, so the two must be changed
// together.
constexpr double kHighestMark = 100000;
std::string checkHelpMarks(const json& v) {
    // The elements are checked first, so get<int> below only meets whole numbers that fit. The
    // list 4, 7, 4 passes this step and fails at its third entry, where insert finds 4 already
    // there.
    std::string e = checkList(v, 0, wholeIn(0, kHighestMark), "marks (whole numbers 0..100000)");
    if (!e.empty()) return e;
    if (v.size() > kMaxHelpMarks) return "expected at most " + std::to_string(kMaxHelpMarks) + " marks, got " + std::to_string(v.size());
    std::set<int> seen;
    for (const auto& m : v)
        if (!seen.insert(m.get<int>()).second) return "mark " + std::to_string(m.get<int>()) + " is listed twice";
    return "";
}

// One saved key and all that is done with it. check has to pass before apply is called, since
// apply converts without testing and the JSON library throws on a wrong type.
struct Field {
    const char* key;
    bool optional;
    std::function<std::string(const json&)> check;  // "" when good
    // Takes the record as a parameter so that newGameValue can ask a fresh one with the same
    // function that saves the live one.
    std::function<json(const GameData&)> current;    // the value a record saves
    std::function<void(const json&)> apply;          // a checked value into the live state
};

GameData& gd() { return GameData::get(); }

// Built once, on the first call. A key added here is checked, saved and loaded without further
// code. If it is not optional, records saved before it existed get its new-game value on load,
// which counts as a repair and makes the next write keep a copy of the old file.
const std::vector<Field>& fields() {
    static const std::vector<Field> f = [] {
        std::vector<Field> v;
        // The medal lists live in MedalManager and not in GameData, so these two fields ignore the
        // record they are handed.
        v.push_back({"medalsArray", false,
                     [](const json& x) { return checkList(x, MedalManager::kMedalSlots, wholeIn(0, 1), "flags 0 or 1"); },
                     [](const GameData&) { return json(MedalManager::medalsArray); },
                     [](const json& x) { MedalManager::medalsArray = x.get<std::vector<int>>(); }});
        v.push_back({"countArray", false,
                     [](const json& x) { return checkList(x, MedalManager::kMedalSlots, wholeIn(0, kBig), "counts from 0"); },
                     [](const GameData&) { return json(MedalManager::countArray); },
                     [](const json& x) { MedalManager::countArray = x.get<std::vector<int>>(); }});
        v.push_back({"LevelsArray", false,
                     [](const json& x) {
                         // Two ranges are needed because the locked mark lies apart from the
                         // results: 3 and 6 pass, 4 and 5 don't.
                         return checkList(
                             x, GameData::kLevels,
                             [](const json& e) { return whole(e, 0, 3) || whole(e, GameData::LEVEL_LOCKED, GameData::LEVEL_LOCKED); },
                             "level results 0, 1, 2, 3 or 6");
                     },
                     [](const GameData& g) { return json(g.LevelsArray); },
                     [](const json& x) { gd().LevelsArray = x.get<std::vector<int>>(); }});
        v.push_back({"skillPoints", false, [](const json& x) { return checkWhole(x, 0, kBig); },
                     [](const GameData& g) { return json(g.skillPoints); }, [](const json& x) { gd().skillPoints = x.get<int>(); }});
        v.push_back({"SkillsArray", false,
                     [](const json& x) {
                         return checkRows(x, GameData::kSkillBranches, GameData::kSkillTiers, wholeIn(-1, 3),
                                          "skill levels -1..3");
                     },
                     [](const GameData& g) { return json(g.SkillsArray); },
                     [](const json& x) { gd().SkillsArray = x.get<std::vector<std::vector<int>>>(); }});
        v.push_back({"SkillsBooleanArray", false,
                     [](const json& x) { return checkList(x, GameData::kSkills, wholeIn(0, 3), "skill levels 0..3"); },
                     [](const GameData& g) { return json(g.SkillsBooleanArray); },
                     [](const json& x) { gd().SkillsBooleanArray = x.get<std::vector<int>>(); }});
        v.push_back({"HelpShowerArray", false,
                     checkHelpMarks,
                     [](const GameData& g) { return json(g.HelpShowerArray); },
                     [](const json& x) { gd().HelpShowerArray = x.get<std::vector<int>>(); }});
        v.push_back({"gameMode", false, [](const json& x) { return checkWhole(x, 1, 3); },
                     [](const GameData& g) { return json(g.gameMode); }, [](const json& x) { gd().gameMode = x.get<int>(); }});
        v.push_back({"goldPoints", false, [](const json& x) { return checkWhole(x, 0, kBig); },
                     [](const GameData& g) { return json(g.goldPoints); }, [](const json& x) { gd().goldPoints = x.get<int>(); }});
        v.push_back({"heroXPArray", false,
                     [](const json& x) { return checkList(x, GameData::kHeroes, numberFromZero(), "numbers from 0"); },
                     [](const GameData& g) { return json(g.heroXPArray); },
                     [](const json& x) { gd().heroXPArray = x.get<std::vector<double>>(); }});
        v.push_back({"heroLevelsArray", false,
                     [](const json& x) { return checkList(x, GameData::kHeroes, wholeIn(0, 20), "hero levels 0..20"); },
                     [](const GameData& g) { return json(g.heroLevelsArray); },
                     [](const json& x) { gd().heroLevelsArray = x.get<std::vector<int>>(); }});
        v.push_back({"shopArray", false,
                     [](const json& x) { return checkList(x, GameData::kShopItems, wholeIn(0, kBig), "counts from 0"); },
                     [](const GameData& g) { return json(g.shopArray); },
                     [](const json& x) { gd().shopArray = x.get<std::vector<int>>(); }});
        v.push_back({"apiAchivArray", false,
                     [](const json& x) {
                         return checkList(x, GameData::kApiAchiv, [](const json& e) { return numberIn(e, -kBig, kBig); },
                                          "numbers");
                     },
                     [](const GameData& g) { return json(g.apiAchivArray); },
                     [](const json& x) { gd().apiAchivArray = x.get<std::vector<double>>(); }});
        v.push_back({"CurrentHero", false, [](const json& x) { return checkWhole(x, 1, GameData::kPlayableHeroes); },
                     [](const GameData& g) { return json(g.CurrentHero); }, [](const json& x) { gd().CurrentHero = x.get<int>(); }});
        v.push_back({"heroBuyArray", false,
                     [](const json& x) {
                         // Length 0 means no fixed length, so an empty list of heroes is valid.
                         std::string e = checkList(x, 0, wholeIn(1, GameData::kPlayableHeroes), "heroes 1..8");
                         if (!e.empty()) return e;
                         std::set<int> seen;
                         for (const auto& h : x) {
                             if (!seen.insert(h.get<int>()).second) return "hero " + std::to_string(h.get<int>()) + " is listed twice";
                         }
                         // Spelled as a string because the lambda's return type is deduced, and a
                         // bare "" would not match the other returns.
                         return std::string();
                     },
                     [](const GameData& g) { return json(g.heroBuyArray); },
                     [](const json& x) { gd().heroBuyArray = x.get<std::vector<int>>(); }});
        v.push_back({"LevelsModeArray", false,
                     [](const json& x) { return checkList(x, GameData::kLevelModes, wholeIn(0, 3), "modes 0..3"); },
                     [](const GameData& g) { return json(g.LevelsModeArray); },
                     [](const json& x) { gd().LevelsModeArray = x.get<std::vector<int>>(); }});
        v.push_back({"HerosMagicsArray", false,
                     [](const json& x) {
                         return checkRows(x, GameData::kHeroes, GameData::kMagicSlots, wholeIn(-1, 4), "magic levels -1..4");
                     },
                     [](const GameData& g) { return json(g.HerosMagicsArray); },
                     [](const json& x) { gd().HerosMagicsArray = x.get<std::vector<std::vector<int>>>(); }});
        // Optional: a record without this key is accepted as it stands and doesn't count as
        // repaired.
        v.push_back({"bestScoreArray", true,
                     [](const json& x) {
                         return checkList(x, GameData::kSurvivalSlots, numberFromZero(), "scores from 0");
                     },
                     [](const GameData& g) { return json(g.bestScoreArray); },
                     [](const json& x) { gd().bestScoreArray = x.get<std::vector<double>>(); }});
        v.push_back({"bestWaveArray", true,
                     [](const json& x) { return checkList(x, GameData::kSurvivalSlots, wholeIn(0, kBig), "waves from 0"); },
                     [](const GameData& g) { return json(g.bestWaveArray); },
                     [](const json& x) { gd().bestWaveArray = x.get<std::vector<int>>(); }});
        // Two meanings share this number, told apart by sign: -3 is a pending gift and passes,
        // while -3.5 and -10 are refused.
        v.push_back({"bonusTimer", true,
                     [](const json& x) {
                         // A time in seconds, or minus the shop item of a gift not yet taken.
                         if (numberIn(x, 0, kLatestTime) || whole(x, -9, -1)) return std::string();
                         return "expected a time from 0 or a pending gift -9..-1, got " + shortDump(x);
                     },
                     [](const GameData& g) { return json(g.bonusTimer); }, [](const json& x) { gd().bonusTimer = x.get<double>(); }});
        v.push_back({"adsTimer", true, checkTime, [](const GameData& g) { return json(g.adsTimer); },
                     [](const json& x) { gd().adsTimer = x.get<double>(); }});
        // Read together with adsTimer (see checkedRecord).
        v.push_back({"adsLevel", true, [](const json& x) { return checkWhole(x, 0, GameData::kLevels); },
                     [](const GameData& g) { return json(g.adsLevel); }, [](const json& x) { gd().adsLevel = x.get<int>(); }});
        return v;
    }();
    return f;
}

// The new-game value of a field, as the field would save it. New-game
// values come from a fresh record, so the two never drift apart.
json newGameValue(const Field& f) {
    // Made once and never changed, so it keeps the new-game values however far the live record has
    // moved on.
    static const GameData fresh;
    std::string key = f.key;
    // A fresh GameData has no medals, and current would answer with the player's live ones, so the
    // zero lists are made here.
    if (key == "medalsArray" || key == "countArray") return json(std::vector<int>(MedalManager::kMedalSlots, 0));
    return f.current(fresh);
}

std::optional<std::string> documentFile() {
    auto p = plat::storage::documentPath(kSaveFile);
    if (!p) logLine(std::string("no usable path for ") + kSaveFile);
    return p;
}

// Keeps the whole file when it cannot be used: the player may want it back.
void setAsideUnreadable(const std::string& path, const std::string& why) {
    // Once the file is moved, its path is free and the next save starts a new file there.
    auto moved = plat::storage::moveAside(path, "unreadable");
    if (moved) {
        logLine(path + ": " + why + "; kept as " + *moved + "; starting with no slots");
    } else {
        // From here on saveDate refuses to write, until loadData runs again or the state is reset.
        st().writeBlocked = true;
        logLine(path + ": " + why + "; could not be moved aside, so starting with no slots and not saving over it");
    }
}

// The form of the file: an array of at most four slots, each null or an object.
std::string checkListForm(const json& doc) {
    if (!doc.is_array()) return "holds no slot list";
    // kConsentSlot is the highest slot there is, so it doubles as the largest list size. Shorter
    // lists are fine, because trailing empty slots are not written.
    if (doc.size() > static_cast<size_t>(kConsentSlot))
        return "holds " + std::to_string(doc.size()) + " slots (at most 4)";
    for (size_t i = 0; i < doc.size(); ++i) {
        if (!doc[i].is_null() && !doc[i].is_object()) return "slot " + std::to_string(i + 1) + " holds no record";
    }
    return "";
}

// Only the tail may go, because a slot's number is its position: record, null, null becomes one
// entry, but null, record keeps its leading null.
void trimTrailingEmpty(json& list) {
    while (!list.empty() && list.back().is_null()) list.erase(list.size() - 1);
}

void ensureRead() {
    if (!st().readTried) loadData();
}

// Slots count from 1. hi is kGameSlots where only a game may be stored and kConsentSlot where the
// consent record is meant too.
bool validSlot(int slot, int hi, const char* what) {
    if (slot >= 1 && slot <= hi) return true;
    logLine(std::string(what) + ": slot " + std::to_string(slot) + " refused (1.." + std::to_string(hi) + ")");
    return false;
}

// Maps one of three location names to a folder, and makes the folder for caches and temporary
// files. An error while making it is not reported here; it shows when the file itself is written.
std::optional<std::string> tableDir(const std::string& dir, const char* what) {
    namespace fs = std::filesystem;
    if (dir == "documents") return plat::storage::documentsDir();
    std::error_code ec;
    if (dir == "caches") {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        // The variable counts only when it holds an absolute path, as the XDG convention asks.
        // Otherwise the base is .cache under HOME, or under the working directory when HOME is
        // unset.
        fs::path base = (xdg && xdg[0] == '/') ? fs::path(xdg) : fs::path(home ? home : ".") / ".cache";
        fs::path p = base / "thornvale";
        fs::create_directories(p, ec);
        return p.string();
    }
    if (dir == "temporary") {
        fs::path p = fs::temp_directory_path(ec) / "thornvale";
        fs::create_directories(p, ec);
        return p.string();
    }
    logLine(std::string("Attempted to ") + what + " an invalid location");
    return std::nullopt;
}

// Without separators or dot names, the file stays directly inside the chosen folder. A NUL is
// refused because system calls would end the name there, so a different file would be opened.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::optional<json> loadData() {
    State& s = st();
    // Set ahead of the early returns, so a missing or broken file counts as read too.
    s.readTried = true;
    s.list.reset();
    // What was noted about an earlier read must not block or copy anything for this one.
    s.writeBlocked = false;
    s.keepBeforeWrite.reset();
    s.diskText.clear();
    auto path = documentFile();
    if (!path) return std::nullopt;
    // A save killed mid-write leaves its temporary file; the old file is whole.
    plat::storage::removeStaleTemporaries(*path);

    plat::storage::ReadResult r = plat::storage::readFile(*path);
    // No file is the normal state before the first save: nothing is set aside and writing stays
    // allowed.
    if (r.status == plat::storage::ReadStatus::Missing) return std::nullopt;
    if (r.status == plat::storage::ReadStatus::Error) {
        setAsideUnreadable(*path, "cannot be read (" + r.error + ")");
        return std::nullopt;
    }
    std::string why;
    bool repaired = false;
    auto doc = decode(r.data, why, repaired);
    if (!doc) {
        setAsideUnreadable(*path, why);
        return std::nullopt;
    }
    // The next write replaces repaired fields for good: keep the file as
    // it was until then, so the player can still get the old values back.
    s.diskText = r.data;
    // Holds the text as read, before decode changed anything, since the list below already carries
    // the replaced values.
    if (repaired) s.keepBeforeWrite = r.data;
    s.list = std::move(*doc);
    return s.list;
}

// Works on the text alone and leaves State untouched. Failure is an empty result with the reason
// in why; repaired tells the caller that the result differs from what the text said.
std::optional<json> decode(const std::string& text, std::string& why, bool& repaired) {
    repaired = false;
    // A number too large to hold reads as null, so its field is repaired
    // like any bad field instead of the whole file being set aside.
    bool nulled = false;
    auto parsed = DataReader::parse(text, why, true, &nulled);
    if (!parsed) return std::nullopt;
    json doc = std::move(*parsed);
    // An empty why means the form is good, so after a success why is empty as well.
    if (why = checkListForm(doc); !why.empty()) return std::nullopt;
    // Starts from nulled because the comparison below can't see those numbers: they are null in
    // doc already, and one under an unknown key stays null in checked too.
    repaired = nulled;
    // Only the game slots follow the field table. The consent slot has keys of its own and would
    // be filled with game fields here. Empty slots stay null.
    for (size_t i = 0; i < doc.size() && i < static_cast<size_t>(kGameSlots); ++i) {
        if (!doc[i].is_object()) continue;
        json checked = checkedRecord(doc[i], "slot " + std::to_string(i + 1));
        // Catches filled-in keys as well as replaced values, because the whole records are
        // compared.
        repaired = repaired || checked != doc[i];
        doc[i] = std::move(checked);
    }
    return doc;
}

// Writes the list as it stands in memory. Each step that can refuse comes before the write, so a
// refusal leaves the file on disk as it was.
bool saveDate() {
    ensureRead();
    State& s = st();
    if (s.writeBlocked) {
        logLine("not saving: the unreadable save file could not be moved aside");
        return false;
    }
    auto path = documentFile();
    if (!path) return false;
    // The copy must exist before the file is replaced. If it can't be made, the save fails and
    // keepBeforeWrite stays set, so the next save tries again.
    if (s.keepBeforeWrite) {
        auto kept = plat::storage::writeAside(*path, "repaired", *s.keepBeforeWrite);
        if (!kept) {
            logLine("not saving: could not keep a copy of " + *path + " before dropping what it held");
            return false;
        }
        logLine("kept the save file as it was before this write as " + *kept);
        // Cleared as soon as the copy exists, so later saves don't make the same copy again, even
        // if the write below fails.
        s.keepBeforeWrite.reset();
    }
    // Trims a copy, because a list fresh from the file may still end in empty slots.
    json out = s.list ? *s.list : json::array();
    trimTrailingEmpty(out);
    std::string err;
    std::string text = out.dump();
    if (!plat::storage::writeFileAtomic(*path, text, err)) {
        logLine("could not write " + *path + ": " + err);
        return false;
    }
    // Follows the disk only after a successful write. After a failed one the list in memory is
    // ahead of the file, and the next save writes it whole.
    s.diskText = std::move(text);
    return true;
}

// Looks only at the list in memory and doesn't read the file, so before the first load each slot
// answers as empty. A refused number, a slot past the end and a null slot give the same empty
// answer.
std::optional<Record> getSlotData(int slot) {
    if (!validSlot(slot, kConsentSlot, "getSlotData")) return std::nullopt;
    const auto& list = st().list;
    if (!list || slot > static_cast<int>(list->size())) return std::nullopt;
    const json& rec = (*list)[slot - 1];
    if (rec.is_null()) return std::nullopt;
    return rec;
}

std::optional<Record> getSlotData(const std::string& slot) {
    // At most two digits, so stoi can neither throw nor overflow. "03" is slot 3, while "12" gets
    // through here and is refused by the range check.
    bool digits = !slot.empty() && slot.size() <= 2;
    for (char c : slot) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        logLine("getSlotData: \"" + plat::printable(slot, 20) + "\" is not a slot number");
        return std::nullopt;
    }
    return getSlotData(std::stoi(slot));
}

// Puts a record in its slot, or empties the slot when there is none, and writes the file at once.
// The list keeps the change even when the write fails and the answer is false.
bool setSlotData(const std::optional<Record>& record, int slot) {
    if (!validSlot(slot, kConsentSlot, "setSlotData")) return false;
    if (record && !record->is_object()) {
        logLine("setSlotData: slot " + std::to_string(slot) + ": refused a record that is not an object");
        return false;
    }
    // Without this, a first save to slot 2 would write a list holding that slot alone, and the
    // other games on disk would be gone.
    ensureRead();
    State& s = st();
    if (!s.list) s.list = json::array();
    json& list = *s.list;
    // Skipped when a slot is being emptied, since dropping the record is then the point, and when
    // a copy is already waiting to be kept.
    if (record && slot <= static_cast<int>(list.size()) && list[slot - 1].is_object() && !s.keepBeforeWrite) {
        // Keys we don't know (a later version's, or the player's own) would
        // be gone with this record: keep the file as it is first.
        for (const auto& [key, value] : list[slot - 1].items()) {
            if (record->contains(key)) continue;
            logLine("slot " + std::to_string(slot) + ": the new record drops the key \"" + plat::printable(key) +
                    "\"; keeping a copy of the file");
            // Takes the text from disk and not the list in memory, which may hold changes that
            // were never written. One lost key is enough, as the copy covers the whole file.
            s.keepBeforeWrite = s.diskText;
            break;
        }
    }
    while (static_cast<int>(list.size()) < slot) list.push_back(nullptr);
    // The list has been padded up to this slot: storing slot 3 in an empty list gives null, null,
    // record.
    list[slot - 1] = record ? *record : json(nullptr);
    trimTrailingEmpty(list);
    return saveDate();
}

bool clearSlot(int slot) { return setSlotData(std::nullopt, slot); }

Record getDataToSave() {
    // Medals not set up yet would save lists that no load accepts.
    if (MedalManager::medalsArray.size() != static_cast<size_t>(MedalManager::kMedalSlots) ||
        MedalManager::countArray.size() != static_cast<size_t>(MedalManager::kMedalSlots)) {
        MedalManager::loadData();
    }
    json rec = json::object();
    // Starts from an empty object, so the record holds exactly the keys of the field table, the
    // optional ones included.
    for (const Field& f : fields()) rec[f.key] = f.current(gd());
    return rec;
}

// Replaces the whole record in the current slot; nothing from the old one is merged in.
bool save() { return setSlotData(getDataToSave(), st().currentSlot); }

// Answers a record that loadDataCookie can apply without further tests. It starts from a copy, so
// unknown keys pass through, and setSlotData can later notice that a save would drop them.
Record checkedRecord(const Record& record, const std::string& where) {
    json out = record.is_object() ? record : json::object();
    if (!record.is_object()) logLine(where + ": not a record; every field takes its new-game value");
    for (const Field& f : fields()) {
        // With adsTimer present and adsLevel missing, adsLevel gets its new-game value; with both
        // missing, neither is added.
        bool optional = f.optional;
        // adsLevel is read together with adsTimer, so it is needed exactly then.
        if (std::string(f.key) == "adsLevel") optional = !out.contains("adsTimer");
        auto it = out.find(f.key);
        if (it == out.end()) {
            // A missing optional key is left out and not filled in, otherwise each older record
            // would count as repaired.
            if (optional) continue;
            logLine(where + ": " + f.key + ": missing; using the new-game value");
            out[f.key] = newGameValue(f);
            continue;
        }
        // A bad value is replaced even in an optional field, because apply would run on it once
        // the key is there.
        std::string err = f.check(*it);
        if (!err.empty()) {
            logLine(where + ": " + f.key + ": " + err + "; using the new-game value");
            *it = newGameValue(f);
        }
    }
    return out;
}

void loadDataCookie(const Record& record) {
    // Checked here even if decode has done so already, since the record comes from the caller and
    // apply relies on good values.
    json rec = checkedRecord(record, "loaded record");
    for (const Field& f : fields()) {
        auto it = rec.find(f.key);
        // A key the record lacks is not applied, so the live value stays as it was.
        if (it != rec.end()) f.apply(*it);
    }
    // The medals and the bag are refreshed last, once all the loaded values are in place.
    MedalManager::loadData();
    gd().rebuildBag();
}

// Resets the live state only. The slots keep their records until something is saved over them.
void resetData() {
    gd().reset();
    MedalManager::resetMedals();
    gd().rebuildBag();
}

int currentSlot() { return st().currentSlot; }

bool setCurrentSlot(int slot) {
    // The limit is kGameSlots, so save() can't be pointed at the consent record.
    if (!validSlot(slot, kGameSlots, "setCurrentSlot")) return false;
    st().currentSlot = slot;
    return true;
}

bool setConsent() {
    // Needed before getSlotData, which doesn't read the file: consent stored under other keys
    // would look absent and be overwritten.
    ensureRead();
    json rec = getSlotData(kConsentSlot).value_or(json::object());
    rec["isPrivateOk"] = true;
    return setSlotData(rec, kConsentSlot);
}

bool hasConsent() {
    auto rec = getSlotData(kConsentSlot);
    if (!rec) return false;
    auto it = rec->find("isPrivateOk");
    // Only a true boolean counts; 1 or "true" is no consent. The type is tested first because
    // get<bool> throws on other types, and decode doesn't check this slot.
    return it != rec->end() && it->is_boolean() && it->get<bool>();
}

// Writes one JSON file of its own, apart from the slots and State, so a blocked save file doesn't
// stop it.
bool saveTable(const json& table, const std::string& fileName, const std::string& dir) {
    auto base = tableDir(dir, "save a table to");
    if (!base) return false;
    if (!plainFileName(fileName)) {
        logLine("saveTable: refused the file name \"" + plat::printable(fileName, 40) + "\"");
        return false;
    }
    std::string path = (std::filesystem::path(*base) / fileName).string();
    std::string err;
    if (!plat::storage::writeFileAtomic(path, table.dump(), err)) {
        logLine("saveTable: could not write " + path + ": " + err);
        return false;
    }
    return true;
}

std::optional<json> loadTable(const std::string& fileName, const std::string& dir) {
    auto base = tableDir(dir, "load a table from");
    if (!base) return std::nullopt;
    if (!plainFileName(fileName)) {
        logLine("loadTable: refused the file name \"" + plat::printable(fileName, 40) + "\"");
        return std::nullopt;
    }
    std::string path = (std::filesystem::path(*base) / fileName).string();
    plat::storage::ReadResult r = plat::storage::readFile(path);
    if (r.status != plat::storage::ReadStatus::Ok) {
        // A missing file is an ordinary answer and stays quiet; only a failed read is logged.
        if (r.status == plat::storage::ReadStatus::Error) logLine("loadTable: could not read " + path + ": " + r.error);
        return std::nullopt;
    }
    std::string why;
    auto doc = DataReader::parse(r.data, why);
    if (!doc) logLine("loadTable: " + path + ": " + why);
    return doc;
}

// Forgets what is in memory and leaves the file alone. The current slot is 1 again, and the next
// write reads the file first.
void reset() { st() = State{}; }

}  // namespace LoadSave
