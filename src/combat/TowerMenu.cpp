// The tower's radial menu: buy, grade and option icons with prices and
// locks, the sell and move buttons, the zoom in and out, and the move order
// that places the rally point or sends the defenders at an enemy.
//
// Closing has its own state: while the zoom-out runs the icons are inert and
// a second close changes nothing, and an icon taken off the menu is dropped
// from menuIcons, so a later money change can't paint it again.
#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "battle/PlayerActions.h"
#include "battle/TimeController.h"
#include "combat/Tower.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/multitouch.h"
#include "core/pinchlib.h"
#include "widgets/MaskedBack.h"

namespace {

constexpr double kIconY = -48.64;  // -38 x 1.28
// Both zooms last this long, as opening and closing go through zoomMenuTo.
constexpr double kMenuZoomMs = 300;
// With the icons at -48.64, an option opens at -108.64, measured from the post.
constexpr double kOptionRise = 60;  // upgrade options open this far above the tapped icon
constexpr double kIconHalf = 32;    // half an icon cell
const plat::Color kWhite{1, 1, 1, 1};
const plat::Color kGrey{100 / 255.0, 100 / 255.0, 100 / 255.0, 1};

// An empty list counts as 0, so in defenderPassesRange a defender without ranges adds nothing to
// the tower's own reach.
double firstOf(const std::vector<double>& v) { return v.empty() ? 0 : v.front(); }

// The hook may be unset, and then hiding a help does nothing; callers needn't test for it.
void hideHelps(int id) {
    if (auto& f = towerServices().hideSmallHelps) f(id);
}

// A touch handler that acts at the end of the touch and consumes every phase.
template <class Fn>
int onTap(const plat::ObjectPtr& obj, const std::weak_ptr<Tower>& weak, Fn fn, bool consume = true) {
    // A missing object gives 0, which the rest of the menu reads as "no listener to remove".
    if (!obj) return 0;
    // The listener holds the tower weakly, so an icon still on screen never keeps a dead tower
    // alive. Once the tower is gone or removed, the touch is left unconsumed.
    return obj->addTouchListener([weak, fn, consume](const plat::TouchEvent& ev) {
        auto t = weak.lock();
        if (!t || t->removed) return false;
        if (ev.phase == plat::TouchPhase::Ended) fn(*t);
        return consume;
    });
}

// Takes the object off the screen but leaves the caller's pointer as it was, so a field has to be
// set to null afterwards by whoever owns it.
void dropObject(const plat::ObjectPtr& o, int listener = 0) {
    if (!o) return;
    if (listener) o->removeTouchListener(listener);
    o->removeSelf();
}

// How far each of a pair of upgrade options stands beside the tapped icon.
double optionSpread(const plat::DisplayObject& tapped) { return (tapped.width() + 5) / 2; }

// Gives the object's own origin in content coordinates, where the help bubble is placed; a null
// object gives 0, 0.
plat::Point contentOf(const plat::ObjectPtr& o) {
    return o ? o->localToContent(0, 0) : plat::Point{};
}

// A post near the top-right corner would open its icons under the top bar's
// buttons, which lie above the world and take the taps, and a post by any
// edge would open them past it. The menu first moves back onto the screen, then down or left,
// whichever is the shorter way, until what can be tapped in it (with the
// upgrade options that open above the current-type icons, a pair of them
// reaching optionSpread beyond the icon on each side) is clear of the
// buttons. Called at scale 1, before the zoom-in.
void keepClearOfTheBar(plat::Group& menu, bool withOptions, double optionSpread) {
    plat::Group* parent = menu.parent();
    if (!parent) return;
    // Only what takes taps and the prices under them count: the frame may
    // lie under the bar or past the edge.
    plat::Bounds box{1e9, 1e9, -1e9, -1e9};
    // The box starts inside out, so the first child that counts sets all four sides. If none
    // counts it stays inverted, and the check after the loop leaves the menu where it is.
    for (const auto& k : menu.children()) {
        if (!k || (!k->hasTouchListeners() && !dynamic_cast<const plat::Text*>(k.get()))) continue;
        const plat::Bounds kb = k->contentBounds();
        box = {std::min(box.xMin, kb.xMin), std::min(box.yMin, kb.yMin), std::max(box.xMax, kb.xMax),
               std::max(box.yMax, kb.yMax)};
    }
    if (box.xMax <= box.xMin) return;
    // The options don't exist yet when the menu opens, so their room is reserved here: 60 + 32 =
    // 92 units above the topmost counted child, and the spread on both sides.
    if (withOptions) {
        box.yMin -= kOptionRise + kIconHalf;
        box.xMin -= optionSpread;
        box.xMax += optionSpread;
    }
    // The shift is gathered in content coordinates and applied once at the end. On each axis one
    // edge wins: right before left, top before bottom.
    plat::Point shift{0, 0};
    const double left = -INDENT(), right = GW() + INDENT();  // the visible screen
    if (box.xMax > right) shift.x = right - box.xMax;
    else if (box.xMin < left) shift.x = left - box.xMin;
    if (box.yMin < 0) shift.y = -box.yMin;  // options above a post by the top edge
    else if (box.yMax > GH()) shift.y = GH() - box.yMax;  // the sell button under a post by the bottom
    // The bar test must see the box where the screen edges have already pushed it, or the two
    // corrections could work against each other.
    box = {box.xMin + shift.x, box.yMin + shift.y, box.xMax + shift.x, box.yMax + shift.y};
    const plat::Bounds bar = TimeController::buttonsArea();
    constexpr double gap = 4;
    // An empty bar area is skipped, and boxes that merely touch don't count as overlapping.
    if (bar.xMax > bar.xMin && box.xMax > bar.xMin && box.xMin < bar.xMax && box.yMax > bar.yMin &&
        box.yMin < bar.yMax) {
        // Say the bar ends at y 50 and starts at x 690, and the box has its top at 30 and its
        // right side at 700. Then down = 50 + 4 - 30 = 24 and aside = 700 - 686 = 14, so the menu
        // goes 14 to the left. A tie goes down.
        const double down = bar.yMax + gap - box.yMin, aside = box.xMax - (bar.xMin - gap);
        if (down <= aside) shift.y += down;
        else shift.x -= aside;
    }
    // The menu's x and y are in its parent's coordinates. Converting two points and taking their
    // difference keeps the parent's scale and cancels its offset, so a scrolled or zoomed world
    // still gets the right shift.
    const plat::Point a = parent->contentToLocal(0, 0), b = parent->contentToLocal(shift.x, shift.y);
    menu.x += b.x - a.x;
    menu.y += b.y - a.y;
}

}  // namespace

