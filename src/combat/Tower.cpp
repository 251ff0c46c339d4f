// The tower post: set-up, hiring and upgrading, re-spawns, statues, the
// rally point, sale and removal. The menu lives in TowerMenu.cpp.
#include "combat/Tower.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/UnitsLoader.h"
#include "core/Utils.h"

// One shared set of hooks, built on the first call. Hooks are empty until the battle installs
// them, so each use in this code tests the std::function before calling it; calling an empty one
// would throw.
TowerServices& towerServices() {
    static TowerServices s;
    return s;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// baseReach is in design-grid units and is multiplied by SCALE_CONST in setParams. slots becomes
// maxMans, so types 2 and 4 hold a single defender.
struct TowerKind {
    double baseReach;
    int slots;
    double formationRadius;
};
// By tower type 1..4.
const TowerKind kKinds[4] = {{150, 3, 15}, {150, 1, 1}, {200, 3, 15}, {500, 1, 1}};

// Skill numbers are 1-based. A number outside the list reads as level 0, which leaves prices,
// re-spawn time and sale share at their base values.
int skill(int num) {
    const auto& v = GameData::get().SkillsBooleanArray;
    return num >= 1 && num <= static_cast<int>(v.size()) ? v[static_cast<size_t>(num - 1)] : 0;
}

// First free level by unit type 1..27.
const int kFirstFree[28] = {0,  1,  2,  3,  6,  17, 19, 4,  16, 21, 1,  2,  3, 9,
                            13, 18, 4,  8,  23, 1,  2,  3,  14, 15, 21, 7,  12, 20};

// Turns the first-free table around: row L collects the types whose first free level is above L.
// Type 4 is first free on level 6, so it stands in rows 1 to 5 and is absent from row 6 on.
std::vector<std::vector<int>> buildLockRows() {
    std::vector<std::vector<int>> rows(Tower::kLockRows + 1);  // row 0 unused
    for (int level = 1; level <= Tower::kLockRows; ++level)
        for (int t = UnitType::FOOTMAN; t <= UnitType::GROVE_DRUID; ++t)
            if (kFirstFree[t] > level) rows[static_cast<size_t>(level)].push_back(t);
    return rows;
}
// The rows are mutable and shared by all towers. An unlock therefore lasts until resetLocks builds
// them again.
std::vector<std::vector<int>>& lockRows() {
    static std::vector<std::vector<int>> rows = buildLockRows();
    return rows;
}

// Slots are 1-based in calls and 0-based in the arrays; clamping here keeps a stray slot number
// from indexing outside them.
int clampSlot(int slot) { return std::clamp(slot, 1, Tower::kSlots); }

}  // namespace

// ---- module data ----------------------------------------------------------------

const std::vector<std::vector<UnitPoint>> Tower::STATUE_POINTS_ARRAY = {
    {{-9, -24}, {3, -28}, {14, -24}},
    {{5, -28}},
    {{-9, -15}, {3, -23}, {14, -15}},
    {{0, -15}},
};
const std::vector<std::vector<int>> Tower::startMansArray = {
    {UnitType::FOOTMAN, UnitType::ARCHER, UnitType::APPRENTICE},
    {UnitType::BOMBARD},
    {UnitType::CROSSBOWMAN, UnitType::PIKEMAN, UnitType::OUTRIDER},
    {UnitType::EMBER_DRAKE},
};
int Tower::lastHelpId = 0;

std::vector<int> Tower::gradesOf(int towerType, int gradeIndex) {
    if (towerType == 1) {
        if (gradeIndex < 1 || gradeIndex > 27) return {0};
        const int line = (gradeIndex - 1) / 9 * 9;  // 0, 9, 18
        switch (gradeIndex - line) {
            case 1: return {line + 2};
            case 2: return {line + 3};
            case 3: return {line + 4, line + 7};
            case 4: return {line + 5};
            case 5: return {line + 6};
            case 7: return {line + 8};
            case 8: return {line + 9};
            default: return {0};
        }
    }
    // Here the index is the unit type minus 80, in lines of three. Index 4 yields type 85, while
    // 3, 6 and 9 end their lines.
    if (towerType == 3) {
        if (gradeIndex < 1 || gradeIndex > 9) return {0};
        if (gradeIndex % 3 == 0) return {0};
        return {80 + gradeIndex + 1};
    }
    return {0};
}

