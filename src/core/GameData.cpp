#include "core/GameData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "platform/Runtime.h"

namespace {

// One record per file: data/survival/<name>.json for each of these names.
constexpr const char* kSurvivalFile = "data/survival";
const char* const kSurvivalRecords[] = {"SurvivalLevel1", "SurvivalLevel2", "SurvivalLevel3", "SurvivalLevel4",
                                        "SurvivalLevelDefault"};

struct SurvivalTables {
    bool tried = false;
    std::vector<SurvivalSettings> records;
    std::vector<int> levels;
    SurvivalSettings fallback;
};

SurvivalTables& survival() {
    static SurvivalTables t;
    return t;
}

void ensureSurvival() {
    SurvivalTables& t = survival();
    if (t.tried) return;
    t.tried = true;
    std::string err;
    if (!GameData::loadSurvivalFile(err)) plat::log(err);
}

std::vector<std::vector<int>> makeHeroTypesMagics() {
    std::vector<std::vector<int>> rows;
    for (int h = 1; h <= 10; ++h) rows.push_back({5 * h - 4, 5 * h - 3, 5 * h - 2, 5 * h - 1, 5 * h});
    // The allied and scenario bodies borrow magics of the playable heroes.
    for (int h = 11; h <= GameData::kHeroes; ++h) rows.push_back({6, 1, 4, 12, 5});
    return rows;
}

// ---- survival record parsing -------------------------------------------

class Checker {
public:
    explicit Checker(std::string file) : file_(std::move(file)) {}
    void fail(const std::string& field, const std::string& what) {
        errors_.push_back(file_ + ": " + field + ": " + what);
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
    std::string file_;
    std::vector<std::string> errors_;
};

std::string kindOf(const nlohmann::json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a flag";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (v.is_array()) return "a list";
    return "an object";
}

bool isWhole(const nlohmann::json& v) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e9;
}

const nlohmann::json* member(Checker& c, const nlohmann::json& obj, const std::string& path, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        c.fail(path + "." + key, "missing");
        return nullptr;
    }
    return &*it;
}

void readInt(Checker& c, const nlohmann::json& obj, const std::string& path, const char* key, int lo, int hi,
             int& out) {
    const nlohmann::json* v = member(c, obj, path, key);
    if (!v) return;
    if (!isWhole(*v) || v->get<double>() < lo || v->get<double>() > hi) {
        c.fail(path + "." + key, "expected a whole number " + std::to_string(lo) + ".." + std::to_string(hi) +
                                     ", got " + v->dump());
        return;
    }
    out = v->get<int>();
}

void readNumber(Checker& c, const nlohmann::json& obj, const std::string& path, const char* key, bool positive,
                double& out) {
    const nlohmann::json* v = member(c, obj, path, key);
    if (!v) return;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0 ||
        (positive && v->get<double>() == 0)) {
        c.fail(path + "." + key,
               std::string("expected a ") + (positive ? "positive" : "non-negative") + " number, got " + v->dump());
        return;
    }
    out = v->get<double>();
}

void readText(Checker& c, const nlohmann::json& obj, const std::string& path, const char* key, std::string& out) {
    const nlohmann::json* v = member(c, obj, path, key);
    if (!v) return;
    if (!v->is_string() || v->get<std::string>().empty()) {
        c.fail(path + "." + key, "expected a non-empty text, got " + kindOf(*v));
        return;
    }
    out = v->get<std::string>();
}

void readTypes(Checker& c, const nlohmann::json& obj, const std::string& path, const char* key, size_t minLen,
               std::vector<int>& out) {
    const nlohmann::json* v = member(c, obj, path, key);
    if (!v) return;
    std::string field = path + "." + key;
    if (!v->is_array() || v->size() < minLen) {
        c.fail(field, "expected a list of at least " + std::to_string(minLen) + " unit types");
        return;
    }
    out.clear();
    for (size_t i = 0; i < v->size(); ++i) {
        const auto& e = (*v)[i];
        if (!isWhole(e) || e.get<double>() < 1) {
            c.fail(field + "[" + std::to_string(i + 1) + "]", "expected a unit type (whole number from 1), got " + e.dump());
            continue;
        }
        out.push_back(e.get<int>());
    }
}

// Every strength the wave generator may ask for between 12 and 420 needs a
// melee entry strictly inside 0.6..1.6 times it (outside that range fixed
// types are used). Answers the first uncovered strength, if any.
std::optional<double> melleGap(const std::vector<SurvivalMelleEnemy>& pool) {
    double cur = 12;
    while (cur <= 420) {
        double best = cur;
        for (const auto& e : pool) {
            double lo = e.hps / 1.6, hi = e.hps / 0.6;
            if (lo < cur && hi > best) best = hi;
        }
        if (best <= cur) return cur;
        cur = best;
    }
    return std::nullopt;
}