// Decides the tint only. A tap on a grey icon that isn't locked still goes through to the purchase
// action.
bool Tower::iconEnabled(int unitType) const {
    return isCanPay(unitType) && isNotLocked(unitType, GameData::get().CurrentLevel);
}

void Tower::eventBalanceChanged() { recalculateGrades(); }

// Repaints the purchase icons in place after a money change. Current-type icons have no price and
// keep their colour; isLocked isn't worked out again, since it is set once when the icon is made.
void Tower::recalculateGrades() {
    for (const auto& ic : menuIcons) {
        if (ic->isCurrent || !ic->icon || ic->icon->removed()) continue;
        ic->enabled = iconEnabled(ic->unitType);
        ic->icon->tint = ic->enabled ? kWhite : kGrey;
    }
}

// ---- opening and closing ----------------------------------------------------------

void Tower::showMenu() {
    // menuShown stays true until hideMenu has run, so a call during the zoom-out is ignored too.
    if (menuShown || removed) return;
    const auto& b = GameEngine::current();
    menuGroup = plat::newGroup(b.mcTowersContainer.get());
    menuGroup->x = x;
    menuGroup->y = y;
    menuGroup->name = "towerMenu";
    menuClosing = false;
    addMenuSircle();
    showCircle();
    addUpgradeIcons();
    // Only current-type icons can open options, so a menu of hire icons reserves no room for them.
    double spread = 0;
    bool grades = false;
    for (const MenuIconPtr& i : menuIcons)
        if (i->isCurrent && i->icon) {
            grades = true;
            spread = std::max(spread, optionSpread(*i->icon));
        }
    // Has to come after the icons are added, as it measures them, and before the scale drops to
    // 0.1, which would shrink the measured box.
    keepClearOfTheBar(*menuGroup, grades, spread);

    menuGroup->xScale = menuGroup->yScale = 0.1;
    menuGroup->alpha = 0.1;
    menuShown = true;
    // The handle is kept so that a close during the zoom-in can cancel it. menuShown is already
    // set, because eventMenuShowed tests it.
    zoomIn = zoomMenuTo(1.0, &Tower::eventMenuShowed);
}