int Tower::firstFreeLevel(int unitType) {
    return unitType >= UnitType::FOOTMAN && unitType <= UnitType::GROVE_DRUID ? kFirstFree[unitType] : 1;
}

// Levels below 1 read row 1, and levels past the table read an empty row, meaning nothing is
// locked there. The reference is to the live row, so a later unlockTower on that level changes
// what the caller sees.
const std::vector<int>& Tower::lockRow(int level) {
    static const std::vector<int> none;
    if (level < 1) level = 1;
    if (level > kLockRows) return none;
    return lockRows()[static_cast<size_t>(level)];
}

// Only the row of the given level changes; other levels keep their locks. A type already free
// there is ignored. It also affects getNewUnits, which compares neighbouring rows: a type freed
// early on level 5 is no longer listed as new on level 6.
void Tower::unlockTower(int unitType, int level) {
    if (level < 1 || level > kLockRows) return;
    auto& row = lockRows()[static_cast<size_t>(level)];
    auto it = std::find(row.begin(), row.end(), unitType);
    if (it != row.end()) row.erase(it);
}

void Tower::resetLocks() { lockRows() = buildLockRows(); }

bool Tower::isNotLocked(int unitType, int level) {
    // Survival levels have no row of their own, so locks there follow campaign progress: the level
    // after the last completed one decides.
    if (level > GameData::kSurvivalLevelBase) level = GameData::get().getLevelsComplette() + 1;
    return !Utils::hasElement(lockRow(level), unitType);
}

// Levels 1, 2, 3 and 12 return fixed ids in place of the comparison below. Otherwise a type is new
// when it is locked on the previous level and free on this one: level 21 gives types 9 and 24.
// Survival levels introduce nothing.
std::vector<int> Tower::getNewUnits(int level) {
    if (level > GameData::kSurvivalLevelBase) return {};
    switch (level) {
        case 1: return {182};
        case 2: return {185};
        case 3: return {189};
        case 12: return {192};
        default: break;
    }
    std::vector<int> out;
    for (int t : lockRow(level - 1))
        if (!Utils::hasElement(lockRow(level), t)) out.push_back(t);
    return out;
}

// The tests run upwards through the type numbers, so their order matters: each catches what the
// previous one let through. Types above GROVE_DRUID get no discount. Skill level 2 gives a factor
// of 0.9.
double Tower::bonusCost(int unitType) {
    if (unitType < UnitType::ARCHER) return 1 - 0.05 * skill(5);
    if (unitType <= UnitType::DEMOLISHER) return 1 - 0.05 * skill(10);
    if (unitType <= UnitType::GROVE_DRUID) return 1 - 0.05 * skill(7);
    return 1;
}

// Rounds down after the discount, so a cost of 70 at factor 0.95 becomes 66. isCanPay compares
// against this same figure.
int Tower::priceOf(int unitType) {
    return static_cast<int>(std::floor(GameUnit::getManCost(unitType) * bonusCost(unitType)));
}

// Spreads the slots a third of a circle apart, starting at -90 degrees. With radius 15 the offsets
// are about (0, -15), (13, 7.5) and (-13, 7.5). With order set, the radius shrinks with the number
// of defenders: one defender uses a third of it.
UnitPoint Tower::formationOffset(int slot, double radius, int slotCount, bool order) {
    const double a = (6.28 / 3) * (slot - 1) - 1.57;
    const double r = order ? radius * slotCount / 3.0 : radius;
    return {std::cos(a) * r, std::sin(a) * r};
}

