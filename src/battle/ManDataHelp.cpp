/*
 * Turns unit records into the words, numbers and colours of a unit's card. The text functions for
 * damage, range and armour add the player's skills, while the colour functions compare bare
 * records with those of the unit's parent in the grade tree. Records are read through rec, and
 * array values through column, which answers 0 for a missing entry. Several functions pick a unit
 * line by a range of type numbers, so the order of the ids in UnitType is part of the logic.
 * Nothing here changes game state.
 */
#include "battle/ManDataHelp.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "combat/GameUnit.h"
#include "core/GameData.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace ManDataHelp {

namespace {

// Ordered from the shortest attack time to the longest; speedWord relies on this.
const std::array<const char*, 5> attackSpeedArray = {"very fast", "fast", "average", "slow", "very slow"};
// The first two steps share a word on purpose of the index: six range steps yield five different
// words.
const std::array<const char*, 6> attackRangeArray = {"very short", "very short", "short",
                                                     "average",    "long",       "very long"};
// Indexed by a record's armorType, so the order must match those numbers.
const std::array<const char*, 4> armorArray = {"chaotic", "light", "heavy", "magic"};

// Types from CLERIC to THORNWARDEN have no second attack, and their cards show "none" for kind 2.
bool noSecond(int type, int kind) { return kind == 2 && type >= UnitType::CLERIC && type <= UnitType::THORNWARDEN; }

// Skills are numbered from 1. A number outside the array counts as level 0, which leaves the
// card's values unchanged.
int skill(int n) {
    GameData& gd = GameData::get();
    if (n < 1 || n > static_cast<int>(gd.SkillsBooleanArray.size())) return 0;
    return gd.skillLevel(n);
}

double column(const std::vector<double>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0; }

const ManData& rec(int type) { return GameUnit::getManData(type); }

double damageOf(int type, int kind) { return column(rec(type).demageArray, kind); }
double timeOf(int type, int kind) { return column(rec(type).attackTimeArray, kind); }
double reachOf(int type) { return column(rec(type).attackDistanceArray, 1); }

// Greater is better unless `smallerBetter`.
plat::Color compare(double mine, double parents, bool smallerBetter = false) {
    // Exact comparison of doubles works here because both values come straight from records, with
    // no arithmetic that could make equal values differ.
    if (mine == parents) return kEqual;
    const bool better = smallerBetter ? mine < parents : mine > parents;
    return better ? kBetter : kWorse;
}

// Indents each line by two spaces: "a" and "b" become "  a \n  b". An empty list gives an empty
// string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += (s.empty() ? "  " : " \n  ") + l;
    return s;
}

// Built once, on the first call, and then shared by reference. An ability is described where a
// line first gains it and may be named alone in later grades, as Splash is from BERSERKER to
// WARBRINGER.
const std::map<int, std::string>& spells() {
    static const std::map<int, std::string> t = [] {
        const std::string slow = "Slow: Slows enemy units attack by 50% and movement by 50% for ";
        std::map<int, std::string> m;
        m[UnitType::BLOODSWORN] = joinLines({"Vampiric Strike: Gains health when it strikes."});
        m[UnitType::BLADESINGER] =
            joinLines({"Vampiric Strike", "Critical Strike: 10% chance of dealing 1000 damage on attack."});
        m[UnitType::BERSERKER] = joinLines({"Splash: Attacks do area effect damage."});
        m[UnitType::WARBRINGER] =
            joinLines({"Splash", "Bash: Chance that a Thornmaul will stun an enemy for 4 seconds."});
        m[UnitType::WARCHIEF] =
            joinLines({"Splash", "Bash", "Potion: Near death, drinks a potion that restores health."});
        m[UnitType::LONGBOWMAN] =
            joinLines({"Fire Arrows: 20% chance of setting target on fire, causing it to lose 3 health per second."});
        m[UnitType::SHARPSHOOTER] =
            joinLines({"Toxic Arrows: Poisons an enemy, causing them to take 150 damage over ten seconds."});
        m[UnitType::DEADEYE] = joinLines({"Toxic Arrows", "Sharp Shot: 20% chance to do triple damage on attack."});
        const std::string shards = "Shards: Projectile explodes into fragments in the air, dealing area effect damage.";
        const std::string explosive = "Explosive: On death, his barrel explodes dealing damage to nearby units.";
        m[UnitType::BARREL_THROWER] = joinLines({shards, explosive});
        m[UnitType::POWDER_KEG] = joinLines({"Shards", "Explosive"});
        m[UnitType::DEMOLISHER] =
            joinLines({"Shards", "Explosive", "Flare: Shoots rocks smothered in napalm, setting fire to enemy units."});
        m[UnitType::APPRENTICE] = joinLines({slow + "2 seconds."});
        m[UnitType::MAGE] = joinLines({slow + "4 seconds."});
        m[UnitType::WIZARD] = joinLines({slow + "6 seconds."}) + " ";
        m[UnitType::CLERIC] =
            joinLines({"Divine Aura: Heals nearby friendly units for 5 health a second, removes all negative "
                       "effects they may have."});
        m[UnitType::WAR_PRIEST] =
            joinLines({"Priestly Aura: Heals nearby friendly units for 7 health a second, removes all negative "
                       "effects they may have.",
                       "All friendly units within the aura have their attack increased by 20%."});
        m[UnitType::THORNWARDEN] =
            joinLines({"Druidic Aura: Heals nearby friendly units for 9 health a second, removes all negative "
                       "effects they may have.",
                       "Fighting Aura",
                       "Vengeance Aura: Gives friendly units around the Druid an aura, which wounds enemy melee "
                       "non-magical attackers."});
        m[UnitType::THUNDERLORD] =
            joinLines({"Chain Lightning: Hurls a bolts of lightning at an enemy, which then jumps to others "
                       "nearby. Each jump deals less damage."});
        m[UnitType::GROVE_DRUID] = joinLines(
            {"Chain Lightning", "Lightning Beast: Summons a Lighting Beast to attack the Archmage's enemies."});
        m[UnitType::EMBER_DRAKE] =
            joinLines({"Splash: Attacks do area effect damage.",
                       "Fire breath: setting their  on fire, causing it to lose hit points every second"});
        m[UnitType::BOMBARD] = joinLines({"Fear: Has a chance to startle target enemy so it makes them to run away"});
        return m;
    }();
    return t;
}

}  // namespace

