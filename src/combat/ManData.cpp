/*
 * Turns the JSON record of a unit type into a ManData and keeps it in a map for the rest of the
 * run. A first get() reads the file and passes its text to parseRecord; the result, or a harmless
 * empty record when that fails, goes into the map, and the type number into standIns if there were
 * problems. readable() only asks that set. validateAll() goes round the map: it reads the files
 * anew and adds checkRecord, which get() does not run. References handed out point into the map,
 * so reset() makes them invalid.
 */
#include "combat/ManData.h"

#include <cmath>
#include <map>
#include <set>

#include "combat/UnitTypes.h"
#include "core/DataReader.h"
#include "platform/Runtime.h"

namespace ManDataStore {
namespace {

// The ranges of the numbers, each far past our own records (reach 235,
// attack times 700, damage 300, price 450, speed 0.5, health 16,000,
// offsets 60): a number beyond them is a mistake in the file, and the ones
// the battle turns into whole numbers stay inside an int.
constexpr double kMaxReach = 2000;   // design units, more than the map is wide
constexpr double kMaxSteps = 100000;
constexpr double kMaxDamage = 100000;
constexpr double kMaxCost = 100000;
constexpr double kMaxSpeed = 10;
constexpr double kMaxHp = 10000000;
constexpr double kMaxOffset = 500;

// A record with every list at the length the battle indexes, so that a type
// without a readable record still makes a harmless unit.
ManData safeEmpty(int type) {
    // Nine one-frame animations cover numbers 1 to 9 and seven attack times cover entries 0 to 6,
    // the longest lists parseRecord accepts. maxHp is 1 because the default of 0 is a value
    // parseRecord refuses.
    ManData r;
    r.type = type;
    r.animArray.assign(9, ManData::Anim{1, 1});
    r.attackTimeArray.assign(7, 0);
    r.attackDistanceArray.assign(4, 0);
    r.demageArray.assign(4, 0);
    r.randomDemageArray.assign(4, 0);
    r.maxHp = 1;
    return r;
}

// A std::map keeps its elements in place when others are added, so a reference from get() survives
// the loading of further types.
std::map<int, ManData>& records() {
    static std::map<int, ManData> r;
    return r;
}
std::set<int>& standIns() {
    static std::set<int> s;
    return s;
}

// A new field has to be entered here as well as read in parseRecord; otherwise each record that
// carries it is turned down as having an unknown field.
const std::set<std::string>& knownFields() {
    static const std::set<std::string> f = {
        "animArray", "attackTimeArray", "attackDistanceArray", "isHaveSecondAttack", "demageArray",
        "randomDemageArray", "armorType", "armor", "isFlying", "cost", "speed", "timeToAttack", "maxHp",
        "coinsCount", "firePoint", "hartPoint", "Name", "timeToAttackArray", "unitWidth", "unitHeight",
        "leftOrRight"};
    return f;
}

// The one place that reads a record file (moves onto the shared data reader
// later).
bool loadRecordFile(int type, ManData& out, std::vector<std::string>& problems) {
    // The path doubles as the file label, so form problems name the file they come from.
    const std::string path = recordPath(type);
    std::string text, err;
    if (!plat::readAssetText(path, text, err)) {
        problems.push_back(err);
        return false;
    }
    return parseRecord(text, path, type, out, problems);
}

// The hit frame of attack animation anim (4..9).
int hitFrame(const ManData& r, int anim) {
    // Entry 0 belongs to animation 4 and entry 5 to animation 9, so animation 6 needs at least 3
    // entries and reads entry 2. Without the list, one timeToAttack serves all attack animations.
    if (r.timeToAttackArray && static_cast<int>(r.timeToAttackArray->size()) >= anim - 3)
        return (*r.timeToAttackArray)[static_cast<size_t>(anim - 4)];
    return r.timeToAttack;
}

}  // namespace

std::string recordPath(int type) { return "data/units/Man" + std::to_string(type) + ".json"; }

// out is written only on success, so the caller's record stays as it was after a failure. New
// problems are appended to those already in the list.
bool parseRecord(const std::string& text, const std::string& file, int type, ManData& out,
                 std::vector<std::string>& problems) {
    // Every problem of the record is listed, so one run of the validator
    // shows them all.
    DataReader rd = DataReader::fromText(file, text);
    const DataReader::Value d = rd.root().asObject();
    // Without this loop a misspelt optional field, say a wrong unitWidth, would go unnoticed and
    // the default would be used.
    for (const std::string& key : d.keys())
        if (!knownFields().count(key)) d.opt(key).fail("unknown field");

    ManData r;
    r.type = type;
    const DataReader::Value anims = d.list("animArray", 1, 9);
    for (size_t i = 0; i < anims.size(); ++i) {
        const DataReader::Value a = anims.at(i).asObject();
        r.animArray.push_back({a.integer("start", 1, 10000), a.integer("length", 1, 1000)});
    }
    // Reads a list of lo to hi numbers, each from 0 to most, so no time, distance or damage can be
    // negative.
    auto numbers = [&](const std::string& key, size_t lo, size_t hi, double most) {
        std::vector<double> v;
        const DataReader::Value l = d.list(key, lo, hi);
        for (size_t i = 0; i < l.size(); ++i) v.push_back(l.at(i).asNum(0, most));
        return v;
    };
    auto point = [&](const std::string& key) {
        const DataReader::Value p = d.object(key);
        return ManData::Point{p.num("x", -kMaxOffset, kMaxOffset), p.num("y", -kMaxOffset, kMaxOffset)};
    };
    // Three entries are enough for the form: the period and kinds 1 and 2. Whether the type needs
    // more, up to entry 6 for kind 6, is settled in checkRecord.
    r.attackTimeArray = numbers("attackTimeArray", 3, 7, kMaxSteps);
    r.attackDistanceArray = numbers("attackDistanceArray", 4, 4, kMaxReach);
    r.isHaveSecondAttack = d.flag("isHaveSecondAttack");
    r.demageArray = numbers("demageArray", 4, 4, kMaxDamage);
    r.randomDemageArray = numbers("randomDemageArray", 4, 4, kMaxDamage);
    r.armorType = d.integer("armorType", 0, 3);
    // Each point takes 5 % off a hit: past 20 a hit would heal.
    r.armor = d.integer("armor", -20, 20);
    r.isFlying = d.flag("isFlying");
    r.cost = d.num("cost", 0, kMaxCost);
    r.speed = d.num("speed", 0, kMaxSpeed);
    r.timeToAttack = d.integer("timeToAttack", 1, 1000);
    r.maxHp = d.num("maxHp", 0, kMaxHp);
    r.coinsCount = d.integer("coinsCount", 0, 1000);
    r.firePoint = point("firePoint");
    r.hartPoint = point("hartPoint");
    r.Name = d.text("Name");
    if (d.has("timeToAttackArray")) {
        const DataReader::Value l = d.list("timeToAttackArray", 6, 6);
        std::vector<int> frames;
        for (size_t i = 0; i < l.size(); ++i) frames.push_back(l.at(i).asInt(1, 1000));
        // The optional holds either nothing or exactly six frames, never part of a list whose
        // length was refused.
        if (frames.size() == 6) r.timeToAttackArray = frames;
    }
    // The lower bound sits just above zero so that width and height stay positive. An absent field
    // keeps the default of 20 from ManData.
    constexpr double kTiny = 1e-9;
    r.unitWidth = d.numOr("unitWidth", r.unitWidth, kTiny, kMaxOffset);
    r.unitHeight = d.numOr("unitHeight", r.unitHeight, kTiny, kMaxOffset);
    if (d.has("leftOrRight")) {
        // The range -1 to 1 lets 0 through, so 0 is refused by hand. An absent field leaves the
        // optional empty.
        const int facing = d.integer("leftOrRight", -1, 1);
        if (facing == 0) d.opt("leftOrRight").fail("expected 1 or -1");
        else r.leftOrRight = facing;
    }
    // num() above accepts 0, so zero is caught here. Asking only while nothing else has failed
    // keeps a maxHp that could not be read from being reported twice.
    if (rd.ok() && r.maxHp <= 0) d.opt("maxHp").fail("must be above 0");
    for (const std::string& e : rd.errors()) problems.push_back(e);
    if (!rd.ok()) return false;
    out = std::move(r);
    return true;
}

// Appends one line per broken rule and goes on to the end. It leaves the record as it is and tests
// list lengths before indexing, so it also takes records that did not come through parseRecord.
void checkRecord(const ManData& r, const std::string& file, std::vector<std::string>& problems) {
    using namespace UnitTypes;
    const int t = r.type;
    auto fail = [&](const std::string& field, const std::string& what) {
        problems.push_back(file + ": " + field + ": " + what);
    };
    // The animations the type plays.
    size_t anims = 4;
    const bool usesRanged =
        r.isHaveSecondAttack || isHealer(t) || t == UnitType::LAKE_HORROR || t == UnitType::WALKING_ENT;
    const bool usesSpecial = has(specialAttackTypes, t) || has(castUnitsArray, t);
    // The counts rise, so the last condition that holds wins: a type with a special but no ranged
    // attack still needs 6, because the special is animation 6 whatever comes before it.
    if (usesRanged) anims = 5;
    if (usesSpecial) anims = 6;
    if (isHeroBody(t)) anims = 9;
    if (r.animArray.size() < anims)
        fail("animArray", "needs " + std::to_string(anims) + " animations for this type, has " +
                              std::to_string(r.animArray.size()));
    // Attack kinds used, each with a cooldown longer than the time to its hit.
    std::vector<int> kinds;
    // Kind k plays animation 3 + k and has its cooldown in attackTimeArray[k]: kind 2 uses
    // animation 5 and entry 2.
    if (t != UnitType::OLD_GATE) kinds.push_back(1);
    if (usesRanged && t != UnitType::WALKING_ENT) kinds.push_back(2);
    if (usesSpecial && t != UnitType::WALKING_ENT) kinds.push_back(3);
    if (isHeroBody(t)) kinds.insert(kinds.end(), {3, 4, 5, 6});
    for (int k : kinds) {
        const size_t idx = static_cast<size_t>(k);  // entry k + 1, 0-based k
        const std::string at = "attackTimeArray[" + std::to_string(k) + "]";
        if (r.attackTimeArray.size() <= idx) {
            fail(at, "missing: the type attacks with kind " + std::to_string(k));
            continue;
        }
        const int anim = 3 + k;
        // Too few animations have been reported above, and a hit frame for a missing one would say
        // nothing.
        if (static_cast<int>(r.animArray.size()) < anim) continue;
        const int hit = hitFrame(r, anim);
        // Equal is too short as well: with the hit at frame 30, a cooldown of 30 fails and 31
        // passes.
        if (r.attackTimeArray[idx] <= hit)
            fail(at, "cooldown " + std::to_string(static_cast<int>(r.attackTimeArray[idx])) +
                         " is not longer than the time to its hit frame " + std::to_string(hit));
    }
    // Hit frames within their animations.
    for (int anim = 4; anim <= static_cast<int>(r.animArray.size()); ++anim) {
        const int hit = hitFrame(r, anim);
        if (hit > r.animArray[static_cast<size_t>(anim - 1)].length)
            fail(r.timeToAttackArray ? "timeToAttackArray[" + std::to_string(anim - 4) + "]" : "timeToAttack",
                 "hit frame " + std::to_string(hit) + " lies beyond animation " + std::to_string(anim) + " of " +
                     std::to_string(r.animArray[static_cast<size_t>(anim - 1)].length) + " frames");
    }
    // parseRecord enforces the same limits while reading; here they hold for records filled in
    // some other way.
    if (r.armor > 20) fail("armor", "at most 20");
    if (r.armor < -20) fail("armor", "at least -20");
    if (has(towerUnitTypes, t) && r.cost <= 0) fail("cost", "a tower unit needs a price above 0");
    if (!has(towerUnitTypes, t) && !isHeroBody(t) && !has(notEnemyTypes, t) && r.coinsCount < 1)
        fail("coinsCount", "an enemy type pays at least 1 coin");
    // Entry 0 is a period, not a cooldown of a kind, and the loop over kinds starts at entry 1, so
    // it is checked separately here and for coin makers below.
    if (has(castUnitsArray, t) && (r.attackTimeArray.empty() || r.attackTimeArray[0] <= 0))
        fail("attackTimeArray[0]", "a casting type needs a cast period above 0");
    // The range test takes in every id between the two totems, so an id added between them falls
    // under these rules too.
    if ((t >= UnitType::STORM_TOTEM && t <= UnitType::FIRE_TOTEM) || t == UnitType::HOARD_GOBLIN) {
        if (r.attackTimeArray.empty() || r.attackTimeArray[0] <= 0)
            fail("attackTimeArray[0]", "a coin-making type needs a period above 0");
        if (r.demageArray.empty() || r.demageArray[0] < 1) fail("demageArray[0]", "a coin-making type makes at least 1 coin");
    }
    if (has(flyingDeathTypes, t) && !r.isFlying) fail("isFlying", "this type dies as a flyer, so it must fly");
    if ((t == UnitType::BARREL_THROWER || t == UnitType::POWDER_KEG || t == UnitType::DEMOLISHER) &&
        r.demageArray.size() > 2 && r.demageArray[2] <= 0)
        fail("demageArray[2]", "a barrel thrower's blast needs damage");
    // For this type demageArray[0] is read as a period, not as damage.
    if (t == UnitType::BROODMOTHER && (r.demageArray.empty() || r.demageArray[0] < 2))
        fail("demageArray[0]", "the egg period must be at least 2");
}

// The record is stored even when loading failed, so a broken file is read and logged once rather
// than at each call.
const ManData& get(int type) {
    auto& recs = records();
    auto it = recs.find(type);
    if (it != recs.end()) return it->second;
    ManData r;
    std::vector<std::string> problems;
    // A number out of range never reaches the file system, but it gets its own stored empty record
    // like a broken file.
    if (type < 1 || type > LAST_TYPE) {
        problems.push_back("unit type " + std::to_string(type) + " is not a unit type (1 to " +
                           std::to_string(LAST_TYPE) + ")");
        r = safeEmpty(type);
    } else if (!loadRecordFile(type, r, problems)) {
        r = safeEmpty(type);
    }
    if (!problems.empty()) standIns().insert(type);
    for (const auto& p : problems) plat::log("units: " + p);
    return recs.emplace(type, std::move(r)).first->second;
}

// The get() call comes first because standIns knows a type only after it has been loaded.
bool readable(int type) {
    get(type);
    return !standIns().count(type);
}

// get() puts the record in the map first; otherwise operator[] would add a default one with empty
// lists. A change made through this reference is seen by all who hold the record.
ManData& mutableRecord(int type) {
    get(type);
    return records()[type];
}

// Asks only whether the text can be read, without parsing it: a malformed record exists but is not
// readable().
bool exists(int type) {
    if (type < 1 || type > LAST_TYPE) return false;
    std::string text, err;
    return plat::readAssetText(recordPath(type), text, err);
}

std::vector<std::string> validateAll() {
    std::vector<std::string> problems;
    for (int t = 1; t <= LAST_TYPE; ++t) {
        ManData r;
        // A record that failed its form is incomplete, so the checks by type would only add
        // misleading lines.
        if (!loadRecordFile(t, r, problems)) continue;
        checkRecord(r, recordPath(t), problems);
    }
    return problems;
}

// Both go together, so that a type is loaded and judged afresh at its next use.
void reset() {
    records().clear();
    standIns().clear();
}

}  // namespace ManDataStore