// The search keeps to the road of the nearest point: stepping back and
// looking ahead stop at that road's ends instead of running on into the
// road listed before or after it.
std::optional<UnitPoint> Tower::findClosedPointOn(const std::vector<UnitPath>& roads, double towerX,
                                                  double towerY, int unitType) {
    const double s = GameData::SCALE_CONST;
    // Squared limit in battle px: 640000 is 800 times 800. Since best starts here, a farther point
    // is never accepted and the result stays empty.
    double best = 640000;
    int bestRoad = -1, bestIndex = -1;
    size_t flat = 0;
    for (size_t r = 0; r < roads.size(); ++r) {
        for (size_t i = 0; i < roads[r].size(); ++i, ++flat) {
            // Samples every tenth point of all roads taken as one list. The count carries over
            // between roads: after a road of 25 points, the next one is first sampled at its index
            // 5.
            if (flat % 10 != 0) continue;
            const UnitPoint& p = roads[r][i];
            const double d = GameEngine::dist2(p.x * s, p.y * s, towerX, towerY);
            if (d < best) {
                best = d;
                bestRoad = static_cast<int>(r);
                bestIndex = static_cast<int>(i);
            }
        }
    }
    if (bestRoad < 0) return std::nullopt;
    const UnitPath& road = roads[static_cast<size_t>(bestRoad)];
    const int last = static_cast<int>(road.size()) - 1;
    // Goes back ten points, one sampling step, from the nearest sample. A nearest index below 10
    // becomes the first point of the road.
    const int chosen = std::max(0, bestIndex - 10);
    UnitPoint p = road[static_cast<size_t>(chosen)];
    // Types from ARCHER to GROVE_DRUID gather beside the road; the others stand on the road point
    // itself. A road of a single point has no direction, so it gets no sideways shift.
    if (unitType >= UnitType::ARCHER && unitType <= UnitType::GROVE_DRUID && last > 0) {
        // Direction along the road at the chosen point; at the road's end
        // the last stretch gives it.
        int from = chosen, to = std::min(chosen + 5, last);
        if (to == from) from = std::max(0, to - 5);
        const UnitPoint& a = road[static_cast<size_t>(from)];
        const UnitPoint& b = road[static_cast<size_t>(to)];
        const double angle = std::atan2(b.y - a.y, b.x - a.x);
        // The two candidates lie ROAD_HEIGHT design units to either side, at right angles to the
        // road. The one nearer the tower wins, and a tie goes to minus.
        const UnitPoint plus{p.x + ROAD_HEIGHT * std::cos(angle + kPi / 2), p.y + ROAD_HEIGHT * std::sin(angle + kPi / 2)};
        const UnitPoint minus{p.x + ROAD_HEIGHT * std::cos(angle - kPi / 2),
                              p.y + ROAD_HEIGHT * std::sin(angle - kPi / 2)};
        const double dPlus = GameEngine::dist2(plus.x * s, plus.y * s, towerX, towerY);
        const double dMinus = GameEngine::dist2(minus.x * s, minus.y * s, towerX, towerY);
        p = dPlus < dMinus ? plus : minus;
    }
    // Everything above works in the design grid except the distance tests; the scale is applied to
    // the result once, here.
    return UnitPoint{p.x * s, p.y * s};
}

std::shared_ptr<plat::Image> Tower::sheetStill(plat::Group* parent, const std::string& sheet, int frame,
                                               double lx, double ly) {
    // An unknown sheet, or an entry without any sheets, is replaced by the placeholder, so front()
    // below has something to return. The frame is 1-based and clamped, so a unit type beyond the
    // sheet shows its last frame.
    auto entry = UnitsLoader::findEffect(sheet);
    if (!entry || entry->sheets.empty()) entry = UnitsLoader::placeholderEntry();
    const int n = std::max(1, entry->frameCount());
    return plat::newSheetImage(parent, entry->sheets.front(), std::clamp(frame, 1, n), lx, ly);
}

// ---- set-up --------------------------------------------------------------------

TowerPtr Tower::create() { return std::make_shared<Tower>(); }

