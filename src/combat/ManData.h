// The unit-type record: everything fixed about one unit type, read from
// data/units/Man<type>.json on first use and shared by every reader for the
// rest of the run. Battle units copy its lists and never write it; only the
// hero code writes the records of hero-body types (through mutableRecord).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GameData.h"

struct ManData {
    struct Anim {
        int start = 1;
        int length = 1;
    };
    struct Point {
        double x = 0, y = 0;
    };

    int type = 0;
    std::vector<Anim> animArray;               // entry k: sequence "move" + k
    std::vector<double> attackTimeArray;       // [1] special period, [k + 1] cooldown of kind k
    std::vector<double> attackDistanceArray;   // 4: search, ranged reach, engage, melee slot
    bool isHaveSecondAttack = false;
    std::vector<double> demageArray;           // 4 columns
    std::vector<double> randomDemageArray;     // 4 columns
    int armorType = 0;
    double armor = 0;
    bool isFlying = false;
    double cost = 0;
    double speed = 0;
    int timeToAttack = 1;
    double maxHp = 0;
    int coinsCount = 0;
    Point firePoint;
    Point hartPoint;
    std::string Name;
    // Optional fields.
    std::optional<std::vector<int>> timeToAttackArray;  // 6 hit frames, animations 4..9
    double unitWidth = 20;
    double unitHeight = 20;
    std::optional<int> leftOrRight;
};

namespace ManDataStore {

// Unit types are numbered 1 to LAST_TYPE.
constexpr int LAST_TYPE = GameData::kUnitTypes;
// The path of a type's record under the asset root: "data/units/Man<type>.json".
std::string recordPath(int type);
// Reads and checks one record text. On failure answers false with every
// problem in problems, each naming the file and the field.
bool parseRecord(const std::string& text, const std::string& fileLabel, int type, ManData& out,
                 std::vector<std::string>& problems);
// The checks a record must pass beyond its own form: what the battle asks
// of its type (animations, attack times, hit frames, prices, coins).
void checkRecord(const ManData& r, const std::string& fileLabel, std::vector<std::string>& problems);
// Installs the unit sheets' animation ranges from the records
// (UnitsLoader::setAnimArrayProvider). With the battle's units
// (ManDataSheets.cpp), not the content readers: it needs the sprite cache.
void installAnimArrayProvider();

// The record of a type, loaded on first use. A type without a readable
// record is logged once and answered with an empty record (type 0 fields),
// so a broken data file never takes a battle down; --validate-data reports it.
const ManData& get(int type);
ManData& mutableRecord(int type);  // hero code only
bool exists(int type);
// The type's record was read and passed its form checks: not the stand-in
// a broken record gets (whose problems the validator already reports).
bool readable(int type);
// Every record under data/units/, checked; one line per problem.
std::vector<std::string> validateAll();
void reset();  // tests

}  // namespace ManDataStore