// Tweens the scale and the alpha to the same number, then calls the given method: eventMenuShowed
// after opening, hideMenu after closing. The target therefore has to make sense as an alpha as
// well.
plat::TransitionHandle Tower::zoomMenuTo(double scale, void (Tower::*then)()) {
    std::weak_ptr<Tower> weak = weak_from_this();
    plat::Tween tw;
    tw.time = kMenuZoomMs;
    tw.easing = plat::Easing::InExpo;
    tw.xScale = tw.yScale = tw.alpha = scale;
    // Weak, so a running tween doesn't prolong the tower's life; if the tower is gone at the end,
    // nothing is called.
    tw.onComplete = [weak, then] {
        if (auto t = weak.lock()) ((*t).*then)();
    };
    return plat::transitionTo(menuGroup, tw);
}

// Listening for a touch that closes the menu starts only once the zoom-in is over. A non-zero
// stageListener means the listener is already in place, and a second one would lose the first
// one's id.
void Tower::eventMenuShowed() {
    if (!menuShown || menuClosing || removed || stageListener) return;
    auto top = multitouch::topObject();
    if (!top) return;
    std::weak_ptr<Tower> weak = weak_from_this();
    stageListener = top->addTouchListener([weak](const plat::TouchEvent& ev) {
        auto t = weak.lock();
        return t ? t->eventStageCloseMenu(ev) : false;
    });
}

bool Tower::eventStageCloseMenu(const plat::TouchEvent& ev) {
    if (ev.phase != plat::TouchPhase::Began) return false;
    // The listener removes itself on the first touch, so later touches can't ask for a close
    // again. Zeroing the id tells hideMenu there is nothing left to remove.
    if (stageListener) {
        if (auto top = multitouch::topObject()) top->removeTouchListener(stageListener);
        stageListener = 0;
    }
    hideTweenMenu();
    return false;  // the touch still reaches the battlefield
}

// The animated close. It marks the menu as closing, makes the icons inert and cancels the zoom-in,
// so that two tweens don't pull at the same scale; hideMenu then tears everything down when the
// zoom-out ends.
void Tower::hideTweenMenu() {
    if (!menuShown || menuClosing) return;
    menuClosing = true;
    removeListeners();
    hideHelps(lastHelpId);
    plat::cancelTransition(zoomIn);
    // Without a group there is no tween whose end would call hideMenu, so it is called directly.
    if (!menuGroup) {
        hideMenu();
        return;
    }
    zoomOut = zoomMenuTo(0.1, &Tower::hideMenu);
}

// Takes off the listeners but leaves the pictures, which the zoom-out still needs. The ids are
// zeroed, so the second call from clearMenuElements does nothing.
void Tower::removeListeners() {
    for (const auto& ic : menuIcons) {
        if (ic->icon && ic->iconListener) ic->icon->removeTouchListener(ic->iconListener);
        if (ic->lock && ic->lockListener) ic->lock->removeTouchListener(ic->lockListener);
        ic->iconListener = ic->lockListener = 0;
    }
    if (sellButton && sellListener) sellButton->removeTouchListener(sellListener);
    if (moveButton && moveListener) moveButton->removeTouchListener(moveListener);
    sellListener = moveListener = 0;
}