// Gives the grade a type grows from. First grades are their own parent, and 0 means that the type
// is not in the table. A parent may have several successors: KNIGHT leads to both SHIELDGUARD and
// BERSERKER. A new type needs an entry here, or its card will compare it with itself.
int parentOf(int type) {
    // Types 17 and 18 grow from 16 and 17: that is the grade tree of the
    // cannon line, so their cards compare against their real predecessors.
    static const std::map<int, int> parents = {
        {UnitType::FOOTMAN, UnitType::FOOTMAN}, {UnitType::MAN_AT_ARMS, UnitType::FOOTMAN},
        {UnitType::KNIGHT, UnitType::MAN_AT_ARMS}, {UnitType::SHIELDGUARD, UnitType::KNIGHT},
        {UnitType::BERSERKER, UnitType::KNIGHT}, {UnitType::BLOODSWORN, UnitType::SHIELDGUARD},
        {UnitType::BLADESINGER, UnitType::BLOODSWORN}, {UnitType::WARBRINGER, UnitType::BERSERKER},
        {UnitType::WARCHIEF, UnitType::WARBRINGER}, {UnitType::ARCHER, UnitType::ARCHER},
        {UnitType::BOWMAN, UnitType::ARCHER}, {UnitType::LONGBOWMAN, UnitType::BOWMAN},
        {UnitType::MARKSMAN, UnitType::LONGBOWMAN}, {UnitType::BARREL_THROWER, UnitType::LONGBOWMAN},
        {UnitType::SHARPSHOOTER, UnitType::MARKSMAN}, {UnitType::DEADEYE, UnitType::SHARPSHOOTER},
        {UnitType::POWDER_KEG, UnitType::BARREL_THROWER}, {UnitType::DEMOLISHER, UnitType::POWDER_KEG},
        {UnitType::APPRENTICE, UnitType::APPRENTICE}, {UnitType::MAGE, UnitType::APPRENTICE},
        {UnitType::WIZARD, UnitType::MAGE}, {UnitType::CLERIC, UnitType::WIZARD},
        {UnitType::STORMCALLER, UnitType::WIZARD}, {UnitType::WAR_PRIEST, UnitType::CLERIC},
        {UnitType::THORNWARDEN, UnitType::WAR_PRIEST}, {UnitType::THUNDERLORD, UnitType::STORMCALLER},
        {UnitType::GROVE_DRUID, UnitType::THUNDERLORD}, {UnitType::EMBER_DRAKE, UnitType::EMBER_DRAKE},
        {UnitType::HOARD_GOBLIN, UnitType::HOARD_GOBLIN}, {UnitType::BOMBARD, UnitType::BOMBARD},
        {UnitType::CROSSBOWMAN, UnitType::CROSSBOWMAN}, {UnitType::ARBALIST, UnitType::CROSSBOWMAN},
        {UnitType::SIEGE_ARCHER, UnitType::ARBALIST}, {UnitType::PIKEMAN, UnitType::PIKEMAN},
        {UnitType::HALBERDIER, UnitType::PIKEMAN}, {UnitType::IRON_PIKE, UnitType::HALBERDIER},
        {UnitType::OUTRIDER, UnitType::OUTRIDER}, {UnitType::LANCER, UnitType::OUTRIDER},
        {UnitType::PALADIN_RIDER, UnitType::LANCER}, {UnitType::WALKING_ENT, UnitType::WALKING_ENT},
    };
    auto it = parents.find(type);
    return it == parents.end() ? 0 : it->second;
}

