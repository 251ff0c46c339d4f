// The unit's module part: its shared lists and numbers, the record access
// and the damage arithmetic every caller shares.
#include "combat/GameUnit.h"

#include <cmath>

#include "combat/GameUnitInternal.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

const std::vector<int> GameUnit::IMBA_UNITS_ARRAY = {133, 79, 80, 100, 114, 63, 58, 59, 60, 61, 64, 65, 66};
const std::vector<int> GameUnit::notLifeUnitsArray = {33, 34, 64, 58, 59, 60, 70, 90, 92, 93, 115, 107};
const std::vector<int> GameUnit::combinateUnitsArray = {63, 133};
const std::vector<int> GameUnit::ANIMAL_PASIV_SPELL_UNITS_ARRAY = {71, 72, 73, 74, 121, 68, 131, 132, 137, 118};
double GameUnit::SPIKE_DEMAGE = GameUnit::SPIKE_DEMAGE_CONST;
double GameUnit::ANGRY_DEMAGE = GameUnit::ANGRY_DEMAGE_CONST;
double GameUnit::ARCHERS_FISS_DIST = 30;
GameUnit::Hooks GameUnit::hooks;

GameUnitPtr GameUnit::create() { return std::make_shared<GameUnit>(); }
const ManData& GameUnit::getManData(int t) { return ManDataStore::get(t); }
int GameUnit::getManCost(int t) { return Utils::toInt(ManDataStore::get(t).cost); }
bool GameUnit::isLifeUnit(int t) { return !UnitTypes::has(notLifeUnitsArray, t); }

int GameUnit::getPlusDemage(double d) { return static_cast<int>(std::floor(d * 1.5)); }
int GameUnit::getMinusDemage(double d) { return static_cast<int>(std::floor(d / 1.5)); }
int GameUnit::getArmorBonus(double d, double a) { return static_cast<int>(std::floor(d - 0.05 * a * d)); }

namespace {
// Whether the fight loop may be sounding: only playMeeleSound starts it. While
// it can't be, stopping it would do nothing, so the walk over every unit
// that decides whether to stop it is skipped.
bool g_fightLoopAsked = false;
}  // namespace

void GameUnit::playMeeleSound() {
    g_fightLoopAsked = true;
    SoundManager::playLoopSound("sndFight");
}
void GameUnit::stopMeeleSound() {
    if (!g_fightLoopAsked || GameEngine::isPlayMeeleSound()) return;
    SoundManager::stopLoopSound("sndFight");
    g_fightLoopAsked = false;
}

void GameUnit::setDopDemageTotarget(const GameUnitWeak& target, double demage, int armorKind) {
    auto t = target.lock();
    if (unit_detail::alive(t)) t->haveDemage(demage, armorKind);
}
