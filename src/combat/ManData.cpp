#include "combat/ManData.h"

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "combat/UnitTypes.h"
#include "core/DataReader.h"
#include "core/UnitsLoader.h"
#include "core/Utils.h"
#include "platform/Runtime.h"

namespace ManDataStore {
namespace {

using nlohmann::json;

// A record with every list at the length the battle indexes, so that a type
// without a readable record still makes a harmless unit.
ManData safeEmpty(int type) {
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

std::map<int, ManData>& records() {
    static std::map<int, ManData> r;
    return r;
}

// Field readers: each appends "<file>: <field>: <what>" on a problem.
struct Reader {
    const json& doc;
    const std::string& file;
    std::vector<std::string>& problems;

    void fail(const std::string& field, const std::string& what) const {
        problems.push_back(file + ": " + field + ": " + what);
    }
    const json* get(const std::string& key, bool optional = false) const {
        auto it = doc.find(key);
        if (it == doc.end()) {
            if (!optional) fail(key, "missing");
            return nullptr;
        }
        return &*it;
    }
    static bool finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
    void number(const std::string& key, double& out) const {
        if (const json* v = get(key)) {
            if (finite(*v)) out = v->get<double>();
            else fail(key, "expected a number");
        }
    }
    void whole(const std::string& key, int& out, int lo, int hi, bool optional = false) const {
        const json* v = get(key, optional);
        if (!v) return;
        if (!finite(*v) || v->get<double>() != std::floor(v->get<double>())) return fail(key, "expected a whole number");
        const double d = v->get<double>();
        if (d < lo || d > hi) return fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<int>(d);
    }
    void flag(const std::string& key, bool& out) const {
        if (const json* v = get(key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else fail(key, "expected true or false");
        }
    }
    void list(const std::string& key, std::vector<double>& out, size_t minLen, size_t maxLen) const {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_array() || v->size() < minLen || v->size() > maxLen) {
            const std::string n = minLen == maxLen ? std::to_string(minLen)
                                                   : std::to_string(minLen) + " to " + std::to_string(maxLen);
            return fail(key, "expected a list of " + n + " numbers");
        }
        out.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            if (!finite((*v)[i])) return fail(key + "[" + std::to_string(i + 1) + "]", "expected a number");
            out.push_back((*v)[i].get<double>());
        }
    }
    void point(const std::string& key, ManData::Point& out) const {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_object()) return fail(key, "expected {x, y}");
        for (const char* axis : {"x", "y"}) {
            auto it = v->find(axis);
            if (it == v->end() || !finite(*it)) fail(key + "." + axis, "expected a number");
            else (axis[0] == 'x' ? out.x : out.y) = it->get<double>();
        }
    }
    void text(const std::string& key, std::string& out) const {
        if (const json* v = get(key)) {
            if (v->is_string()) out = v->get<std::string>();
            else fail(key, "expected a text");
        }
    }
};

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
    if (r.timeToAttackArray && static_cast<int>(r.timeToAttackArray->size()) >= anim - 3)
        return (*r.timeToAttackArray)[static_cast<size_t>(anim - 4)];
    return r.timeToAttack;
}

}  // namespace

std::string recordPath(int type) { return "data/units/Man" + std::to_string(type) + ".json"; }