// The immediate close, run at the end of the zoom-out or straight from setUnitsToMove. Both tweens
// are cancelled first, so neither can finish later and act on a menu opened since. It may be
// called with no menu open: only the closing flag and leftover tweens are then reset.
void Tower::hideMenu() {
    plat::cancelTransition(zoomIn);
    plat::cancelTransition(zoomOut);
    if (menuGroup) {
        menuGroup->xScale = menuGroup->yScale = 1;
        menuGroup->alpha = 1;
    }
    menuClosing = false;
    if (!menuShown) return;
    hideHelps(lastHelpId);
    if (stageListener) {
        if (auto top = multitouch::topObject()) top->removeTouchListener(stageListener);
        stageListener = 0;
    }
    clearMenuElements();
    hideCircle();
    menuShown = false;
}

void Tower::clearMenuElements() {
    // Must come before the objects are dropped and the icon list is cleared, as the listener ids
    // are kept in those same records.
    removeListeners();
    for (const auto& ic : menuIcons) {
        dropObject(ic->icon);
        dropObject(ic->price);
        dropObject(ic->lock);
    }
    menuIcons.clear();
    dropObject(menuFrame);
    dropObject(sellButton);
    dropObject(sellValue);
    dropObject(moveButton);
    // dropObject doesn't clear the fields, and a stale pointer here would make a later
    // removeListeners work on a removed object.
    menuFrame = sellButton = moveButton = nullptr;
    sellValue = nullptr;
    sellHelpShown = false;
    if (menuGroup) menuGroup->removeSelf();
    menuGroup = nullptr;
}

void Tower::addMenuSircle() {
    menuFrame = plat::newImage(menuGroup.get(), "images/towers/ramka.png", 0, -4);
}

// Serves both the open menu and the move order. A circle already on screen is kept at its old
// size, so a change of attackDistance shows only after hideCircle.
void Tower::showCircle() {
    if (!rangeCircle) {
        rangeCircle = plat::newImage(GameEngine::current().mcBackContainer.get(), "images/towers/TowerRadius.png", x, y);
        // The picture keeps its own size at an attackDistance of 200; a distance of 150 gives a
        // scale of 0.75.
        rangeCircle->xScale = rangeCircle->yScale = attackDistance / 200;
    }
    selectChildrens();
}

void Tower::hideCircle() {
    unSelectChildrens();
    dropObject(rangeCircle);
    rangeCircle = nullptr;
}

// ---- icons --------------------------------------------------------------------------

void Tower::addUpgradeIcons() {
    // A tower with room left offers hires; a full one offers upgrades, and only for types 1 and 3.
    // Other full towers show just the sell and move buttons, and an empty tower shows neither of
    // those.
    if (statuesCount() < maxMans)
        addStartMenu();
    else if (type == 1 || type == 3)
        addGradeMenu();
    if (statuesCount() >= 1) addSellButton();
}

void Tower::addStartMenu() {
    // Tower types count from 1, so type 1 reads entry 0; a type of 0 would index far outside the
    // array.
    const auto& list = startMansArray[static_cast<size_t>(type - 1)];
    if (list.size() == 1) {
        addUpgradeIcon(0, kIconY, list[0]);
        return;
    }
    const double xs[3] = {-70.4, 0, 70.4};
    // Places fill from the left, and at most three types are shown.
    for (size_t i = 0; i < list.size() && i < 3; ++i) addUpgradeIcon(xs[i], kIconY, list[i]);
}

