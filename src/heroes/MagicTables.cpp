/*
 * Answers questions about a magic from fixed tables. The aim comes from membership in three id
 * lists, while cost and cooldown come from one row per magic, looked up by find and indexed by the
 * clamped level. Nothing changes after start-up, so the queries can be made in any order. The
 * lists are global objects, so static initialisers elsewhere shouldn't read them: they may not be
 * filled yet.
 */
#include "heroes/MagicTables.h"

#include <algorithm>
#include <array>

#include "core/GameData.h"
#include "core/MagicIds.h"
#include "core/UnitTypeIds.h"

namespace MagicTables {

// Magics aimed at a spot on the ground. An id in either unit list counts as a unit magic first, so
// adding it here as well would have no effect.
const std::vector<int> zoneMagics = {MagicId::HEALING_WARD, MagicId::STORM, MagicId::RAISE_DEAD, MagicId::PARASITE,
                                     MagicId::BONE_TOTEM, MagicId::SHOCKWAVE, MagicId::STRAW_CURSE,
                                     MagicId::DJINN_COMET, MagicId::FLAME_LANCE, MagicId::ARROW_RAIN,
                                     MagicId::BLAST_ARROW, MagicId::LEAP_STUN};
// DEATH_STAMP and LIFE_EXCHANGE stand in this list and the next, which is how aimOf comes to let
// them target either side.
const std::vector<int> enemyUnitsMagics = {MagicId::CHAIN_LIGHTNING, MagicId::DEATH_STAMP, MagicId::LIFE_EXCHANGE,
                                           MagicId::ENTHRALL, MagicId::DRAINING_LIGHTNING, MagicId::SNIPER_ARROW,
                                           MagicId::THOUSAND_CUTS, MagicId::FALLING_SIGN};
const std::vector<int> friendUnitsMagics = {MagicId::DEATH_STAMP, MagicId::LIFE_OFFERING, MagicId::LIFE_EXCHANGE,
                                            MagicId::DOLLS_OF_WAR, MagicId::BLOOD_PACT};
// Indexed by level minus one, so the order is the order of strength by level. The caller clamps to
// 1..4; removing an entry means changing that clamp too.
const std::vector<int> friendTypeArray = {UnitType::DIRE_LIZARD, UnitType::CAVE_BEAR, UnitType::GIANT_BOAR,
                                          UnitType::THUNDER_HAWK};
// Two entries for levels 1 and 2; the caller clamps to that range.
const std::vector<int> beastTypeArray = {UnitType::GREY_WOLF, UnitType::SHADOW_PANTHER};

namespace {

using Row = std::array<int, 4>;
// The position in each row is the level minus one. The cooldown row comes first, so swapped rows
// would still compile.
struct Entry {
    int type;
    Row cool, mana;
};

// Built on the first call and kept for the whole run, so pointers to its rows stay valid.
const std::vector<Entry>& table() {
    static const std::vector<Entry> t = {
        {MagicId::CHAIN_LIGHTNING, {50, 40, 30, 20}, {30, 40, 50, 60}},
        {MagicId::HEALING_WARD, {60, 50, 40, 30}, {30, 40, 50, 60}},
        {MagicId::MINE, {50, 40, 30, 10}, {20, 20, 20, 20}},
        {MagicId::STORM, {120, 120, 0, 0}, {100, 100, 0, 0}},
        {MagicId::RAISE_DEAD, {80, 70, 60, 50}, {40, 50, 60, 70}},
        {MagicId::PARASITE, {100, 90, 80, 70}, {50, 60, 70, 80}},
        {MagicId::DEATH_STAMP, {50, 40, 30, 20}, {30, 30, 25, 20}},
        {MagicId::BONE_TOTEM, {120, 120, 5, 5}, {120, 120, 10, 10}},
        {MagicId::CALL_OF_THE_WILD, {140, 140, 140, 140}, {80, 75, 70, 65}},
        {MagicId::WARDENS_HORN, {110, 100, 90, 80}, {90, 85, 80, 75}},
        {MagicId::LIFE_OFFERING, {60, 50, 40, 30}, {30, 30, 25, 20}},
        {MagicId::BEAST_FORM, {120, 120, 5, 5}, {80, 80, 10, 10}},
        {MagicId::SHOCKWAVE, {90, 80, 60, 50}, {40, 45, 50, 50}},
        {MagicId::THUNDERCLAP, {90, 80, 60, 50}, {40, 45, 50, 50}},
        {MagicId::LIFE_EXCHANGE, {60, 50, 40, 30}, {20, 20, 20, 20}},
        {MagicId::ENTHRALL, {100, 95, 90, 85}, {80, 75, 70, 65}},
        {MagicId::DOLLS_OF_WAR, {80, 60, 50, 40}, {70, 60, 50, 40}},
        {MagicId::STRAW_CURSE, {50, 50, 50, 50}, {60, 50, 40, 30}},
        {MagicId::STAMPEDE, {70, 60, 0, 0}, {70, 50, 10, 10}},
        {MagicId::DJINN_COMET, {80, 70, 60, 50}, {180, 190, 200, 210}},
        {MagicId::FALLING_SIGN, {70, 60, 50, 40}, {160, 160, 160, 160}},
        {MagicId::DRAINING_LIGHTNING, {90, 85, 80, 75}, {180, 170, 160, 150}},
        {MagicId::TRIPLE_SHOT, {120, 100, 0, 0}, {240, 200, 0, 0}},
        {MagicId::FLAME_LANCE, {80, 70, 60, 50}, {80, 70, 60, 50}},
        {MagicId::ELEMENTAL_FURY, {140, 130, 120, 110}, {50, 60, 70, 80}},
        {MagicId::WHIRLWIND, {70, 65, 60, 50}, {80, 70, 60, 50}},
        {MagicId::DEEP_FREEZE, {150, 150, 0, 0}, {150, 150, 10, 10}},
        {MagicId::THOUSAND_CUTS, {90, 80, 70, 60}, {60, 50, 40, 30}},
        {MagicId::BLOOD_PACT, {60, 50, 40, 30}, {20, 20, 20, 20}},
        {MagicId::BLADE_STORM, {100, 100, 5, 5}, {100, 70, 10, 10}},
        {MagicId::ARROW_RAIN, {120, 120, 120, 120}, {70, 60, 50, 40}},
        {MagicId::SNIPER_ARROW, {60, 60, 60, 60}, {40, 40, 40, 40}},
        {MagicId::BLAST_ARROW, {120, 120, 120, 120}, {70, 60, 50, 40}},
        {MagicId::GROUND_BLAST, {80, 70, 60, 50}, {60, 50, 40, 30}},
        {MagicId::WAR_CRY, {80, 70, 60, 50}, {60, 50, 40, 30}},
        {MagicId::LEAP_STUN, {80, 70, 60, 50}, {60, 50, 40, 30}},
    };
    return t;
}

// A plain search by id. Null means the magic has no row, which the callers turn into 0 or false.
const Entry* find(int magicType) {
    for (const Entry& e : table())
        if (e.type == magicType) return &e;
    return nullptr;
}

bool in(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// Both unit lists are tested before either is decided on, or a magic in both would come out as
// Enemy only. The ground list comes next, and an id in no list, such as MINE, is Instant.
Aim aimOf(int magicType) {
    const bool enemy = in(enemyUnitsMagics, magicType), friendly = in(friendUnitsMagics, magicType);
    if (enemy && friendly) return Aim::Any;
    if (enemy) return Aim::Enemy;
    if (friendly) return Aim::Friend;
    if (in(zoneMagics, magicType)) return Aim::Zone;
    return Aim::Instant;
}

// CHAIN_LIGHTNING at level 2 reads entry 1 and gives 40; level 9 is clamped to 4 and gives 20.
// Some rows hold 0 for high levels, so a 0 doesn't prove that the magic is unknown; isActive tells
// that.
int coolDown(int magicType, int level) {
    const Entry* e = find(magicType);
    return e ? e->cool[static_cast<size_t>(std::clamp(level, 1, 4) - 1)] : 0;
}

// Same lookup in the mana row. The cost may rise or fall with the level: CHAIN_LIGHTNING goes from
// 30 to 60, DEATH_STAMP from 30 down to 20.
int manaCost(int magicType, int level) {
    const Entry* e = find(magicType);
    return e ? e->mana[static_cast<size_t>(std::clamp(level, 1, 4) - 1)] : 0;
}

// Both tests are needed: the row shows there are numbers to use, and GameData rules out the
// passives.
bool isActive(int magicType) { return find(magicType) && !GameData::isPassiveMagic(magicType); }

}  // namespace MagicTables
