/*
 * Loads the player-facing texts from JSON, checks their shape and some of their wording, and
 * answers lookups by the game's own numbers. A document is read into local tables while errors are
 * collected, and it replaces the shared tables only if there were none. Lookups go through
 * texts(), which loads the file on first use; most then use cell or item, which turn a 1-based
 * number into an index and answer an empty text outside the table.
 */
#include "core/GameConstants.h"

#include "core/DataReader.h"
#include "platform/Runtime.h"

namespace GameConstants {

namespace {

constexpr const char* kTextsFile = "data/texts.json";

// The names the hero room shows for the first eight magics.
const std::array<const char*, 8> kFixedMagicNames = {
    "Chain Lightning", "Healing Ward", "Mine", "Storm", "Basher (passive)", "Raise Dead", "Parasite", "Death Stamp"};
// The expected first and last award texts; a list of the right length but shifted by one place
// fails on them.
constexpr const char* kFirstAwardDescription = "Stop 100 enemies";
constexpr const char* kLastAwardDescription = "Complete the Trap stage without any hero dieing";

struct State {
    // Set once a file load was attempted or a document was accepted, so texts() reads and logs a
    // failing file only once.
    bool tried = false;
    Texts texts;
};

State& state() {
    static State s;
    return s;
}

// Static, because the lookups return references that must outlive the call.
const std::string& empty() {
    static const std::string e;
    return e;
}

using Value = DataReader::Value;

void readList(const Value& doc, const char* key, size_t n, std::vector<std::string>& out) {
    const Value list = doc.get(key);
    // An absent list passes this test; a present one must have exactly n entries, since texts are
    // found by position.
    if (list.present() && (!list.isList() || list.size() != n)) {
        list.fail("expected a list of " + std::to_string(n) + " texts, got " + DataReader::describe(*list.raw()));
        return;
    }
    out.assign(list.size(), "");
    for (size_t i = 0; i < list.size(); ++i) out[i] = list.at(i).asText(true);
}

void readRows(const Value& doc, const char* key, size_t rows, size_t cols, std::vector<std::vector<std::string>>& out) {
    const Value v = doc.get(key);
    if (v.present() && (!v.isList() || v.size() != rows)) {
        v.fail("expected a list of " + std::to_string(rows) + " rows, got " + DataReader::describe(*v.raw()));
        return;
    }
    out.assign(v.size(), std::vector<std::string>(cols));
    for (size_t r = 0; r < v.size(); ++r) {
        const Value row = v.at(r);
        if (!row.isList() || row.size() != cols) {
            row.fail("expected a row of " + std::to_string(cols) + " texts, got " + DataReader::describe(*row.raw()));
            // The row keeps its place with blank texts, so later rows are still checked and keep
            // their indexes.
            continue;
        }
        for (size_t k = 0; k < cols; ++k) out[r][k] = row.at(k).asText(true);
    }
}

// A magic's names grow with its level: the base name, then " II", " III",
// " IV" and " IV" again. The fourth magic of a hero (its ultimate) trains to
// level 2 only, so its row reads base, II, II, IV, IV.
void checkMagicNames(DataReader& c, const std::vector<std::vector<std::string>>& names) {
    for (size_t r = 0; r < names.size(); ++r) {
        const auto& row = names[r];
        // Without a base name there is nothing to compare. This also covers rows that readRows
        // left blank after reporting them.
        if (row.size() != kMagicEntries || row[0].empty()) continue;
        int magicType = static_cast<int>(r) + 1;
        std::string field = "MagicNames[" + std::to_string(r) + "]";
        if (magicType <= static_cast<int>(kFixedMagicNames.size()) && row[0] != kFixedMagicNames[r]) {
            c.fail(field + "[0]", std::string("expected \"") + kFixedMagicNames[r] + "\", got \"" + plat::printable(row[0]) + "\"");
        }
        // True for magic types 4, 9, 14 and so on. Type 4 must read Storm, Storm II, Storm II,
        // Storm IV, Storm IV, while type 3 reads Mine, Mine II, Mine III, Mine IV, Mine IV.
        bool ultimate = magicType % 5 == 4;
        const std::array<const char*, 5> suffix = {"", " II", ultimate ? " II" : " III", " IV", " IV"};
        for (size_t k = 1; k < row.size(); ++k) {
            std::string want = row[0] + suffix[k];
            if (row[k] != want) {
                c.fail(field + "[" + std::to_string(k) + "]",
                       "expected \"" + plat::printable(want) + "\", got \"" + plat::printable(row[k]) + "\"");
            }
        }
    }
}

// row counts from 1 and col from 0, so magic 4 at level 2 is rows[3][2]. Both are tested before
// use: zero or negative rows, negative columns and numbers past the end give the empty text.
template <class Row>
const std::string& cell(const std::vector<Row>& rows, int row, int col) {
    if (row < 1 || row > static_cast<int>(rows.size())) return empty();
    const Row& r = rows[row - 1];
    if (col < 0 || col >= static_cast<int>(r.size())) return empty();
    return r[col];
}

const std::string& item(const std::vector<std::string>& list, int n) {
    if (n < 1 || n > static_cast<int>(list.size())) return empty();
    return list[n - 1];
}

}  // namespace

bool loadTexts(const std::string& jsonText, std::string& err) {
    DataReader c = DataReader::fromText(kTextsFile, jsonText);
    const Value doc = c.root().asObject();
    Texts t;
    readRows(doc, "MagicNames", kMagicTypes, kMagicEntries, t.MagicNames);
    checkMagicNames(c, t.MagicNames);
    readRows(doc, "MagicDescriptions", kMagicTypes, kMagicEntries, t.MagicDescriptions);
    readRows(doc, "MagicSubText", kMagicTypes, kMagicEntries, t.MagicSubText);
    readRows(doc, "SkillNames", kSkills, kSkillEntries, t.SkillNames);
    readRows(doc, "SkillDescriptions", kSkills, kSkillEntries, t.SkillDescriptions);
    readList(doc, "ShopNames", kShopOffers, t.ShopNames);
    readList(doc, "ShopDescriptions", kShopOffers, t.ShopDescriptions);
    readList(doc, "AwardNames", kAwards, t.AwardNames);
    readList(doc, "AwardDescriptions", kAwards, t.AwardDescriptions);
    // readList leaves the list empty after a wrong length, and front() and back() need an entry to
    // read.
    if (t.AwardDescriptions.size() == kAwards) {
        if (t.AwardDescriptions.front() != kFirstAwardDescription)
            c.fail("AwardDescriptions[0]", std::string("expected \"") + kFirstAwardDescription + "\"");
        if (t.AwardDescriptions.back() != kLastAwardDescription)
            c.fail("AwardDescriptions[66]", std::string("expected \"") + kLastAwardDescription + "\"");
    }
    readList(doc, "levelNamesArray", kLevels, t.levelNamesArray);
    readList(doc, "levelTextArray", kLevels, t.levelTextArray);
    t.survivalText = doc.text("survivalText", true);
    const Value bosses = doc.object("BossTexts");
    // Keys are unit types written as text; an unknown one is reported rather than skipped.
    for (const std::string& key : bosses.keys()) {
        bool known = false;
        for (int type : kBossTypes) known = known || key == std::to_string(type);
        if (!known) bosses.get(key).fail("not a boss unit type (79, 100, 114, 133)");
    }
    // kBossTypes and kBossLines pair up by index, so the second boss needs 5 lines. A boss missing
    // from the object gets no map entry, and bossTexts then answers the empty list.
    for (size_t i = 0; i < kBossTypes.size() && bosses.present(); ++i) {
        const Value lines = bosses.get(std::to_string(kBossTypes[i]));
        if (lines.present() && (!lines.isList() || lines.size() != kBossLines[i])) {
            lines.fail("expected a list of " + std::to_string(kBossLines[i]) + " lines, got " +
                       DataReader::describe(*lines.raw()));
            continue;
        }
        if (!lines.present()) continue;
        auto& out = t.BossTexts[kBossTypes[i]];
        out.assign(kBossLines[i], "");
        for (size_t k = 0; k < out.size(); ++k) out[k] = lines.at(k).asText(true);
    }
    if (!c.ok()) {
        err = c.error();
        return false;
    }
    // Keeps a later texts() from loading the file over the tables given here.
    state().tried = true;
    state().texts = std::move(t);
    return true;
}

bool loadTextsFile(std::string& err) {
    // Set before reading, so texts() doesn't retry after a failure.
    state().tried = true;
    std::string text;
    // When the read fails, parsing is skipped and err keeps what the read reported.
    return plat::readAssetText(kTextsFile, text, err) && loadTexts(text, err);
}

// Not a dry run: a valid file also replaces the tables in use.
bool validateData(std::string& err) { return loadTextsFile(err); }

const Texts& texts() {
    State& s = state();
    if (!s.tried) {
        std::string err;
        if (!loadTextsFile(err)) plat::log(err);
    }
    return s.texts;
}

// The references returned by these lookups point into the loaded tables. A later successful load
// replaces those, so don't keep a reference across one.
const std::string& magicName(int magicType, int level) { return cell(texts().MagicNames, magicType, level); }
const std::string& magicDescription(int magicType, int level) {
    return cell(texts().MagicDescriptions, magicType, level);
}
const std::string& magicSubText(int magicType, int level) { return cell(texts().MagicSubText, magicType, level); }
const std::string& skillName(int skillNum, int level) { return cell(texts().SkillNames, skillNum, level); }
const std::string& skillDescription(int skillNum, int level) {
    return cell(texts().SkillDescriptions, skillNum, level);
}
const std::string& shopName(int offer) { return item(texts().ShopNames, offer); }
const std::string& shopDescription(int offer) { return item(texts().ShopDescriptions, offer); }
const std::string& awardName(int medalId) { return item(texts().AwardNames, medalId); }
const std::string& awardDescription(int medalId) { return item(texts().AwardDescriptions, medalId); }
const std::string& levelName(int level) { return item(texts().levelNamesArray, level); }
const std::string& levelText(int level) { return item(texts().levelTextArray, level); }

const std::vector<std::string>& bossTexts(int unitType) {
    static const std::vector<std::string> none;
    const auto& m = texts().BossTexts;
    // Uses find because operator[] would add an entry and can't be called on a const map.
    auto it = m.find(unitType);
    return it == m.end() ? none : it->second;
}

// 67 awards give 67 / 32 + 1 = 3 pages; empty tables still give 1.
int awardPages() { return static_cast<int>(texts().AwardNames.size()) / kAwardsPerPage + 1; }

}  // namespace GameConstants
