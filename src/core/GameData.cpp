#include "core/GameData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "core/DataReader.h"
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

using Value = DataReader::Value;

// Whole numbers are held to a billion, far past any content, so sums of them stay ints.
constexpr int kBig = 1000000000;

double readNumber(const Value& obj, const char* key, bool positive) {
    const double d = obj.num(key, 0);
    if (positive && obj.get(key).isNum() && d == 0) obj.get(key).fail("expected a positive number, got 0");
    return d;
}

void readTypes(const Value& obj, const char* key, size_t minLen, std::vector<int>& out) {
    const Value v = obj.list(key, minLen);
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) out.push_back(v.at(i).asInt(1, kBig));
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

SurvivalSettings parseRecord(const Value& obj0, bool isDefault) {
    SurvivalSettings s;
    const Value obj = obj0.asObject();
    if (!obj.present()) return s;
    s.level = obj.integer("level", isDefault ? 0 : 1, GameData::kLevels);
    s.openLevel = obj.integer("openLevel", 0, GameData::kLevels);
    s.showHelp = obj.integer("showHelp", 0, 100000);
    s.categorySteam = obj.text("categorySteam", true);
    s.categoryIos = obj.text("categoryIos", true);
    s.categoryAndroid = obj.text("categoryAndroid", true);
    s.SurvivalLevelStartMoney = readNumber(obj, "SurvivalLevelStartMoney", false);
    s.SurvivalLevelGoldForUnit = readNumber(obj, "SurvivalLevelGoldForUnit", false);
    s.SurvivalManHpUp = readNumber(obj, "SurvivalManHpUp", false);
    s.SurvivalStartHps = readNumber(obj, "SurvivalStartHps", true);
    s.SurvivalNextHpsCoeficient = readNumber(obj, "SurvivalNextHpsCoeficient", true);
    s.SurvivalLastLevelPick = readNumber(obj, "SurvivalLastLevelPick", true);

    const Value melle = obj.list("melleEnemys", 2);
    for (size_t i = 0; i < melle.size(); ++i) {
        const Value e = melle.at(i).asObject();
        if (!e.present()) continue;
        SurvivalMelleEnemy me;
        me.type = e.integer("type", 1, 100000);
        me.hps = readNumber(e, "hps", true);
        me.dps = readNumber(e, "dps", false);
        if (!s.melleEnemys.empty() && me.hps < s.melleEnemys.back().hps) e.get("hps").fail("not in ascending order");
        s.melleEnemys.push_back(me);
    }
    if (melle.present()) {
        if (auto gap = melleGap(s.melleEnemys)) {
            std::ostringstream os;
            os << "no entry has hps strictly between 0.6 and 1.6 times " << *gap;
            melle.fail(os.str());
        }
    }
    const Value fly = obj.list("flyEnemys", 1);
    for (size_t i = 0; i < fly.size(); ++i) {
        const Value e = fly.at(i).asObject();
        if (!e.present()) continue;
        SurvivalFlyEnemy fe;
        fe.type = e.integer("type", 1, 100000);
        fe.hps = readNumber(e, "hps", true);
        s.flyEnemys.push_back(fe);
    }
    readTypes(obj, "distEnemys", 1, s.distEnemys);
    readTypes(obj, "supports", 1, s.supports);
    readTypes(obj, "bosesArray", 20, s.bosesArray);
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
    DataReader c = DataReader::fromText(kSurvivalFile, jsonText);
    const Value doc = c.root().asObject();
    std::vector<SurvivalSettings> records;
    std::set<int> seen;
    for (int n = 1; n <= 4 && doc.present(); ++n) {
        const Value rec = doc.get("SurvivalLevel" + std::to_string(n));
        if (!rec.present()) continue;
        SurvivalSettings s = parseRecord(rec, false);
        if (s.level != 0 && !seen.insert(s.level).second)
            rec.failAt(".level", "map " + std::to_string(s.level) + " is listed twice");
        records.push_back(std::move(s));
    }
    const SurvivalSettings fallback = parseRecord(doc.get("SurvivalLevelDefault"), true);
    if (!c.ok()) {
        err = c.error();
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