SurvivalSettings parseRecord(Checker& c, const nlohmann::json& obj, const std::string& path, bool isDefault) {
    SurvivalSettings s;
    if (!obj.is_object()) {
        c.fail(path, "expected an object, got " + kindOf(obj));
        return s;
    }
    readInt(c, obj, path, "level", isDefault ? 0 : 1, GameData::kLevels, s.level);
    readInt(c, obj, path, "openLevel", 0, GameData::kLevels, s.openLevel);
    readInt(c, obj, path, "showHelp", 0, 100000, s.showHelp);
    readText(c, obj, path, "categorySteam", s.categorySteam);
    readText(c, obj, path, "categoryIos", s.categoryIos);
    readText(c, obj, path, "categoryAndroid", s.categoryAndroid);
    readNumber(c, obj, path, "SurvivalLevelStartMoney", false, s.SurvivalLevelStartMoney);
    readNumber(c, obj, path, "SurvivalLevelGoldForUnit", false, s.SurvivalLevelGoldForUnit);
    readNumber(c, obj, path, "SurvivalManHpUp", false, s.SurvivalManHpUp);
    readNumber(c, obj, path, "SurvivalStartHps", true, s.SurvivalStartHps);
    readNumber(c, obj, path, "SurvivalNextHpsCoeficient", true, s.SurvivalNextHpsCoeficient);
    readNumber(c, obj, path, "SurvivalLastLevelPick", true, s.SurvivalLastLevelPick);

    if (const nlohmann::json* m = member(c, obj, path, "melleEnemys")) {
        std::string field = path + ".melleEnemys";
        if (!m->is_array() || m->size() < 2) {
            c.fail(field, "expected a list of at least 2 records {type, hps, dps}");
        } else {
            for (size_t i = 0; i < m->size(); ++i) {
                std::string p = field + "[" + std::to_string(i + 1) + "]";
                const auto& e = (*m)[i];
                if (!e.is_object()) {
                    c.fail(p, "expected an object, got " + kindOf(e));
                    continue;
                }
                SurvivalMelleEnemy me;
                readInt(c, e, p, "type", 1, 100000, me.type);
                readNumber(c, e, p, "hps", true, me.hps);
                readNumber(c, e, p, "dps", false, me.dps);
                if (!s.melleEnemys.empty() && me.hps < s.melleEnemys.back().hps) c.fail(p + ".hps", "not in ascending order");
                s.melleEnemys.push_back(me);
            }
            if (auto gap = melleGap(s.melleEnemys)) {
                std::ostringstream os;
                os << "no entry has hps strictly between 0.6 and 1.6 times " << *gap;
                c.fail(field, os.str());
            }
        }
    }
    if (const nlohmann::json* f = member(c, obj, path, "flyEnemys")) {
        std::string field = path + ".flyEnemys";
        if (!f->is_array() || f->empty()) {
            c.fail(field, "expected a non-empty list of records {type, hps}");
        } else {
            for (size_t i = 0; i < f->size(); ++i) {
                std::string p = field + "[" + std::to_string(i + 1) + "]";
                const auto& e = (*f)[i];
                if (!e.is_object()) {
                    c.fail(p, "expected an object, got " + kindOf(e));
                    continue;
                }
                SurvivalFlyEnemy fe;
                readInt(c, e, p, "type", 1, 100000, fe.type);
                readNumber(c, e, p, "hps", true, fe.hps);
                s.flyEnemys.push_back(fe);
            }
        }
    }
    readTypes(c, obj, path, "distEnemys", 1, s.distEnemys);
    readTypes(c, obj, path, "supports", 1, s.supports);
    readTypes(c, obj, path, "bosesArray", 20, s.bosesArray);
    return s;
}

}  // namespace

const std::vector<double> GameData::gameModeMoneyArray = {1, 0.75, 1.2};
const std::vector<std::vector<int>> GameData::HeroTypesMagics = makeHeroTypesMagics();
const std::vector<int> GameData::passivMagicsArray = {5, 10, 15, 19, 20, 25, 30, 35, 38, 40, 44, 45, 49, 59};

GameData::GameData() { reset(); }

GameData& GameData::get() {
    static GameData g;
    return g;
}

void GameData::reset() {
    LevelsArray.assign(kLevels, LEVEL_LOCKED);
    LevelsArray[0] = LEVEL_OPEN;
    LevelsModeArray.assign(kLevelModes, 0);
    gameMode = 1;
    skillPoints = 0;
    SkillsArray.assign(kSkillBranches, {0, -1, -1, -1});
    SkillsBooleanArray.assign(kSkills, 0);
    HelpShowerArray.clear();
    goldPoints = 0;
    heroXPArray = {801, 9601, 9601, 1401, 15201, 15201, 24001, 24001, 801, 801, 801, 801, 801, 801};
    heroLevelsArray = {1, 5, 5, 2, 6, 6, 7, 7, 0, 0, 0, 0, 0, 0};
    shopArray.assign(kShopItems, 0);
    apiAchivArray.assign(kApiAchiv, 0);
    CurrentHero = 1;
    heroBuyArray = {1, 2, 3, 4, 5, 6, 7, 8};
    HerosMagicsArray.assign(kHeroes, std::vector<int>(kMagicSlots, 0));
    HerosMagicsArray[0] = {1, 0, 0, 0, 0};
    HerosMagicsArray[8] = {1, 1, 1, 0, 0};
    HerosMagicsArray[9] = {1, 1, 1, 0, 0};
    bestScoreArray.assign(kSurvivalSlots, 0);
    bestWaveArray.assign(kSurvivalSlots, 0);
    bonusTimer = 0;
    adsTimer = 0;
    adsLevel = 1;

    CurrentLevel = 1;
    goldPointsLevel = 0;
    score = 0;
    rebuildBag();
}