// Needs a current battle, because the skin goes into its unit layer. The skill-dependent re-spawn
// time is read once here: 600 steps at skill level 0, 480 at level 2. No defenders exist yet, so
// loadTower draws no statues.
void Tower::setParams(int towerType, double px, double py) {
    const int respawn = 30 * (20 - 2 * skill(16));
    reloadTimeArray.fill(respawn);
    statuesArray.fill(nullptr);
    mansArray.clear();
    menuShown = false;

    // type indexes kKinds and STATUE_POINTS_ARRAY as type - 1, so it must stay within 1..4.
    type = std::clamp(towerType, 1, 4);
    const TowerKind& k = kKinds[type - 1];
    attackDistance = k.baseReach * GameData::SCALE_CONST;
    maxMans = k.slots;
    formationRadius = k.formationRadius;
    x = px;
    y = py;
    loadTowerSkin(px, py);
    loadTower();
}

// Children of mcTower use positions relative to the post, which is why callers subtract x and y
// from statuePoint. Tower image and statues share imageGroup so they can be ordered among
// themselves; the re-spawn clocks go straight into mcTower.
void Tower::loadTowerSkin(double px, double py) {
    const auto& layer = GameEngine::current().mcUnitsContainer;
    mcTower = plat::newGroup(layer.get());
    mcTower->x = px;
    mcTower->y = py;
    mcTower->name = "tower";
    imageGroup = plat::newGroup(mcTower.get());
    towerImage = plat::newImage(imageGroup.get(), "images/towers/tower_" + std::to_string(type) + ".png", 0, 0);
}

// Counts slots, not living defenders: a dead one waiting to re-spawn still holds its place.
bool Tower::isFull() const { return occupiedSlots() >= maxMans; }

int Tower::statuesCount() const {
    return static_cast<int>(std::count_if(statuesArray.begin(), statuesArray.end(),
                                          [](const auto& s) { return s != nullptr; }));
}

UnitPoint Tower::statuePoint(int slot) const {
    const auto& pts = STATUE_POINTS_ARRAY[static_cast<size_t>(type - 1)];
    const UnitPoint o = pts[static_cast<size_t>(std::clamp(slot, 1, static_cast<int>(pts.size())) - 1)];
    return {x + o.x, y + o.y};
}

// ---- statues and clocks ------------------------------------------------------------

void Tower::createStatue(int unitType, int slot) {
    // The unit type doubles as the frame number of the statue sheet. Any earlier statue of the
    // slot is taken off the display first, since overwriting its pointer alone would lose the
    // handle needed to remove it.
    slot = clampSlot(slot);
    removeStatue(slot);
    const UnitPoint p = statuePoint(slot);
    auto statue = sheetStill(imageGroup.get(), "towers/ManType", unitType, p.x - x, p.y - y);
    statue->tint = kStatueTint;
    statuesArray[static_cast<size_t>(slot - 1)] = statue;
    // From the back: tower image, slot 2, slot 1, slot 3.
    if (slot == 2) statue->toBack();
    if (auto s2 = statuesArray[1]; s2 && slot != 2) s2->toBack();
    if (towerImage) towerImage->toBack();
}

void Tower::removeStatue(int slot) {
    auto& s = statuesArray[static_cast<size_t>(clampSlot(slot) - 1)];
    if (s) s->removeSelf();
    s = nullptr;
}

void Tower::unloadTower() {
    for (int i = 1; i <= kSlots; ++i) removeStatue(i);
}

// Rebuilds statues from mansArray in slot order; a null entry gets none. The unloadTower call in
// setSettings beforehand clears statues of slots that are no longer occupied.
void Tower::loadTower() {
    for (int i = 1; i <= occupiedSlots() && i <= kSlots; ++i) {
        const auto& man = mansArray[static_cast<size_t>(i - 1)];
        if (man) createStatue(man->type, i);
    }
    addTimersToStatues();
}

void Tower::setSettings() {
    unloadTower();
    loadTower();
}

