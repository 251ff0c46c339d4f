// A tower post: up to three defenders of one branch, their grades, their
// re-spawns and statues, a rally point, and the radial menu that hires,
// upgrades, sells and moves them. Source: Tower.cpp (post and defenders) and
// TowerMenu.cpp (the menu, upgrades and orders).
#pragma once

#include <memory>
#include <vector>

#include "combat/GameUnit.h"
#include "platform/Display.h"

class Tower;
using TowerPtr = std::shared_ptr<Tower>;

class Tower : public std::enable_shared_from_this<Tower> {
public:
    static TowerPtr create();  // `new`
    static bool isNotLocked(int unitType, int level);

    void setParams(int towerType, double px, double py);
    bool isFull() const;
    void eventBalanceChanged();
    void showMenu();
    void hideTweenMenu();
    void hideMenu();
    bool isMenuShown() const { return menuShown; }
    void youWariorDied(const GameUnitPtr& unit);
    void callFriendsForHelp(double tx, double ty);
    void setUnitsToMove();
    void doSome();
    void remove();

    int type = 1;
    double x = 0, y = 0;
    double attackDistance = 0;
    std::vector<GameUnitPtr> mansArray;  // defender by slot (null: empty slot)
    bool menuShown = false;
    plat::GroupPtr mcTower;
    bool removed = false;
};