void GameData::rebuildBag() {
    bagArray.clear();
    for (int id : GameConstants::activItems) {
        if (id >= 1 && id <= static_cast<int>(shopArray.size()) && shopArray[id - 1] > 0) {
            bagArray.push_back({id, shopArray[id - 1]});
        }
    }
}

int GameData::getLevelsComplette(const std::vector<int>& levels) {
    auto it = std::find(levels.begin(), levels.end(), LEVEL_OPEN);
    if (it == levels.end()) return kLevels;
    return static_cast<int>(it - levels.begin());
}

std::optional<int> GameData::getSurvivalIndex(std::optional<int> level) const {
    int l = level.value_or(CurrentLevel);
    if (l > kSurvivalLevelBase) l -= kSurvivalLevelBase;
    const auto& list = survivalLevelsArray();
    auto it = std::find(list.begin(), list.end(), l);
    if (it == list.end()) return std::nullopt;
    return static_cast<int>(it - list.begin()) + 1;
}

const SurvivalSettings& GameData::getSurvivalData(std::optional<int> level) const {
    if (auto idx = getSurvivalIndex(level)) return survivalLevelsDataArray()[*idx - 1];
    return survivalDefault();
}

bool GameData::isPassiveMagic(int magicType) {
    return std::find(passivMagicsArray.begin(), passivMagicsArray.end(), magicType) != passivMagicsArray.end();
}

bool GameData::hasHelpMark(int mark) const {
    return std::find(HelpShowerArray.begin(), HelpShowerArray.end(), mark) != HelpShowerArray.end();
}

const std::vector<SurvivalSettings>& GameData::survivalLevelsDataArray() {
    ensureSurvival();
    return survival().records;
}

const std::vector<int>& GameData::survivalLevelsArray() {
    ensureSurvival();
    return survival().levels;
}

const SurvivalSettings& GameData::survivalDefault() {
    ensureSurvival();
    return survival().fallback;
}

bool GameData::loadSurvival(const std::string& jsonText, std::string& err) {
    Checker c(kSurvivalFile);
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) {
        err = std::string(kSurvivalFile) + ": not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        err = std::string(kSurvivalFile) + ": expected an object, got " + kindOf(doc);
        return false;
    }
    std::vector<SurvivalSettings> records;
    std::set<int> seen;
    for (int n = 1; n <= 4; ++n) {
        std::string key = "SurvivalLevel" + std::to_string(n);
        auto it = doc.find(key);
        if (it == doc.end()) {
            c.fail(key, "missing");
            continue;
        }
        SurvivalSettings s = parseRecord(c, *it, key, false);
        if (s.level != 0 && !seen.insert(s.level).second) c.fail(key + ".level", "map " + std::to_string(s.level) + " is listed twice");
        records.push_back(std::move(s));
    }
    SurvivalSettings fallback;
    if (auto it = doc.find("SurvivalLevelDefault"); it == doc.end()) {
        c.fail("SurvivalLevelDefault", "missing");
    } else {
        fallback = parseRecord(c, *it, "SurvivalLevelDefault", true);
    }
    if (!c.ok()) {
        err = c.text();
        return false;
    }
    SurvivalTables& t = survival();
    t.tried = true;
    t.records = std::move(records);
    t.levels.clear();
    for (const auto& r : t.records) t.levels.push_back(r.level);
    t.fallback = std::move(fallback);
    return true;
}

bool GameData::loadSurvivalFile(std::string& err) {
    survival().tried = true;
    // The records are read into one document, so every check sees them all.
    nlohmann::json doc = nlohmann::json::object();
    for (const char* name : kSurvivalRecords) {
        const std::string path = std::string(kSurvivalFile) + "/" + name + ".json";
        std::string text;
        if (!plat::readAssetText(path, text, err)) return false;
        nlohmann::json rec = nlohmann::json::parse(text, nullptr, false);
        if (rec.is_discarded()) {
            err = path + ": not valid JSON";
            return false;
        }
        doc[name] = std::move(rec);
    }
    return loadSurvival(doc.dump(), err);
}

bool GameData::validateData(std::string& err) { return loadSurvivalFile(err); }