// Clears every clock, then recreates one for each occupied slot whose timer is still running. A
// new clock shows frame 1 until the next doTimers step sets the frame for the time left.
void Tower::addTimersToStatues() {
    for (int i = 1; i <= kSlots; ++i) {
        auto& clock = reloadClocksArray[static_cast<size_t>(i - 1)];
        if (clock) clock->removeSelf();
        clock = nullptr;
        if (i > occupiedSlots() || reloadTimerArray[static_cast<size_t>(i - 1)] <= 0 || !mcTower) continue;
        const UnitPoint p = statuePoint(i);
        clock = sheetStill(mcTower.get(), "towers/mcManReloader", 1, p.x - x, p.y - y);
    }
}

// ---- hiring ---------------------------------------------------------------------

bool Tower::isCanPay(int unitType) const { return GameEngine::current().money >= priceOf(unitType); }

// Hires into the next slot while there is room; on a full post it replaces the defender in
// selectedSlot instead.
void Tower::eventIconClick(int unitType) {
    if (removed) return;
    if (statuesCount() < maxMans && occupiedSlots() < maxMans) {
        createNewMan(unitType, occupiedSlots() + 1);
    } else {
        createNewMan(unitType, selectedSlot, true);
        // The replaced defender may have been dead and counting down. Without this reset the timer
        // would run out later and spawn a second unit over the upgraded one. It precedes
        // setSettings so that no clock is redrawn.
        reloadTimerArray[static_cast<size_t>(clampSlot(selectedSlot) - 1)] = 0;
    }
    setSettings();
    auto& sv = towerServices();
    if (sv.showHelpPage) {
        sv.showHelpPage(184);
        if (GameData::get().CurrentLevel > 1 && occupiedSlots() > 2) sv.showHelpPage(187);
    }
}

namespace {
void countHireMedal(int unitType) {
    switch (unitType) {
        case UnitType::FOOTMAN: case UnitType::ARCHER: case UnitType::APPRENTICE:
            MedalManager::addOne(MedalId::CALL_TO_ARMS);
            break;
        case UnitType::SHIELDGUARD: MedalManager::addOne(MedalId::SHIELDWALL); break;
        case UnitType::BERSERKER: case UnitType::BARREL_THROWER: MedalManager::addOne(MedalId::GROUND_SHAKERS); break;
        case UnitType::MARKSMAN: MedalManager::addOne(MedalId::MARKSMEN); break;
        case UnitType::CLERIC: MedalManager::addOne(MedalId::SISTERS_OF_MERCY); break;
        case UnitType::EMBER_DRAKE: MedalManager::addOne(MedalId::DRAGON_TAMER); break;
        default: break;
    }
}
}  // namespace