bool parseRecord(const std::string& text, const std::string& file, int type, ManData& out,
                 std::vector<std::string>& problems) {
    const size_t before = problems.size();
    std::string why;
    auto doc = DataReader::parse(text, why);
    if (!doc) {
        problems.push_back(file + ": " + why);
        return false;
    }
    if (!doc->is_object()) {
        problems.push_back(file + ": expected an object of fields");
        return false;
    }
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (!knownFields().count(it.key())) problems.push_back(file + ": " + it.key() + ": unknown field");

    ManData r;
    r.type = type;
    const Reader rd{*doc, file, problems};
    if (const json* a = rd.get("animArray")) {
        if (!a->is_array() || a->empty() || a->size() > 9) {
            rd.fail("animArray", "expected a list of 1 to 9 {start, length}");
        } else {
            for (size_t i = 0; i < a->size(); ++i) {
                const json& e = (*a)[i];
                const std::string at = "animArray[" + std::to_string(i + 1) + "]";
                ManData::Anim anim;
                if (!e.is_object()) {
                    rd.fail(at, "expected {start, length}");
                    continue;
                }
                auto s = e.find("start"), l = e.find("length");
                if (s == e.end() || !s->is_number_integer() || s->get<long long>() < 1 || s->get<long long>() > 10000)
                    rd.fail(at + ".start", "expected a whole number from 1 to 10000");
                else
                    anim.start = s->get<int>();
                if (l == e.end() || !l->is_number_integer() || l->get<long long>() < 1 || l->get<long long>() > 1000)
                    rd.fail(at + ".length", "expected a whole number from 1 to 1000");
                else
                    anim.length = l->get<int>();
                r.animArray.push_back(anim);
            }
        }
    }
    rd.list("attackTimeArray", r.attackTimeArray, 3, 7);
    rd.list("attackDistanceArray", r.attackDistanceArray, 4, 4);
    rd.flag("isHaveSecondAttack", r.isHaveSecondAttack);
    rd.list("demageArray", r.demageArray, 4, 4);
    rd.list("randomDemageArray", r.randomDemageArray, 4, 4);
    rd.whole("armorType", r.armorType, 0, 3);
    rd.number("armor", r.armor);
    rd.flag("isFlying", r.isFlying);
    rd.number("cost", r.cost);
    rd.number("speed", r.speed);
    rd.whole("timeToAttack", r.timeToAttack, 1, 1000);
    rd.number("maxHp", r.maxHp);
    rd.whole("coinsCount", r.coinsCount, 0, 1000);
    rd.point("firePoint", r.firePoint);
    rd.point("hartPoint", r.hartPoint);
    rd.text("Name", r.Name);
    if (const json* v = rd.get("timeToAttackArray", true)) {
        if (!v->is_array() || v->size() != 6) {
            rd.fail("timeToAttackArray", "expected a list of 6 frame numbers");
        } else {
            std::vector<int> frames;
            for (size_t i = 0; i < 6; ++i) {
                const json& f = (*v)[i];
                if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > 1000)
                    rd.fail("timeToAttackArray[" + std::to_string(i + 1) + "]", "expected a frame number from 1 to 1000");
                else
                    frames.push_back(f.get<int>());
            }
            if (frames.size() == 6) r.timeToAttackArray = frames;
        }
    }
    for (const char* key : {"unitWidth", "unitHeight"}) {
        if (const json* v = rd.get(key, true)) {
            if (!Reader::finite(*v) || v->get<double>() <= 0) rd.fail(key, "expected a number above 0");
            else (key[4] == 'W' ? r.unitWidth : r.unitHeight) = v->get<double>();
        }
    }
    if (const json* v = rd.get("leftOrRight", true)) {
        if (!v->is_number_integer() || (v->get<long long>() != 1 && v->get<long long>() != -1))
            rd.fail("leftOrRight", "expected 1 or -1");
        else
            r.leftOrRight = v->get<int>();
    }
    if (r.maxHp <= 0 && problems.size() == before) rd.fail("maxHp", "must be above 0");
    if (r.speed < 0) rd.fail("speed", "must not be negative");
    if (problems.size() != before) return false;
    out = std::move(r);
    return true;
}