Tower::MenuIconPtr Tower::addUpgradeIcon(double ix, double iy, int unitType, bool isOption) {
    auto ic = std::make_shared<MenuIcon>();
    ic->unitType = unitType;
    ic->isOption = isOption;
    ic->icon = sheetStill(menuGroup.get(), "towers/GradeIcon", unitType, ix, iy);
    // Made at the icon's own height first, because the text's height is needed to work out where
    // it belongs.
    ic->price = plat::newText(menuGroup.get(), std::to_string(priceOf(unitType)), ix + 1, iy, "Maiandra GD", 15);
    // The price stands clear of the picture, whose figure fills the icon:
    // under a buy icon, on the frame; over an option, as the icon it grew
    // from lies under it.
    const double clear = ic->icon->height() / 2 + ic->price->height() / 2;
    // With an icon 64 high and a price 18 high, clear is 32 + 9 = 41: the price lies 41 below a
    // hire icon or 41 above an option.
    ic->price->y = isOption ? iy - clear : iy + clear;
    ic->enabled = iconEnabled(unitType);
    ic->icon->tint = ic->enabled ? kWhite : kGrey;
    std::weak_ptr<Tower> weak = weak_from_this();
    // The icon record owns the picture and the picture holds the listener, so a strong pointer in
    // the listener would form a cycle and the record would never be freed.
    std::weak_ptr<MenuIcon> wic = ic;
    if (!isNotLocked(unitType, GameData::get().CurrentLevel)) {
        ic->isLocked = true;
        ic->lock = plat::newImage(menuGroup.get(), "images/towers/lock.png", ix + 4, iy + 10);
        // The lock doesn't consume the touch. Should the icon get it as well, eventGradeClick
        // turns it down because isLocked is set.
        ic->lockListener = onTap(
            ic->lock, weak,
            [wic](Tower& t) {
                if (auto i = wic.lock()) t.eventLockClick(i);
            },
            false);
    }
    ic->iconListener = onTap(ic->icon, weak, [wic](Tower& t) {
        if (auto i = wic.lock()) t.eventGradeClick(i);
    });
    menuIcons.push_back(ic);
    return ic;
}

void Tower::addGradeMenu() {
    std::weak_ptr<Tower> weak = weak_from_this();
    // Slots count from 1 and the array from 0. An empty slot is skipped but keeps its place, so
    // slots 1, 2 and 3 stand at -55, 0 and 55 times SCALE_CONST whoever is missing.
    for (int i = 1; i <= occupiedSlots() && i <= maxMans; ++i) {
        const auto& man = mansArray[static_cast<size_t>(i - 1)];
        if (!man) continue;
        auto ic = std::make_shared<MenuIcon>();
        ic->unitType = man->type;
        ic->slot = i;
        ic->isCurrent = true;
        ic->icon = sheetStill(menuGroup.get(), "towers/CurrentTypeIcon", man->type,
                              (-55 + 55 * (i - 1)) * GameData::SCALE_CONST, kIconY);
        std::weak_ptr<MenuIcon> wic = ic;
        ic->iconListener = onTap(ic->icon, weak, [wic](Tower& t) {
            if (auto c = wic.lock()) t.eventCurrentTypeClick(c);
        });
        menuIcons.push_back(ic);
    }
}

void Tower::eventCurrentTypeClick(const MenuIconPtr& icon) {
    if (!menuShown || menuClosing || !icon) return;
    // Options of the icon tapped before go first, so only one icon's options are open at a time.
    removeNewGradesIcons();
    // Remembered for the later tap on an option, whose own record doesn't say which defender is to
    // be upgraded.
    selectedSlot = icon->slot;
    const size_t k = static_cast<size_t>(std::max(1, icon->slot) - 1);
    if (k < mansArray.size() && mansArray[k]) {
        int gi = mansArray[k]->type;
        // Types above 80 share the upgrade list of the type 80 below: 83 looks up 3.
        if (gi > 80) gi -= 80;
        eventCurrentTypeClickIcon(gi, icon);
    }
    SoundManager::playSound("sndButtonOwer");
}

// Rebuilds the list with the icons that stay, instead of erasing from it while walking through it.
// An option loses its listener, picture, price and lock, and any open help is hidden.
void Tower::removeNewGradesIcons() {
    std::vector<MenuIconPtr> kept;
    for (const auto& ic : menuIcons) {
        dropObject(ic->lock, ic->lockListener);
        ic->lock = nullptr;
        ic->lockListener = 0;
        if (!ic->isOption) {
            kept.push_back(ic);
            continue;
        }
        hideHelps(lastHelpId);
        dropObject(ic->icon, ic->iconListener);
        dropObject(ic->price);
    }
    menuIcons = std::move(kept);
}

