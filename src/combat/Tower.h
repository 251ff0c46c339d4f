// A tower post: up to three defenders of one branch, their grades, their
// re-spawns and statues, a rally point, and the radial menu that hires,
// upgrades, sells and moves them. Source: Tower.cpp (post and defenders) and
// TowerMenu.cpp (the menu, upgrades and orders).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/GameUnit.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

class Tower;
using TowerPtr = std::shared_ptr<Tower>;

// What the tower needs of modules that live above it or beside it (hint
// bubbles, help pages, the hero manager's order marker, the unit panel, the
// level's roads). Each defaults to doing nothing, so a tower works in a
// battle that has not wired them; the battle installs the real ones.
struct TowerServices {
    // Level roads in the design grid, one point list per road, road order.
    std::function<std::vector<UnitPath>()> levelRoads;
    // Hint bubbles: show one anchored at a content point; hide those of an id.
    std::function<void(int helpId, const std::string& sheet, double x, double y)> showSmallHelp;
    std::function<void(int helpId)> hideSmallHelps;
    // In-battle help page by id.
    std::function<void(int pageId)> showHelpPage;
    // The single order marker: on a unit (at its heart) when unit is given.
    std::function<void(double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
                       const GameUnitPtr& unit)>
        addOrderMarker;
    std::function<void()> removeOrderMarker;
    std::function<void()> hideInfoPanel;
};
TowerServices& towerServices();

class Tower : public std::enable_shared_from_this<Tower> {
public:
    static TowerPtr create();  // `new`
    static bool isNotLocked(int unitType, int level);
    // The part of the money spent that selling returns (the army skill 8
    // adds 5 % a level).
    static double sellShare();

    void setParams(int towerType, double px, double py);
    bool isFull() const;
    void eventBalanceChanged();
    void showMenu();
    void hideTweenMenu();
    void hideMenu();
    // Open and not on its way out: a closing menu counts as closed.
    bool isMenuShown() const { return menuShown && !menuClosing; }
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

    // ---- module data ---------------------------------------------------------
    static constexpr double ROAD_HEIGHT = 70;
    // The statues stand in the tower's shade: dark, yet light enough that
    // the stone figure under the tint still shows who stands there.
    static constexpr plat::Color kStatueTint{140 / 255.0, 140 / 255.0, 140 / 255.0, 1};
    static constexpr int kSlots = 3;
    static constexpr int kLockRows = 32;
    // Statue offset of each slot from the tower, by tower type 1..4.
    static const std::vector<std::vector<UnitPoint>> STATUE_POINTS_ARRAY;
    // Unit types offered for an empty slot, by tower type 1..4.
    static const std::vector<std::vector<int>> startMansArray;
    // The grades a defender can move to ({0}: a last grade), by tower type
    // and grade index (tower 1: unit type; tower 3: unit type - 80).
    static std::vector<int> gradesOf(int towerType, int gradeIndex);
    // The first level on which a unit type may be hired (1 for types never locked).
    static int firstFreeLevel(int unitType);
    // Row L: the unit types still locked on level L (1..32), ascending.
    static const std::vector<int>& lockRow(int level);
    // Frees a unit type on a level for the rest of the run.
    static void unlockTower(int unitType, int level);
    static void resetLocks();  // rows as at start-up (tests)
    static std::vector<int> getNewUnits(int level);
    // Hiring discount of the army skills.
    static double bonusCost(int unitType);
    static int priceOf(int unitType);

    // The rally point search over the roads (design grid); the result is in
    // battle px. Absent when no scanned point lies within reach.
    static std::optional<UnitPoint> findClosedPointOn(const std::vector<UnitPath>& roads, double towerX,
                                                      double towerY, int unitType);
    // The place of a slot's defender around the formation centre.
    static UnitPoint formationOffset(int slot, double radius, int slotCount = kSlots, bool order = false);

    // ---- tower state ---------------------------------------------------------
    int maxMans = 3;
    double formationRadius = 15;
    std::array<std::shared_ptr<plat::Image>, kSlots> statuesArray{};
    std::array<int, kSlots> reloadTimeArray{600, 600, 600};
    std::array<int, kSlots> reloadTimerArray{0, 0, 0};
    std::array<std::shared_ptr<plat::Image>, kSlots> reloadClocksArray{};
    UnitPoint rallyPoint;
    int moneySpent = 0;
    int selectedSlot = 1;
    plat::GroupPtr imageGroup;
    std::shared_ptr<plat::Image> towerImage;

