#include "core/GameConstants.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Runtime.h"

namespace GameConstants {

namespace {

constexpr const char* kTextsFile = "data/texts.json";

// The names the hero room shows for the first eight magics.
const std::array<const char*, 8> kFixedMagicNames = {
    "Chain Lightning", "Healing Ward", "Mine", "Storm", "Basher (passive)", "Raise Dead", "Parasite", "Death Stamp"};
constexpr const char* kFirstAwardDescription = "Stop 100 enemies";
constexpr const char* kLastAwardDescription = "Complete the Trap stage without any hero dieing";

struct State {
    bool tried = false;
    Texts texts;
};

State& state() {
    static State s;
    return s;
}

const std::string& empty() {
    static const std::string e;
    return e;
}

class Checker {
public:
    void fail(const std::string& field, const std::string& what) {
        errors_.push_back(std::string(kTextsFile) + ": " + field + ": " + what);
    }
    bool ok() const { return errors_.empty(); }
    std::string text() const {
        std::string s;
        for (const auto& e : errors_) {
            if (!s.empty()) s += '\n';
            s += e;
        }
        return s;
    }

private:
    std::vector<std::string> errors_;
};

std::string kindOf(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a flag";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "a list of " + std::to_string(v.size());
    return "an object";
}

bool readString(Checker& c, const nlohmann::json& v, const std::string& field, std::string& out) {
    if (!v.is_string() || v.get<std::string>().empty()) {
        c.fail(field, "expected a non-empty text, got " + (v.is_string() ? std::string("an empty text") : kindOf(v)));
        return false;
    }
    out = v.get<std::string>();
    return true;
}

const nlohmann::json* find(Checker& c, const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        c.fail(key, "missing");
        return nullptr;
    }
    return &*it;
}

void readList(Checker& c, const nlohmann::json& doc, const char* key, size_t n, std::vector<std::string>& out) {
    const nlohmann::json* v = find(c, doc, key);
    if (!v) return;
    if (!v->is_array() || v->size() != n) {
        c.fail(key, "expected a list of " + std::to_string(n) + " texts, got " + kindOf(*v));
        return;
    }
    out.assign(n, "");
    for (size_t i = 0; i < n; ++i) readString(c, (*v)[i], std::string(key) + "[" + std::to_string(i + 1) + "]", out[i]);
}

void readRows(Checker& c, const nlohmann::json& doc, const char* key, size_t rows, size_t cols,
              std::vector<std::vector<std::string>>& out) {
    const nlohmann::json* v = find(c, doc, key);
    if (!v) return;
    if (!v->is_array() || v->size() != rows) {
        c.fail(key, "expected a list of " + std::to_string(rows) + " rows, got " + kindOf(*v));
        return;
    }
    out.assign(rows, std::vector<std::string>(cols));
    for (size_t r = 0; r < rows; ++r) {
        std::string rowField = std::string(key) + "[" + std::to_string(r + 1) + "]";
        const auto& row = (*v)[r];
        if (!row.is_array() || row.size() != cols) {
            c.fail(rowField, "expected a row of " + std::to_string(cols) + " texts, got " + kindOf(row));
            continue;
        }
        for (size_t k = 0; k < cols; ++k) readString(c, row[k], rowField + "[" + std::to_string(k + 1) + "]", out[r][k]);
    }
}

// A magic's names grow with its level: the base name, then " II", " III",
// " IV" and " IV" again. The fourth magic of a hero (its ultimate) trains to
// level 2 only, so its row reads base, II, II, IV, IV.
void checkMagicNames(Checker& c, const std::vector<std::vector<std::string>>& names) {
    for (size_t r = 0; r < names.size(); ++r) {
        const auto& row = names[r];
        if (row.size() != kMagicEntries || row[0].empty()) continue;
        int magicType = static_cast<int>(r) + 1;
        std::string field = "MagicNames[" + std::to_string(magicType) + "]";
        if (magicType <= static_cast<int>(kFixedMagicNames.size()) && row[0] != kFixedMagicNames[r]) {
            c.fail(field + "[1]", std::string("expected \"") + kFixedMagicNames[r] + "\", got \"" + row[0] + "\"");
        }
        bool ultimate = magicType % 5 == 4;
        const std::array<const char*, 5> suffix = {"", " II", ultimate ? " II" : " III", " IV", " IV"};
        for (size_t k = 1; k < row.size(); ++k) {
            std::string want = row[0] + suffix[k];
            if (row[k] != want) {
                c.fail(field + "[" + std::to_string(k + 1) + "]", "expected \"" + want + "\", got \"" + row[k] + "\"");
            }
        }
    }
}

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
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        err = std::string(kTextsFile) + ": not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        err = std::string(kTextsFile) + ": expected an object, got " + kindOf(doc);
        return false;
    }
    Checker c;
    Texts t;
    readRows(c, doc, "MagicNames", kMagicTypes, kMagicEntries, t.MagicNames);
    checkMagicNames(c, t.MagicNames);
    readRows(c, doc, "MagicDescriptions", kMagicTypes, kMagicEntries, t.MagicDescriptions);
    readRows(c, doc, "MagicSubText", kMagicTypes, kMagicEntries, t.MagicSubText);
    readRows(c, doc, "SkillNames", kSkills, kSkillEntries, t.SkillNames);
    readRows(c, doc, "SkillDescriptions", kSkills, kSkillEntries, t.SkillDescriptions);
    readList(c, doc, "ShopNames", kShopOffers, t.ShopNames);
    readList(c, doc, "ShopDescriptions", kShopOffers, t.ShopDescriptions);
    readList(c, doc, "AwardNames", kAwards, t.AwardNames);
    readList(c, doc, "AwardDescriptions", kAwards, t.AwardDescriptions);
    if (t.AwardDescriptions.size() == kAwards) {
        if (t.AwardDescriptions.front() != kFirstAwardDescription)
            c.fail("AwardDescriptions[1]", std::string("expected \"") + kFirstAwardDescription + "\"");
        if (t.AwardDescriptions.back() != kLastAwardDescription)
            c.fail("AwardDescriptions[67]", std::string("expected \"") + kLastAwardDescription + "\"");
    }
    readList(c, doc, "levelNamesArray", kLevels, t.levelNamesArray);
    readList(c, doc, "levelTextArray", kLevels, t.levelTextArray);
    if (const nlohmann::json* s = find(c, doc, "survivalText")) readString(c, *s, "survivalText", t.survivalText);
    if (const nlohmann::json* b = find(c, doc, "BossTexts")) {
        if (!b->is_object()) {
            c.fail("BossTexts", "expected an object by boss unit type, got " + kindOf(*b));
        } else {
            for (auto it = b->begin(); it != b->end(); ++it) {
                bool known = false;
                for (int type : kBossTypes) known = known || it.key() == std::to_string(type);
                if (!known) c.fail("BossTexts." + it.key(), "not a boss unit type (79, 100, 114, 133)");
            }
            for (size_t i = 0; i < kBossTypes.size(); ++i) {
                std::string key = std::to_string(kBossTypes[i]);
                std::string field = "BossTexts." + key;
                auto it = b->find(key);
                if (it == b->end()) {
                    c.fail(field, "missing");
                    continue;
                }
                if (!it->is_array() || it->size() != kBossLines[i]) {
                    c.fail(field, "expected a list of " + std::to_string(kBossLines[i]) + " lines, got " + kindOf(*it));
                    continue;
                }
                auto& lines = t.BossTexts[kBossTypes[i]];
                lines.assign(kBossLines[i], "");
                for (size_t k = 0; k < lines.size(); ++k)
                    readString(c, (*it)[k], field + "[" + std::to_string(k + 1) + "]", lines[k]);
            }
        }
    }
    if (!c.ok()) {
        err = c.text();
        return false;
    }
    state().tried = true;
    state().texts = std::move(t);
    return true;
}

bool loadTextsFile(std::string& err) {
    state().tried = true;
    std::string text;
    return plat::readAssetText(kTextsFile, text, err) && loadTexts(text, err);
}

bool validateData(std::string& err) { return loadTextsFile(err); }

const Texts& texts() {
    State& s = state();
    if (!s.tried) {
        std::string err;
        if (!loadTextsFile(err)) plat::log(err);
    }
    return s.texts;
}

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
    auto it = m.find(unitType);
    return it == m.end() ? none : it->second;
}

int awardPages() { return static_cast<int>(texts().AwardNames.size()) / kAwardsPerPage + 1; }

}  // namespace GameConstants