void Tower::eventCurrentTypeClickIcon(int gradeIndex, const MenuIconPtr& tapped) {
    const std::vector<int> opts = gradesOf(type, gradeIndex);
    // An empty list or a leading 0 means there is nothing to upgrade to.
    if (opts.empty() || opts.front() == 0 || !tapped || !tapped->icon) return;
    const double tx = tapped->icon->x, ty = tapped->icon->y - kOptionRise;
    if (opts.size() == 1) {
        addUpgradeIcon(tx, ty, opts[0], true);
        return;
    }
    // For a tapped icon 64 wide, half is (64 + 5) / 2 = 34.5, so the pair's centres stand 69
    // apart, leaving a gap of 5 between icons of that width.
    const double half = optionSpread(*tapped->icon);
    addUpgradeIcon(tx - half, ty, opts[0], true);
    addUpgradeIcon(tx + half, ty, opts[1], true);
}

void Tower::addSellButton() {
    std::weak_ptr<Tower> weak = weak_from_this();
    sellButton = plat::newImage(menuGroup.get(), "images/towers/sellButton.png", 67.84, 47.36);
    // Rounded down to whole coins: 115 spent at a share of 0.5 gives 57.5 and shows 57.
    sellValue = plat::newText(menuGroup.get(), std::to_string(static_cast<int>(std::floor(moneySpent * sellShare()))), 69.84,
                              70.36, "Maiandra GD", 15);
    moveButton = plat::newImage(menuGroup.get(), "images/towers/moveToIcon.png", -67.84, 42.24);
    sellListener = onTap(sellButton, weak, [](Tower& t) { t.eventSellClick(); });
    moveListener = onTap(moveButton, weak, [](Tower& t) { t.eventMoveToClick(); });
}

// ---- taps ---------------------------------------------------------------------------

void Tower::resetHelps() {
    // helpShown means "the next tap acts". Clearing it everywhere leaves at most one icon or
    // button armed, so going from one to another asks for two taps again.
    for (const auto& ic : menuIcons) ic->helpShown = false;
    sellHelpShown = false;
    hideHelps(lastHelpId);
}

// The first tap shows the help and arms the icon, the second one hires or upgrades. An option
// replaces the defender in selectedSlot, while a hire icon takes the slot after the occupied ones.
// The menu closes after the second tap whatever the action returned.
void Tower::eventGradeClick(const MenuIconPtr& icon) {
    if (!menuShown || menuClosing || !icon || icon->isLocked) return;
    if (!icon->helpShown) {
        resetHelps();
        const plat::Point p = contentOf(icon->icon);
        if (auto& f = towerServices().showSmallHelp) f(icon->unitType, "smallHelps/mcSmallHelpDefenders", p.x, p.y);
        // Kept so that any later close or reset knows which help to hide.
        lastHelpId = icon->unitType;
        icon->helpShown = true;
        SoundManager::playSound("sndButtonOwer");
        return;
    }
    // Too little gold buys nothing; the grey icon was the only warning.
    if (icon->isOption)
        PlayerActions::Upgrade{shared_from_this(), selectedSlot, icon->unitType}.execute();
    else
        PlayerActions::Hire{shared_from_this(), occupiedSlots() + 1, icon->unitType}.execute();
    hideTweenMenu();
}

void Tower::eventSellClick() {
    if (!menuShown || menuClosing) return;
    // Selling takes two taps like a purchase, with the help as the warning in between.
    if (!sellHelpShown) {
        resetHelps();
        const plat::Point p = contentOf(sellButton);
        if (auto& f = towerServices().showSmallHelp) f(1, "smallHelps/SmallHelps", p.x, p.y);
        lastHelpId = 1;
        sellHelpShown = true;
        SoundManager::playSound("sndButtonOwer");
        return;
    }
    PlayerActions::Sell{shared_from_this()}.execute();
}

