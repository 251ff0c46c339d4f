// Stand-in bodies until the tower lands.
#include "combat/Tower.h"

TowerPtr Tower::create() { return std::make_shared<Tower>(); }
bool Tower::isNotLocked(int, int) { return true; }
void Tower::setParams(int towerType, double px, double py) {
    type = towerType;
    x = px;
    y = py;
}
bool Tower::isFull() const { return false; }
void Tower::eventBalanceChanged() {}
void Tower::showMenu() { menuShown = true; }
void Tower::hideTweenMenu() { menuShown = false; }
void Tower::hideMenu() { menuShown = false; }
void Tower::youWariorDied(const GameUnitPtr&) {}
void Tower::callFriendsForHelp(double, double) {}
void Tower::setUnitsToMove() {}
void Tower::doSome() {}
void Tower::remove() { removed = true; }
