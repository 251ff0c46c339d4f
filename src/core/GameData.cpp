#include "core/GameData.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "core/DataReader.h"
#include "core/GameConstants.h"
#include "core/MagicIds.h"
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
    for (int h = 11; h <= GameData::kHeroes; ++h)
        rows.push_back({MagicId::RAISE_DEAD, MagicId::CHAIN_LIGHTNING, MagicId::STORM, MagicId::WARDENS_HORN,
                        MagicId::BASHER});
    return rows;
}

// ---- survival record parsing -------------------------------------------

using Value = DataReader::Value;

// The ranges of a record, each far past our own records (start money 1,350,
// gold per unit 12, starting strength 14, growth 1.09, last pick 45, unit
// strengths 416, pools of 34 entries, 20 bosses), so that the budgets the
// wave generator works out from them stay far inside an int.
constexpr double kMaxMoney = 100000;
constexpr double kMaxStrength = 100000;
constexpr double kMaxGrowth = 100;
constexpr double kMaxHpUp = 1;  // a wave's share of extra health
constexpr double kMaxPick = 200;  // the generator makes 200 waves
constexpr size_t kMaxPool = 200;
constexpr size_t kMaxBosses = 200;

double readNumber(const Value& obj, const char* key, bool positive, double hi) {
    const Value v = obj.get(key);
    const double d = v.asNum(0, hi);
    if (positive && v.isNum() && v.raw()->get<double>() == 0) v.fail("expected a positive number, got 0");
    return d;
}

void readTypes(const Value& obj, const char* key, size_t minLen, size_t maxLen, std::vector<int>& out) {
    const Value v = obj.list(key, minLen, maxLen);
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) out.push_back(v.at(i).asInt(1, GameData::kUnitTypes));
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
    s.SurvivalLevelStartMoney = readNumber(obj, "SurvivalLevelStartMoney", false, kMaxMoney);
    s.SurvivalLevelGoldForUnit = readNumber(obj, "SurvivalLevelGoldForUnit", false, kMaxMoney);
    s.SurvivalManHpUp = readNumber(obj, "SurvivalManHpUp", false, kMaxHpUp);
    s.SurvivalStartHps = readNumber(obj, "SurvivalStartHps", true, kMaxStrength);
    s.SurvivalNextHpsCoeficient = readNumber(obj, "SurvivalNextHpsCoeficient", true, kMaxGrowth);
    s.SurvivalLastLevelPick = readNumber(obj, "SurvivalLastLevelPick", true, kMaxPick);

    const Value melle = obj.list("melleEnemys", 2, kMaxPool);
    for (size_t i = 0; i < melle.size(); ++i) {
        const Value e = melle.at(i).asObject();
        if (!e.present()) continue;
        SurvivalMelleEnemy me;
        me.type = e.integer("type", 1, GameData::kUnitTypes);
        me.hps = readNumber(e, "hps", true, kMaxStrength);
        me.dps = readNumber(e, "dps", false, kMaxStrength);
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
    const Value fly = obj.list("flyEnemys", 1, kMaxPool);
    for (size_t i = 0; i < fly.size(); ++i) {
        const Value e = fly.at(i).asObject();
        if (!e.present()) continue;
        SurvivalFlyEnemy fe;
        fe.type = e.integer("type", 1, GameData::kUnitTypes);
        fe.hps = readNumber(e, "hps", true, kMaxStrength);
        s.flyEnemys.push_back(fe);
    }
    readTypes(obj, "distEnemys", 1, kMaxPool, s.distEnemys);
    readTypes(obj, "supports", 1, kMaxPool, s.supports);
    readTypes(obj, "bosesArray", 20, kMaxBosses, s.bosesArray);
    return s;
}

// The four map records, then the default (absent values are already
// errors of their readers); on success the tables take them.
bool takeSurvival(const std::vector<Value>& recs, const std::vector<const DataReader*>& readers, std::string& err) {
    std::vector<SurvivalSettings> records;
    std::set<int> seen;
    for (size_t n = 0; n + 1 < recs.size(); ++n) {
        const Value& rec = recs[n];
        if (!rec.present()) continue;
        SurvivalSettings s = parseRecord(rec, false);
        if (s.level != 0 && !seen.insert(s.level).second)
            rec.failAt(".level", "map " + std::to_string(s.level) + " is listed twice");
        records.push_back(std::move(s));
    }
    SurvivalSettings fallback = parseRecord(recs.back(), true);
    err.clear();
    for (const DataReader* r : readers)
        if (!r->ok()) err += (err.empty() ? "" : "\n") + r->error();
    if (!err.empty()) return false;
    SurvivalTables& t = survival();
    t.tried = true;
    t.records = std::move(records);
    t.levels.clear();
    for (const auto& r : t.records) t.levels.push_back(r.level);
    t.fallback = std::move(fallback);
    return true;
}

}  // namespace

const std::vector<double> GameData::gameModeMoneyArray = {1, 0.75, 1.2};
const std::vector<std::vector<int>> GameData::HeroTypesMagics = makeHeroTypesMagics();
const std::vector<int> GameData::passivMagicsArray = {MagicId::BASHER, MagicId::BLOOD_THIRST, MagicId::PACK_LEADER,
                                                      MagicId::BLOOD_RAGE, MagicId::ROCKFALL, MagicId::SUNDERING_TOUCH,
                                                      MagicId::MANA_WELL, MagicId::FROSTFIRE, MagicId::DEATHBLOW,
                                                      MagicId::MIRROR_IMAGE, MagicId::RANGER_CAPTAIN_SLOT_4,
                                                      MagicId::RANGER_CAPTAIN_SLOT_5, MagicId::LORD_COMMANDER_SLOT_4,
                                                      MagicId::UNUSED_PASSIVE_59};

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
    std::vector<Value> recs;
    for (const char* name : kSurvivalRecords) recs.push_back(doc.present() ? doc.get(name) : doc);
    return takeSurvival(recs, {&c}, err);
}

bool GameData::loadSurvivalFile(std::string& err) {
    survival().tried = true;
    // Each record through its own reader (its depth limit, its name in every
    // error); the checks across records still see them all.
    std::vector<DataReader> readers;
    std::vector<const DataReader*> all;
    std::vector<Value> recs;
    readers.reserve(std::size(kSurvivalRecords));
    for (const char* name : kSurvivalRecords) {
        readers.push_back(DataReader::fromAsset(std::string(kSurvivalFile) + "/" + name + ".json"));
        all.push_back(&readers.back());
        recs.push_back(readers.back().root());
    }
    return takeSurvival(recs, all, err);
}

bool GameData::validateData(std::string& err) { return loadSurvivalFile(err); }