void Tower::eventLockClick(const MenuIconPtr& icon) {
    if (!menuShown || menuClosing || !icon) return;
    hideHelps(lastHelpId);
    const plat::Point p = contentOf(icon->lock);
    if (auto& f = towerServices().showSmallHelp) f(2, "smallHelps/SmallHelps", p.x, p.y);
    SoundManager::playSound("sndButtonOwer");
    lastHelpId = 2;
}

void Tower::eventMoveToClick() {
    if (!menuShown || menuClosing) return;
    setUnitsToMove();
    SoundManager::playSound("sndButtonOwer");
}

// ---- move order -----------------------------------------------------------------------

void Tower::setUnitsToMove() {
    if (removed) return;
    // The immediate close, not the animated one: a zoom-out would end in hideMenu after the order
    // has begun and take away the range circle that addListenerToStage has just shown.
    hideMenu();
    addListenerToStage();
}

void Tower::addListenerToStage() {
    // The catcher doubles as the sign that an order is under way, so a second call adds nothing
    // and MaskedBack::show stays paired with the hide in endMoveOrder.
    if (touchCatcher) return;
    showCircle();
    touchCatcher = plat::newRect(GameEngine::current().mcEffectsContainer.get(), plat::kScreenW / 2.0,
                                 plat::kScreenH / 2.0, plat::kScreenW, plat::kScreenH);
    touchCatcher->fill = {1, 1, 1, 1};
    touchCatcher->alpha = 0.01;
    touchCatcher->isHitTestable = true;
    touchCatcher->name = "towerMoveCatcher";
    std::weak_ptr<Tower> weak = weak_from_this();
    // Consumes every touch, even once the tower is gone, so nothing below reacts while a place is
    // being chosen.
    touchCatcher->addTouchListener([weak](const plat::TouchEvent& ev) {
        if (auto t = weak.lock()) t->eventStageClickMoveTo(ev);
        return true;
    });
    MaskedBack::show();
}

bool Tower::isHaveSecondAttackUnits() const {
    return std::any_of(mansArray.begin(), mansArray.end(),
                       [](const GameUnitPtr& m) { return m && m->isHaveSecondAttack; });
}

void Tower::eventStageClickMoveTo(const plat::TouchEvent& ev) {
    // A cancelled touch gives no order; the catcher stays and the player can touch again.
    if (ev.phase == plat::TouchPhase::Cancelled) return;
    const plat::Point p = multitouch::getScalePoint({ev.x, ev.y});
    moveOrderAt(ev.phase, p.x, p.y);
}

UnitPoint Tower::moveLimit(double tx, double ty, double reach, double px, double py) {
    const double d = std::sqrt(std::min(GameEngine::dist2(tx, ty, px, py), reach * reach));
    const double phi = std::atan2(py - ty, px - tx);
    return {tx + d * std::cos(phi), ty + d * std::sin(phi) / 1.33};
}

bool Tower::defenderPassesRange(const GameUnitPtr& man, double px, double py) const {
    if (!man) return false;
    const double d = GameEngine::dist2(x, y, px, py);
    if (man->isHaveSecondAttack) {
        // A second attack stretches the reach: 150 for the tower plus a first range of 100
        // compares against 250 squared.
        const double r = attackDistance + firstOf(man->attackDistanceArray);
        return d < r * r;
    }
    // The 1.6 applies to the square, so the distance grows by about 1.26: a reach of 150 accepts
    // up to about 190. moveLimit still brings the rally point back to 150.
    return d < attackDistance * attackDistance * 1.6;
}

// Open ground is judged from the tower alone. With an enemy under the finger one defender able to
// reach it is enough, and a tower with no defenders reaches none.
bool Tower::isInAttackRange(double px, double py, bool withEnemy) const {
    if (!withEnemy) return GameEngine::dist2(x, y, px, py) < attackDistance * attackDistance * 1.6;
    return std::any_of(mansArray.begin(), mansArray.end(),
                       [&](const GameUnitPtr& m) { return defenderPassesRange(m, px, py); });
}

