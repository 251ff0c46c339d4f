// Stand-in bodies until the battle engine lands: a battle that holds its
// lists and state and does nothing else.
#include "battle/GameEngine.h"

#include <algorithm>
#include <cmath>

#include "core/GameData.h"

namespace GameEngine {
namespace {
Battle& battleValue() {
    static Battle b;
    return b;
}
bool g_active = false;
}  // namespace

double Rng::uniform() { return std::generate_canonical<double, 53>(eng_); }
int Rng::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(uniform() * (hi - lo + 1));
}

double DEMAGE_RANGE() { return 15 * GameData::SCALE_CONST; }
Battle& current() { return battleValue(); }
bool active() { return g_active; }

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn&) {
    battleValue() = Battle{};
    battleValue().stage = parent;
    g_active = true;
}
void remove() {
    battleValue() = Battle{};
    g_active = false;
}
MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& p, const MenuManager::BackFn& b, const MenuManager::ScreenExtra&) { showMenu(p, b); },
            [] { remove(); }};
}

void pauseGame(bool paused) { current().isPause = paused; }
void setSpeed(int s) { current().speedConst = s; }
void startNextWave() {}
void eventMonsterPass(int lives) { current().monstersLeft = std::max(0, current().monstersLeft - lives); }
void addMoney(double n) { current().money = std::max(0, current().money + static_cast<int>(n)); }
void createMonet(double, double, int) {}
void addGold(int) {}
void eventManDie(const GameUnitPtr&) {}
void createSkeletomWhithAnim(int, int, const std::string&, int, const UnitPath&, double, double, int, int,
                             UnitPoint, int, bool, int, std::optional<SpawnRecord>) {}

GameUnitPtr createMan(const UnitPath& road, int unitType, double startPoint, int team, bool isBot,
                      UnitPoint randomPoint) {
    if (unitType < 1) return nullptr;
    auto u = GameUnit::create();
    u->initMan(unitType, road, startPoint, team, isBot, randomPoint);
    current().manArray.push_back(u);
    return u;
}
GameUnitPtr createManInPos(double x, double y, int unitType, int team, UnitPoint randomPoint) {
    return createMan({{x, y}}, unitType, 1, team, false, randomPoint);
}
TowerPtr createTower(double x, double y, int kind) {
    auto t = Tower::create();
    t->setParams(kind, x, y);
    current().towerArray.push_back(t);
    return t;
}
HpOutPtr createHpOut(double, double, const std::string&, const std::string&, const std::vector<double>&) {
    return nullptr;
}
void fireBallFall(double, double, double, double, double, double, int, int, const plat::GroupPtr&, int, int) {}
void createRocket(double, double, double, double, int, const GameUnitPtr&, double, double, double, int, int) {}
void addTrap(const TrapEntryPtr& trap) { current().trapsArray.push_back(trap); }

bool bigBum(double, double, double, double, int, bool, int) { return false; }
void setStun(double, double, double, int, bool, int, int) {}
void setPoison(double, double, double, double, bool, int) {}
void setSlow(double, double, double, double, int, bool, int) {}
void setFire(double, double, double, double, bool, int) {}
void setFear(double, double, double, int, bool, int) {}
void setSleep(double, double, double, int, bool, int) {}
bool heelSomeOne(double, double, double, double, int, bool, bool, bool) { return false; }
bool isNeedHeel(double, double, double, int) { return false; }
bool testDistToUnitType(double, double, double, int, int) { return false; }
bool setDemage(double, int, double, double, int, int) { return false; }
void setEffectMultiLight(double, double, int, double, int) {}
void setEffectsElectric(double, double, double, double) {}

std::vector<GameUnitPtr> getUnits(double, double, double, int, bool) { return {}; }
GameUnitPtr getUnitInPos(double, double, double, int, bool) { return nullptr; }
GameUnitPtr getUnitInCube(double, double, int, bool) { return nullptr; }
GameUnitPtr findFirstTarget(double, double, int) { return nullptr; }
bool isInCube(double x, double y, double cx, double cy, double hw, double hh) {
    return std::abs(x - cx) < hw && std::abs(y - cy) < hh;
}
double dist2(double x1, double y1, double x2, double y2) {
    double dx = x1 - x2, dy = 1.33 * (y1 - y2);
    return dx * dx + dy * dy;
}
bool isPlayMeeleSound() { return false; }
bool isEnemyHere() { return false; }
void unlockTower(int) {}
double normRotation(double a) { return a; }

}  // namespace GameEngine
