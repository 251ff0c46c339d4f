// The unit's module part: its shared lists and numbers, the record access
// and the damage arithmetic every caller shares.
#include "combat/GameUnit.h"

#include <cmath>

#include "combat/GameUnitInternal.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

// Defines the values that all units share and small helpers that need no particular unit. The
// lists are filled during static initialisation, so static initialisers in other source files must
// not rely on them. The damage helpers only calculate and leave applying the result to their
// caller, while setDopDemageTotarget passes damage on to a living target. The two sound methods
// work as a pair through one flag.
const std::vector<int> GameUnit::IMBA_UNITS_ARRAY = {UnitType::THE_MIREWIGHT, UnitType::THE_PALE_QUEEN,
                                                     UnitType::THE_PALE_KING, UnitType::FROST_TYRANT,
                                                     UnitType::SANDWORM_TYRANT, UnitType::MIRE_HEART,
                                                     UnitType::STORM_TOTEM, UnitType::BONE_TOTEM, UnitType::FIRE_TOTEM,
                                                     UnitType::LAKE_HORROR, UnitType::OLD_GATE,
                                                     UnitType::OGRE_CHIEFTAIN, UnitType::OGRE_WARLORD};
// isLifeUnit reads this list, and a type counts as living unless it is named here, so a new
// lifeless type has to be added.
const std::vector<int> GameUnit::notLifeUnitsArray = {UnitType::BONE_CALLER, UnitType::RISEN_BONES, UnitType::OLD_GATE,
                                                      UnitType::STORM_TOTEM, UnitType::BONE_TOTEM,
                                                      UnitType::FIRE_TOTEM, UnitType::FIRE_ELEMENTAL,
                                                      UnitType::WALKING_ENT, UnitType::STONE_ELEMENTAL,
                                                      UnitType::BONE_CATAPULT, UnitType::SKELETON,
                                                      UnitType::G_SKELETON};
const std::vector<int> GameUnit::combinateUnitsArray = {UnitType::MIRE_HEART, UnitType::THE_MIREWIGHT};
const std::vector<int> GameUnit::ANIMAL_PASIV_SPELL_UNITS_ARRAY = {UnitType::DIRE_LIZARD, UnitType::CAVE_BEAR,
                                                                   UnitType::GIANT_BOAR, UnitType::THUNDER_HAWK,
                                                                   UnitType::BRANN_THE_BEASTLORD, UnitType::GREY_WOLF,
                                                                   UnitType::SHADOW_PANTHER, UnitType::THORN_SPITTER,
                                                                   UnitType::EMBER_HOUND, UnitType::LOYAL_HOUND};
// These start from their constants but can be changed while running, and a change affects every
// unit at once.
double GameUnit::SPIKE_DEMAGE = GameUnit::SPIKE_DEMAGE_CONST;
double GameUnit::ANGRY_DEMAGE = GameUnit::ANGRY_DEMAGE_CONST;
double GameUnit::ARCHERS_FISS_DIST = 30;
GameUnit::Hooks GameUnit::hooks;

// The unit derives from enable_shared_from_this, so it must be owned by a shared pointer before it
// can hand out pointers to itself.
GameUnitPtr GameUnit::create() { return std::make_shared<GameUnit>(); }
const ManData& GameUnit::getManData(int t) { return ManDataStore::get(t); }
int GameUnit::getManCost(int t) { return Utils::toInt(ManDataStore::get(t).cost); }
bool GameUnit::isLifeUnit(int t) { return !UnitTypes::has(notLifeUnitsArray, t); }

// Rounds down, so 7 gives 10 (from 10.5).
int GameUnit::getPlusDemage(double d) { return static_cast<int>(std::floor(d * 1.5)); }
// Rounds down as well, so it doesn't exactly undo getPlusDemage: 7 goes up to 10 and comes back as
// 6.
int GameUnit::getMinusDemage(double d) { return static_cast<int>(std::floor(d / 1.5)); }
// Returns the damage left after armour, not the part taken off. Each point removes 5 percent: 50
// damage against 4 points leaves 40, and 20 points leave 0.
int GameUnit::getArmorBonus(double d, double a) { return static_cast<int>(std::floor(d - 0.05 * a * d)); }

namespace {
// Whether the fight loop may be sounding: only playMeeleSound starts it. While
// it can't be, stopping it would do nothing, so the walk over every unit
// that decides whether to stop it is skipped.
bool g_fightLoopAsked = false;
}  // namespace

// The loop has to be started through here, because stopMeeleSound does nothing while the flag is
// unset.
void GameUnit::playMeeleSound() {
    g_fightLoopAsked = true;
    SoundManager::playLoopSound("sndFight");
}
void GameUnit::stopMeeleSound() {
    // The cheap flag is tested first. If the battle still wants the sound, the flag stays set so
    // that a later call can stop the loop.
    if (!g_fightLoopAsked || GameEngine::isPlayMeeleSound()) return;
    SoundManager::stopLoopSound("sndFight");
    g_fightLoopAsked = false;
}

void GameUnit::setDopDemageTotarget(const GameUnitWeak& target, double demage, int armorKind) {
    // The lock keeps the target in existence until the call returns, even if this damage kills it.
    // A target that is already gone is skipped.
    auto t = target.lock();
    if (unit_detail::alive(t)) t->haveDemage(demage, armorKind);
}