std::string speedWord(double attackTime) {
    // Each 30 units of attack time move the word one step: 45 gives floor(1.5) + 1 = 2, "fast",
    // and from 120 on it is "very slow". The index has to stay within 1 to 5 for the array.
    const int i = Utils::toInt(std::floor(attackTime / 30) + 1, 1, 5);
    return attackSpeedArray[std::max(1, i) - 1];
}

std::optional<std::string> rangeWord(double reach) {
    // Written as a negation so that a NaN also ends here, as well as any reach below 100.
    if (!(reach >= 100)) return std::nullopt;
    // Each 35 units beyond 100 are one step: 240 gives 140 / 35 + 1 = 5, "long". Reaches from 100
    // up to 170 fall in the first two steps and read the same.
    const int i = Utils::toInt(std::floor((reach - 100) / 35) + 1, 1, 6);
    return std::string(attackRangeArray[i - 1]);
}

std::string getManTextDemage(int type, int kind) {
    if (noSecond(type, kind)) return "none";
    // Each skill level adds 10%, with a different skill for each of the three lines. Types outside
    // these ranges keep the factor 1.
    double factor = 1;
    if (type >= UnitType::FOOTMAN && type <= UnitType::WARCHIEF) factor = 1 + skill(9) * 0.1;
    else if (type >= UnitType::ARCHER && type <= UnitType::DEMOLISHER) factor = 1 + skill(2) * 0.1;
    else if (type >= UnitType::APPRENTICE && type <= UnitType::GROVE_DRUID) factor = 1 + skill(11) * 0.1;
    const double d = damageOf(type, kind) * factor;
    const double r = column(rec(type).randomDemageArray, kind) * factor;
    // The upper end is rounded down after adding, not from two rounded parts. A base of 15 and a
    // spread of 5 with skill level 1 give 16.5 and 5.5, shown as "16-22".
    return std::to_string(static_cast<long long>(std::floor(d))) + "-" +
           std::to_string(static_cast<long long>(std::floor(d + r)));
}

// Shows the recorded attack time; unlike damage and range, no skill alters it.
std::string getManTextSpeed(int type, int kind) {
    if (noSecond(type, kind)) return "none";
    return speedWord(timeOf(type, kind));
}

// Has two ways to say there is no range: the text "none" for types from CLERIC to THORNWARDEN, and
// no value at all when the reach is below 100.
std::optional<std::string> getManTextRange(int type) {
    if (type >= UnitType::CLERIC && type <= UnitType::THORNWARDEN) return std::string("none");
    double r = reachOf(type);
    // The skill is applied before the word is chosen, so it can lift a unit to the next word: a
    // reach of 200 is "short", and with level 1 it becomes 220, "average".
    if (type >= UnitType::ARCHER && type <= UnitType::DEMOLISHER) r *= 1 + skill(6) * 0.1;
    else if (type >= UnitType::APPRENTICE && type <= UnitType::GROVE_DRUID) r *= 1 + skill(3) * 0.1;
    return rangeWord(r);
}

std::string getManTextArmor(int type) {
    const int k = rec(type).armorType;
    // An armour type outside the table reads as the first entry, "chaotic".
    return k >= 0 && k < static_cast<int>(armorArray.size()) ? armorArray[k] : armorArray[0];
}

double getArmorTextAmount(int type) {
    double a = rec(type).armor;
    // Skill 1 adds one flat point per level, not a percentage, and only from FOOTMAN to WARCHIEF.
    if (type >= UnitType::FOOTMAN && type <= UnitType::WARCHIEF) a += skill(1);
    return a;
}

// Both possible results are static strings, so the reference stays valid after the call. Types
// without an entry get the empty one.
const std::string& spellsText(int type) {
    static const std::string none;
    auto it = spells().find(type);
    return it == spells().end() ? none : it->second;
}

// A type without a parent compares with itself: every value reads equal.
static int parentOrSelf(int type) {
    const int p = parentOf(type);
    return p == 0 ? type : p;
}

// The colours leave skills out on both sides, so they show what the grade itself brings.
plat::Color getFieldLifeColor(int type) { return compare(rec(type).maxHp, rec(parentOrSelf(type)).maxHp); }
plat::Color getFieldDemageColor(int type, int kind) {
    return compare(damageOf(type, kind), damageOf(parentOrSelf(type), kind));
}
// The value is a time between attacks, so the smaller one is marked as better.
plat::Color getFieldReloadinColor(int type, int kind) {
    return compare(timeOf(type, kind), timeOf(parentOrSelf(type), kind), true);
}
// A skill can raise the armour number on the card while this colour still reads equal, because
// getArmorTextAmount adds the skill and this does not.
plat::Color getFieldArmorColor(int type) { return compare(rec(type).armor, rec(parentOrSelf(type)).armor); }
plat::Color getFieldDistanceColor(int type) { return compare(reachOf(type), reachOf(parentOrSelf(type))); }

}  // namespace ManDataHelp