// Serves three cases: a hire, an upgrade (isUpgrade) and a re-spawn (both flags false). It returns
// null if the tower is removed or the unit can't be created, and the slot then keeps its old
// entry.
GameUnitPtr Tower::createNewMan(int unitType, int slot, bool isUpgrade, bool isNew) {
    if (removed) return nullptr;
    slot = clampSlot(slot);
    const size_t idx = static_cast<size_t>(slot - 1);
    GameUnitPtr old = idx < mansArray.size() ? mansArray[idx] : nullptr;
    if (isUpgrade && !old) isUpgrade = false;  // nothing there to replace: a hire

    // New units start at the post and walk to their place. Only the upgrade of a living defender
    // starts where that one stands.
    double sx = x, sy = y + 2;
    if (isUpgrade && !old->isDead) {
        sx = old->x;
        sy = old->y;
    }
    GameUnitPtr man = GameEngine::createMan({{sx, sy}}, unitType, 1, TEAM_PLAYER, false);
    if (!man) return nullptr;

    if (isUpgrade) {
        // The local shared pointer keeps the old unit valid after deleteIt, so its position can
        // still be copied.
        old->deleteIt();
        man->copyMansPosition(old);
    } else {
        // Only the first defender picks the rally point, by its own type. Later hires and
        // re-spawns keep the current one, including one the player has moved.
        if (mansArray.empty()) {
            rallyPoint = findClosedPoint(unitType);
        }
        const UnitPoint off = formationOffset(slot, formationRadius);
        man->moveTo(rallyPoint.x + off.x, rallyPoint.y + off.y, false, true);
        GameEngine::current().medalFlags.isBuildUnits = true;
        if (unitType == UnitType::ARCHER || unitType == UnitType::APPRENTICE) {
            GameEngine::current().medalFlags.isFootmanOnly = false;
        }
    }

    // The tower owns its defenders through shared pointers, so the link back must be weak or
    // neither would ever be freed. weak_from_this needs the tower itself to be held by a shared
    // pointer, as create() provides.
    man->parentTower = weak_from_this();
    // A slot past the end is appended, so slots fill in order without gaps. With the slot clamped
    // above, the list can't outgrow kSlots, which lets the other loops index the clock and timer
    // arrays by it.
    if (idx < mansArray.size())
        mansArray[idx] = man;
    else
        mansArray.push_back(man);
    EffectsEngine::createEffect(man->x, man->y, "towers/TowerCreateEffect");
    const UnitPoint sp = statuePoint(slot);
    EffectsEngine::createEffect(sp.x, sp.y - 15, "towers/StatueGradeEffect");

    // Upgrades count as new too, so they earn hire medals and a voice line. A re-spawn counts
    // towards a different medal and is silent.
    if (isNew) {
        countHireMedal(unitType);
        SoundManager::playVoice(unitType);
    } else {
        MedalManager::addOne(MedalId::UNBROKEN_RANKS);
    }
    return man;
}

UnitPoint Tower::findClosedPoint(int unitType) const {
    const auto& sv = towerServices();
    const std::vector<UnitPath> roads = sv.levelRoads ? sv.levelRoads() : std::vector<UnitPath>{};
    // With no road in reach the defenders gather at the post itself.
    return findClosedPointOn(roads, x, y, unitType).value_or(UnitPoint{x, y});
}

void Tower::callFriendsForHelp(double tx, double ty) {
    // The loop below uses an index and its own pointer copy, so a unit stays valid through its
    // call even if mansArray changes meanwhile.
    if (removed) return;
    // Every slot is asked; an idle live defender runs to the fight, fighting on the way.
    for (size_t i = 0; i < mansArray.size(); ++i)
        if (const GameUnitPtr man = mansArray[i]) man->friendNeedHelp(tx, ty);
}

void Tower::selectChildrens() {
    for (const auto& m : mansArray)
        if (m) m->setSelected();
}
void Tower::unSelectChildrens() {
    for (const auto& m : mansArray)
        if (m) m->setUnSelected();
}

void Tower::playSomeVoiseSound() {
    std::vector<int> live;
    for (const auto& m : mansArray)
        if (m && !m->isDead) live.push_back(m->type);
    // With nobody alive the upper bound for the random pick would be -1, so the call must stop
    // here.
    if (live.empty()) return;
    SoundManager::playVoice(live[static_cast<size_t>(Utils::looksInt(0, static_cast<int>(live.size()) - 1))]);
}

// ---- re-spawn ---------------------------------------------------------------------

void Tower::youWariorDied(const GameUnitPtr& unit) {
    // The dead unit stays in mansArray, because its type is needed when the timer runs out. A unit
    // that has already been replaced is no longer found and starts no timer.
    if (removed || !unit) return;
    for (size_t i = 0; i < mansArray.size(); ++i) {
        if (mansArray[i] != unit) continue;
        reloadTimerArray[i] = reloadTimeArray[i];
        addTimersToStatues();
        return;
    }
}

void Tower::doSome() {
    if (removed) return;
    doTimers();
}