void Tower::endMoveOrder() {
    // With no order under way there is nothing to undo, and MaskedBack and the circle are left
    // alone.
    if (!touchCatcher) return;
    dropObject(touchCatcher);
    touchCatcher = nullptr;
    MaskedBack::hide();
    if (auto& f = towerServices().removeOrderMarker) f();
    hideCircle();
}

void Tower::moveOrderAt(plat::TouchPhase phase, double px, double py) {
    if (removed) return;
    auto& sv = towerServices();
    if (phase == plat::TouchPhase::Ended) {
        if (sv.hideInfoPanel) sv.hideInfoPanel();
        // The order's catcher, marker and circle go before the rally is tried, so they are cleared
        // whether or not it is accepted.
        endMoveOrder();
        const PlayerActions::Result r = PlayerActions::Rally{shared_from_this(), px, py}.execute();
        if (r.error == PlayerActions::Refusal::kOutOfReach) EffectsEngine::createEffect(px, py, "ShowPlaceCross");
        return;
    }
    // From here on it is only a preview: nothing moves until the touch ends.
    if ((phase != plat::TouchPhase::Began && phase != plat::TouchPhase::Moved) || !sv.addOrderMarker) return;
    const auto& layer = GameEngine::current().mcEffectsContainer;
    const GameUnitPtr enemy = GameEngine::getUnitInCube(px, py, TEAM_PLAYER, false);
    const UnitPoint q = moveLimit(x, y, attackDistance, px, py);
    // Out of reach comes first and shows the cross. Next comes an enemy that can be fought, a
    // flying one only if some defender has a second attack. All else is shown as a move to the
    // limited point.
    if (!isInAttackRange(px, py, enemy != nullptr))
        sv.addOrderMarker(px, py, "ShowPlaceCross", layer, nullptr);
    else if (enemy && (!enemy->isFlying || isHaveSecondAttackUnits()))
        sv.addOrderMarker(enemy->hartPoint.x, enemy->hartPoint.y, "TowerEffectFight", nullptr, enemy);
    else
        sv.addOrderMarker(q.x, q.y, "moveToAnimation", layer, nullptr);
}

void Tower::placeMoveOrder(double px, double py) {
    if (removed) return;
    const GameUnitPtr enemy = GameEngine::getUnitInCube(px, py, TEAM_PLAYER, false);
    const UnitPoint q = moveLimit(x, y, attackDistance, px, py);
    SoundManager::playSound("sndFlag");
    MedalManager::addOne(MedalId::FIELD_MARSHAL);
    double tx = px, ty = py;
    // A copy, so the loop stays valid even if an order given inside it changes mansArray.
    const std::vector<GameUnitPtr> men = mansArray;
    for (size_t i = 0; i < men.size(); ++i) {
        const GameUnitPtr& man = men[i];
        if (!man) continue;
        const int slot = static_cast<int>(i) + 1;
        const UnitPoint off = formationOffset(slot, formationRadius, maxMans, true);
        // Decided for each man: against a flying enemy those with a second attack fight, while the
        // others walk to the point.
        if (enemy && (!enemy->isFlying || man->isHaveSecondAttack)) {
            if (enemy->mcGuyContainer)
                EffectsEngine::createEffect(enemy->hartPoint.x, enemy->hartPoint.y, "TowerEffectFight", {}, {}, {},
                                            enemy->mcGuyContainer);
            else
                EffectsEngine::createEffect(enemy->heart().x, enemy->heart().y, "TowerEffectFight");
            // A man who can't reach the enemy keeps his present task; he isn't sent walking
            // instead.
            if (defenderPassesRange(man, tx, ty)) man->attackTarget(enemy);
            continue;
        }
        tx = q.x;
        ty = q.y;
        SoundManager::playSound("sndFlag");
        if (slot == 1) EffectsEngine::createEffect(q.x, q.y, "TowerEffectMoveTo");
        // Each man gets his own offset from the shared point, so they don't stand on one spot.
        man->moveTo(q.x + off.x, q.y + off.y, false, true);
        // Changes only when someone walks, so an order in which all attack keeps the old rally
        // point.
        rallyPoint = q;
    }
    playSomeVoiseSound();
}
