/*
 * Loads the progression texts from JSON and turns unit figures into words. Every load runs through
 * read(), which checks a local copy and replaces the shared texts only when the whole document is
 * valid. Lookups go through texts(), which triggers a single load on first use, and answer with an
 * empty string when they find nothing. The references handed out point into the shared texts, so
 * do not hold one across a later load.
 */
#include "menus/ProgressData.h"

#include <algorithm>
#include <cmath>

#include "combat/ManData.h"
#include "core/DataReader.h"
#include "core/UnitTypeIds.h"
#include "menus/HelpMenu.h"
#include "platform/Runtime.h"

namespace ProgressData {

namespace {

constexpr const char* kFile = "data/progression.json";

Texts& loaded() {
    static Texts t;
    return t;
}

bool read(DataReader& r, std::string& err) {
    Texts t;
    DataReader::Value root = r.root();
    DataReader::Value heroes = root.list("heroes", 8, 8);
    for (size_t i = 0; i < heroes.size(); ++i) t.heroStories.push_back(heroes.at(i).text("story", true));
    DataReader::Value help = root.object("help");
    for (const std::string& key : help.keys()) {
        int type = 0;
        // A key that is no number leaves type at 0 and fails the range test below. Comparing with
        // to_string also rejects what stoi lets through: "07" and "7x" both parse as 7 but do not
        // read "7".
        try {
            type = std::stoi(key);
        } catch (const std::exception&) {
        }
        if (type < 1 || type > ManDataStore::LAST_TYPE || std::to_string(type) != key) {
            help.failAt("." + key, "is not a unit type 1.." + std::to_string(ManDataStore::LAST_TYPE));
            continue;
        }
        t.help.emplace_back(type, help.get(key).asText(true));
    }
    // Checks the other direction: each unit on a help-book page must have a line, and each missing
    // one is reported under its own key.
    for (int page = 1; page <= HelpMenu::kPages; ++page)
        for (int type : HelpMenu::pageEntries(page))
            if (std::none_of(t.help.begin(), t.help.end(), [type](const auto& e) { return e.first == type; }))
                help.failAt("." + std::to_string(type), "missing: the help book shows this unit");
    DataReader::Value speeds = root.list("attackSpeeds", 5, 5);
    for (size_t i = 0; i < speeds.size(); ++i) t.attackSpeeds.push_back(speeds.at(i).asText(true));
    DataReader::Value ranges = root.list("attackRanges", 6, 6);
    for (size_t i = 0; i < ranges.size(); ++i) t.attackRanges.push_back(ranges.at(i).asText(true));
    if (!r.ok()) {
        err = r.error();
        return false;
    }
    loaded() = std::move(t);
    return true;
}

const Texts& ensure() {
    static bool tried = false;
    if (!tried) {
        // Set before reading, so a bad file is logged once and not read again on every lookup.
        tried = true;
        DataReader r = DataReader::fromAsset(kFile);
        std::string err;
        if (!read(r, err)) plat::log("ProgressData: " + err);
    }
    return loaded();
}

const std::string& none() {
    static const std::string s;
    return s;
}

}  // namespace

const Texts& texts() { return ensure(); }

bool loadTexts(const std::string& jsonText, std::string& err) {
    // Forces the first-use load now; otherwise the next lookup would read the file and overwrite
    // the texts given here.
    ensure();
    DataReader r = DataReader::fromText(kFile, jsonText);
    return read(r, err);
}

bool validateData(std::string& err) {
    // Reads the file afresh, whatever is loaded already. Success also replaces the shared texts.
    DataReader r = DataReader::fromAsset(kFile);
    return read(r, err);
}

const std::string& heroStory(int heroNum) {
    const auto& v = texts().heroStories;
    return heroNum >= 1 && static_cast<size_t>(heroNum) <= v.size() ? v[static_cast<size_t>(heroNum - 1)] : none();
}

const std::string& helpLine(int unitType) {
    for (const auto& [type, line] : texts().help)
        if (type == unitType) return line;
    return none();
}

std::string rangeWord(int unitType) {
    if (unitType >= UnitType::CLERIC && unitType <= UnitType::THORNWARDEN) return "none";
    if (!ManDataStore::exists(unitType)) return "";
    const auto& dist = ManDataStore::get(unitType).attackDistanceArray;
    const auto& words = texts().attackRanges;
    if (dist.size() < 2 || words.empty()) return "";
    // Each 35 units of reach above 100 move one word up. A reach of 170 gives 70 / 35 = 2, plus 1
    // is 3, the third word; from 275 on it stays at the sixth. A reach of 65 gives 0, which yields
    // "".
    const int index = std::min(6, static_cast<int>(std::floor((dist[1] - 100) / 35)) + 1);
    return index >= 1 && static_cast<size_t>(index) <= words.size() ? words[static_cast<size_t>(index - 1)] : "";
}

std::string speedWord(int unitType, int attackKind) {
    if (unitType >= UnitType::CLERIC && unitType <= UnitType::THORNWARDEN && attackKind == 2) return "none";
    if (!ManDataStore::exists(unitType)) return "";
    const auto& times = ManDataStore::get(unitType).attackTimeArray;
    const auto& words = texts().attackSpeeds;
    // The cast turns a negative attackKind into a huge index, so this test catches it too.
    if (static_cast<size_t>(attackKind) >= times.size() || words.empty()) return "";
    // Steps of 30, held within 1 to 5: a time of 75 gives 2 + 1 = 3, the third word, and 120 or
    // more gives the fifth.
    const int index = std::clamp(static_cast<int>(std::floor(times[static_cast<size_t>(attackKind)] / 30)) + 1, 1, 5);
    return static_cast<size_t>(index) <= words.size() ? words[static_cast<size_t>(index - 1)] : "";
}

}  // namespace ProgressData