    // ---- post operations -----------------------------------------------------
    void loadTowerSkin(double px, double py);
    bool sellTower();
    // What a sale passes to addMoney: the sold share of moneySpent.
    double saleRefund() const;
    void removeManChildrens();
    void eventIconClick(int unitType);
    GameUnitPtr createNewMan(int unitType, int slot, bool isUpgrade = false, bool isNew = true);
    UnitPoint findClosedPoint(int unitType) const;
    bool isCanPay(int unitType) const;
    void selectChildrens();
    void unSelectChildrens();
    void setSettings();
    void unloadTower();
    void loadTower();
    void addTimersToStatues();
    void createStatue(int unitType, int slot);
    void removeStatue(int slot);
    void doTimers();
    void eventReloadingComplette(int slot);
    void playSomeVoiseSound();
    // A still of one frame of an effect sheet (a placeholder when the sheet
    // can't be read), so it can be tinted.
    static std::shared_ptr<plat::Image> sheetStill(plat::Group* parent, const std::string& sheet, int frame,
                                                   double lx, double ly);
    int occupiedSlots() const { return static_cast<int>(mansArray.size()); }
    int statuesCount() const;
    UnitPoint statuePoint(int slot) const;

    // ---- menu (TowerMenu.cpp) --------------------------------------------------
    // One buy, option or current-type icon of the open menu.
    struct MenuIcon {
        std::shared_ptr<plat::Image> icon;
        std::shared_ptr<plat::Text> price;
        std::shared_ptr<plat::Image> lock;
        int unitType = 0;
        int slot = 0;  // current-type icons
        bool isOption = false;
        bool isCurrent = false;
        bool isLocked = false;
        bool helpShown = false;
        bool enabled = true;
        int iconListener = 0, lockListener = 0;
    };
    using MenuIconPtr = std::shared_ptr<MenuIcon>;

    static int lastHelpId;
    plat::GroupPtr menuGroup;
    std::shared_ptr<plat::Image> menuFrame, rangeCircle, sellButton, moveButton;
    std::shared_ptr<plat::Text> sellValue;
    bool sellHelpShown = false;
    int sellListener = 0, moveListener = 0;
    std::vector<MenuIconPtr> menuIcons;  // live icons only, in the order added
    plat::TransitionHandle zoomIn, zoomOut;
    bool menuClosing = false;  // the zoom-out runs: icons inert, a second close ignored
    int stageListener = 0;
    std::shared_ptr<plat::Rect> touchCatcher;

    void recalculateGrades();
    void eventMenuShowed();
    // The menu's zoom in or out; `then` runs on this tower if it still exists.
    plat::TransitionHandle zoomMenuTo(double scale, void (Tower::*then)());
    bool eventStageCloseMenu(const plat::TouchEvent& ev);
    void removeListeners();
    void addUpgradeIcons();
    void addGradeMenu();
    void eventCurrentTypeClick(const MenuIconPtr& icon);
    void removeNewGradesIcons();
    void eventCurrentTypeClickIcon(int gradeIndex, const MenuIconPtr& tapped);
    void addSellButton();
    void eventSellClick();
    void eventMoveToClick();
    void addListenerToStage();
    bool isHaveSecondAttackUnits() const;
    void eventStageClickMoveTo(const plat::TouchEvent& ev);
    // The touch handler's work at a point in battle px: phase Began/Moved
    // previews, Ended ends the order mode and places the order through
    // PlayerActions::Rally.
    void moveOrderAt(plat::TouchPhase phase, double px, double py);
    // The order itself, at a point the move order accepts (PlayerActions::Rally).
    void placeMoveOrder(double px, double py);
    bool isInAttackRange(double px, double py, bool withEnemy = false) const;
    void addStartMenu();
    MenuIconPtr addUpgradeIcon(double ix, double iy, int unitType, bool isOption = false);
    void eventLockClick(const MenuIconPtr& icon);
    void resetHelps();
    void eventGradeClick(const MenuIconPtr& icon);
    void showCircle();
    void hideCircle();
    void addMenuSircle();
    // The menu's own pieces go; the tower's state is left alone.
    void clearMenuElements();
    void endMoveOrder();
    bool iconEnabled(int unitType) const;

private:
    bool defenderPassesRange(const GameUnitPtr& man, double px, double py) const;
    static UnitPoint moveLimit(double tx, double ty, double attackDistance, double px, double py);
};
