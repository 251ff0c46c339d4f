// Stand-in bodies until the unit's concerns land in their own files.
#include "combat/GameUnit.h"

const std::vector<int> GameUnit::IMBA_UNITS_ARRAY = {133, 79, 80, 100, 114, 63, 58, 59, 60, 61, 64, 65, 66};
const std::vector<int> GameUnit::notLifeUnitsArray = {33, 34, 64, 58, 59, 60, 70, 90, 92, 93, 115, 107};
const std::vector<int> GameUnit::combinateUnitsArray = {63, 133};
const std::vector<int> GameUnit::ANIMAL_PASIV_SPELL_UNITS_ARRAY = {71, 72, 73, 74, 121, 68, 131, 132, 137, 118};
double GameUnit::SPIKE_DEMAGE = GameUnit::SPIKE_DEMAGE_CONST;
double GameUnit::ANGRY_DEMAGE = GameUnit::ANGRY_DEMAGE_CONST;
double GameUnit::ARCHERS_FISS_DIST = 30;

GameUnitPtr GameUnit::create() { return std::make_shared<GameUnit>(); }
const ManData& GameUnit::getManData(int t) { return ManDataStore::get(t); }
int GameUnit::getManCost(int t) { return static_cast<int>(ManDataStore::get(t).cost); }
bool GameUnit::isLifeUnit(int) { return true; }
void GameUnit::playMeeleSound() {}
void GameUnit::stopMeeleSound() {}

void GameUnit::initMan(int unitType, const UnitPath& path, double startPoint, int unitTeam, bool bot,
                       UnitPoint random) {
    type = unitType;
    pointToGo = path;
    currentPoint = startPoint;
    team = unitTeam;
    isBot = bot;
    randomPoint = random;
    const ManData& d = ManDataStore::get(unitType);
    hp = maxHp = d.maxHp;
    coinsCount = d.coinsCount;
    if (!path.empty()) {
        size_t i = static_cast<size_t>(startPoint) >= 1 ? static_cast<size_t>(startPoint) - 1 : 0;
        if (i >= path.size()) i = path.size() - 1;
        x = path[i].x * (bot ? 1.28 : 1) + random.x;
        y = path[i].y * (bot ? 1.28 : 1) + random.y;
    }
}
void GameUnit::doSome() {}
void GameUnit::deleteIt() {
    isDead = true;
    isCanDelete = true;
}
void GameUnit::haveDemage(double, int, int) {}
void GameUnit::death(int, int) {}
void GameUnit::addHp(double, bool) {}
void GameUnit::stun(int, bool, int) {}
void GameUnit::setFire(double, int, int) {}
void GameUnit::setPoison(double, int, int) {}
void GameUnit::slaw(double, int) {}
void GameUnit::setFear(int) {}
void GameUnit::setSleep(int) {}
void GameUnit::setUnAll() {}
void GameUnit::eventManClick() {}
bool GameUnit::isPlayMeeleSound() const { return false; }
void GameUnit::moveTo(double, double, bool, bool) {}
void GameUnit::attackTarget(const GameUnitPtr&) {}
void GameUnit::goStay() {}
void GameUnit::goWayPoints(int) {}
UnitPoint GameUnit::getNextPosition(int) const { return {x, y}; }
EffectSpritePtr GameUnit::addEffect(double, double, const std::string&, bool) { return nullptr; }
void GameUnit::removeEffect(const std::string&) {}
void GameUnit::setSelected() {}
void GameUnit::setUnSelected() {}
void GameUnit::sayText(const std::string&) {}
GameUnitPtr GameUnit::createSomeFriends(int, int, bool, const std::string&) { return nullptr; }
void GameUnit::changeChildrensParent(const GameUnitPtr&) {}
void GameUnit::castMagic(double, double, int) {}
int GameUnit::getDemage(int) { return 0; }
void GameUnit::addDemage(double) {}