// Takes one step off each running timer per doSome call. Stopped timers are skipped, so completion
// fires once, on the step that reaches 0.
void Tower::doTimers() {
    for (int i = 1; i <= maxMans && i <= kSlots; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        if (reloadTimerArray[k] <= 0) continue;
        --reloadTimerArray[k];
        if (const auto& clock = reloadClocksArray[k]; clock && clock->sheet) {
            const int n = std::max(1, clock->sheet->frameCount());
            const double part = reloadTimeArray[k] > 0 ? static_cast<double>(reloadTimerArray[k]) / reloadTimeArray[k] : 0;
            // The clock runs backwards from its last frame to frame 1. With 11 frames and 300 of
            // 600 steps left, it shows 1 + 5 = frame 6.
            clock->sheetFrame = 1 + static_cast<int>(std::lround((n - 1) * part));
        }
        if (reloadTimerArray[k] == 0) eventReloadingComplette(i);
    }
}

void Tower::eventReloadingComplette(int slot) {
    slot = clampSlot(slot);
    const size_t k = static_cast<size_t>(slot - 1);
    // Passing isUpgrade as false sends the new unit out from the post to the rally point, and its
    // pointer overwrites the dead one. The statue needs no change because the type is the same.
    if (k < mansArray.size() && mansArray[k]) createNewMan(mansArray[k]->type, slot, false, false);
    if (auto& clock = reloadClocksArray[k]) {
        clock->removeSelf();
        clock = nullptr;
    }
}

// ---- sale and removal ------------------------------------------------------------------

void Tower::removeManChildrens() {
    for (size_t i = 0; i < mansArray.size(); ++i) {
        if (const auto& man = mansArray[i]) {
            EffectsEngine::createEffect(man->x, man->y, "towers/StatueGradeEffect");
            man->deleteIt();
        }
        if (auto& clock = reloadClocksArray[i]) {
            clock->removeSelf();
            clock = nullptr;
        }
    }
    // Emptied only after the loop, which still reads the entries. The empty list also makes the
    // next hire search for a new rally point.
    mansArray.clear();
}

// Skill level 2 returns 0.85 of the money spent.
double Tower::sellShare() { return 0.75 + 0.05 * skill(8); }

// The money factor is taken out here because addMoney puts it back in.
double Tower::saleRefund() const {
    // For 200 spent, a share of 0.75 and a factor of 1.5, this passes on 100. Modes outside 1..3
    // use a factor of 1.
    const int mode = GameData::get().gameMode;
    const double f = mode >= 1 && mode <= 3 ? GameData::moneyFactor(mode) : 1;
    return std::floor(moneySpent * sellShare() / f);
}

// Sells the defenders but keeps the post: removed stays false, so new ones can be hired. The
// refund must be worked out before moneySpent is cleared, and clearing it keeps a second sale from
// paying again.
bool Tower::sellTower() {
    if (removed) return true;
    removeManChildrens();
    setSettings();
    // A countdown left over from a sold defender would otherwise run on and replace whoever is
    // hired into that slot next.
    reloadTimerArray.fill(0);
    EffectsEngine::createEffect(x, y, "towers/TowerSellEffect");
    GameEngine::addMoney(saleRefund());
    moneySpent = 0;
    SoundManager::playSound("sndMonet");
    hideTweenMenu();
    return true;
}

// Takes the whole post down without refund or effects. A second call does nothing.
void Tower::remove() {
    if (removed) return;
    // The zooms are stopped first so that their end callbacks don't run on a menu that is being
    // dismantled.
    plat::cancelTransition(zoomIn);
    plat::cancelTransition(zoomOut);
    unloadTower();
    hideMenu();
    for (const auto& man : mansArray)
        if (man) man->deleteIt();
    mansArray.clear();
    for (auto& clock : reloadClocksArray) {
        if (clock) clock->removeSelf();
        clock = nullptr;
    }
    reloadTimerArray.fill(0);
    endMoveOrder();
    if (towerImage) towerImage->removeSelf();
    if (menuGroup) menuGroup->removeSelf();
    if (imageGroup) imageGroup->removeSelf();
    if (mcTower) mcTower->removeSelf();
    // From here on doSome, hiring, calls for help and death reports return at once.
    removed = true;
}