void checkRecord(const ManData& r, const std::string& file, std::vector<std::string>& problems) {
    using namespace UnitTypes;
    const int t = r.type;
    auto fail = [&](const std::string& field, const std::string& what) {
        problems.push_back(file + ": " + field + ": " + what);
    };
    // The animations the type plays.
    size_t anims = 4;
    const bool usesRanged = r.isHaveSecondAttack || isHealer(t) || t == 61 || t == 90;
    const bool usesSpecial = has(specialAttackTypes, t) || has(castUnitsArray, t);
    if (usesRanged) anims = 5;
    if (usesSpecial) anims = 6;
    if (isHeroBody(t)) anims = 9;
    if (r.animArray.size() < anims)
        fail("animArray", "needs " + std::to_string(anims) + " animations for this type, has " +
                              std::to_string(r.animArray.size()));
    // Attack kinds used, each with a cooldown longer than the time to its hit.
    std::vector<int> kinds;
    if (t != 64) kinds.push_back(1);
    if (usesRanged && t != 90) kinds.push_back(2);
    if (usesSpecial && t != 90) kinds.push_back(3);
    if (isHeroBody(t)) kinds.insert(kinds.end(), {3, 4, 5, 6});
    for (int k : kinds) {
        const size_t idx = static_cast<size_t>(k);  // entry k + 1, 0-based k
        const std::string at = "attackTimeArray[" + std::to_string(k + 1) + "]";
        if (r.attackTimeArray.size() <= idx) {
            fail(at, "missing: the type attacks with kind " + std::to_string(k));
            continue;
        }
        const int anim = 3 + k;
        if (static_cast<int>(r.animArray.size()) < anim) continue;
        const int hit = hitFrame(r, anim);
        if (r.attackTimeArray[idx] <= hit)
            fail(at, "cooldown " + std::to_string(static_cast<int>(r.attackTimeArray[idx])) +
                         " is not longer than the time to its hit frame " + std::to_string(hit));
    }
    // Hit frames within their animations.
    for (int anim = 4; anim <= static_cast<int>(r.animArray.size()); ++anim) {
        const int hit = hitFrame(r, anim);
        if (hit > r.animArray[static_cast<size_t>(anim - 1)].length)
            fail(r.timeToAttackArray ? "timeToAttackArray[" + std::to_string(anim - 3) + "]" : "timeToAttack",
                 "hit frame " + std::to_string(hit) + " lies beyond animation " + std::to_string(anim) + " of " +
                     std::to_string(r.animArray[static_cast<size_t>(anim - 1)].length) + " frames");
    }
    if (r.armor > 20) fail("armor", "at most 20");
    if (r.armor < -20) fail("armor", "at least -20");
    if (has(towerUnitTypes, t) && r.cost <= 0) fail("cost", "a tower unit needs a price above 0");
    if (!has(towerUnitTypes, t) && !isHeroBody(t) && !has(notEnemyTypes, t) && r.coinsCount < 1)
        fail("coinsCount", "an enemy type pays at least 1 coin");
    if (has(castUnitsArray, t) && (r.attackTimeArray.empty() || r.attackTimeArray[0] <= 0))
        fail("attackTimeArray[1]", "a casting type needs a cast period above 0");
    if ((t >= 58 && t <= 60) || t == 62) {
        if (r.attackTimeArray.empty() || r.attackTimeArray[0] <= 0)
            fail("attackTimeArray[1]", "a coin-making type needs a period above 0");
        if (r.demageArray.empty() || r.demageArray[0] < 1) fail("demageArray[1]", "a coin-making type makes at least 1 coin");
    }
    if (has(flyingDeathTypes, t) && !r.isFlying) fail("isFlying", "this type dies as a flyer, so it must fly");
    if ((t == 16 || t == 17 || t == 18) && r.demageArray.size() > 2 && r.demageArray[2] <= 0)
        fail("demageArray[3]", "a barrel thrower's blast needs damage");
    if (t == 31 && (r.demageArray.empty() || r.demageArray[0] < 2)) fail("demageArray[1]", "the egg period must be at least 2");
}

const ManData& get(int type) {
    auto& recs = records();
    auto it = recs.find(type);
    if (it != recs.end()) return it->second;
    ManData r;
    std::vector<std::string> problems;
    if (type < 1 || type > LAST_TYPE) {
        problems.push_back("unit type " + std::to_string(type) + " is not a unit type (1 to " +
                           std::to_string(LAST_TYPE) + ")");
        r = safeEmpty(type);
    } else if (!loadRecordFile(type, r, problems)) {
        r = safeEmpty(type);
    }
    for (const auto& p : problems) plat::log("units: " + p);
    return recs.emplace(type, std::move(r)).first->second;
}

ManData& mutableRecord(int type) {
    get(type);
    return records()[type];
}

bool exists(int type) {
    if (type < 1 || type > LAST_TYPE) return false;
    std::string text, err;
    return plat::readAssetText(recordPath(type), text, err);
}

std::vector<std::string> validateAll() {
    std::vector<std::string> problems;
    for (int t = 1; t <= LAST_TYPE; ++t) {
        ManData r;
        if (!loadRecordFile(t, r, problems)) continue;
        checkRecord(r, recordPath(t), problems);
    }
    return problems;
}

void installAnimArrayProvider() {
    UnitsLoader::setAnimArrayProvider(
        [](const std::string& key) -> std::optional<std::vector<UnitsLoader::FrameRange>> {
            int type = 0;
            try {
                size_t used = 0;
                type = std::stoi(key, &used);
                if (used != key.size()) return std::nullopt;
            } catch (...) {
                return std::nullopt;
            }
            if (type < 1 || type > LAST_TYPE) return std::nullopt;
            std::vector<UnitsLoader::FrameRange> ranges;
            for (const auto& a : get(type).animArray) ranges.push_back({a.start, a.length});
            return ranges;
        });
}

void reset() { records().clear(); }

}  // namespace ManDataStore
