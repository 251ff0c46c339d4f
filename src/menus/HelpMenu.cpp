/*
 * Shows an illustrated guide: a main page with two ways in, and four pages of portraits, each with
 * a picture and text for the chosen entry. Pages 1 and 2 are the defenders, 3 and 4 the enemies,
 * and the arrow moves only within a pair. Taps go through the namespace functions to the Book in
 * the Slot. Each page is built anew from the saved progress, so locks are decided when it opens.
 * Either the main page or one numbered page stands, and openPage and backToMain change between
 * them.
 */
#include "menus/HelpMenu.h"

#include <algorithm>

#include "combat/ManData.h"
#include "combat/Tower.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/pinchlib.h"
#include "menus/ProgressData.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace HelpMenu {

namespace GC = GameConstants;
using namespace ProgressKit;

namespace {

// Page 1 places its portraits by type number, so the order here does not move them; it does decide
// which entry opens first, through firstShown.
const std::vector<int> kPage1 = {UnitType::FOOTMAN, UnitType::MAN_AT_ARMS, UnitType::KNIGHT, UnitType::SHIELDGUARD,
                                 UnitType::BERSERKER, UnitType::BLOODSWORN, UnitType::WARBRINGER, UnitType::BLADESINGER,
                                 UnitType::WARCHIEF, UnitType::ARCHER, UnitType::BOWMAN, UnitType::LONGBOWMAN,
                                 UnitType::MARKSMAN, UnitType::BARREL_THROWER, UnitType::SHARPSHOOTER,
                                 UnitType::POWDER_KEG, UnitType::DEADEYE, UnitType::DEMOLISHER, UnitType::APPRENTICE,
                                 UnitType::MAGE, UnitType::WIZARD, UnitType::CLERIC, UnitType::STORMCALLER,
                                 UnitType::WAR_PRIEST, UnitType::THUNDERLORD, UnitType::THORNWARDEN,
                                 UnitType::GROVE_DRUID};
// Placed by index in columns of three, so each run of three entries here forms a column.
const std::vector<int> kPage2 = {UnitType::CROSSBOWMAN, UnitType::ARBALIST, UnitType::SIEGE_ARCHER, UnitType::PIKEMAN,
                                 UnitType::HALBERDIER, UnitType::IRON_PIKE, UnitType::OUTRIDER, UnitType::LANCER,
                                 UnitType::PALADIN_RIDER};
const std::vector<int> kPage3 = {UnitType::SHIELDLING, UnitType::ORC_WARRIOR, UnitType::ORC_WARLORD, UnitType::WYVERN,
                                 UnitType::RISEN_BONES, UnitType::BOMBWING, UnitType::BLINKER, UnitType::RAIDER,
                                 UnitType::ORC_HUNTER, UnitType::BOG_TROLL, UnitType::STORM_DRAKE,
                                 UnitType::BONE_CALLER, UnitType::IRON_GOLEM, UnitType::GHOUL, UnitType::HARPY_ARCHER,
                                 UnitType::WOLF_RIDER, UnitType::SWAMP_SHAMAN, UnitType::BROODMOTHER,
                                 UnitType::BROODLING, UnitType::GOBLIN_SLINGER, UnitType::EMBER_DRAKE, UnitType::SHADE,
                                 UnitType::HEXER, UnitType::WAR_DRUMMER, UnitType::GORGER, UnitType::REVENANT,
                                 UnitType::TRICKSTER, UnitType::SPELLBREAKER};
// The order sets the places: indexes 0 to 21 fill the upper columns and 23 to 26 the bottom row,
// while the two types named in gridPos are placed by type. Inserting an entry shifts everything
// after it.
const std::vector<int> kPage4 = {UnitType::ORC_SKIRMISHER, UnitType::BOG_HULK, UnitType::GNOLL_BRUISER,
                                 UnitType::MACE_KNIGHT, UnitType::FROST_GIANT, UnitType::BONE_CATAPULT,
                                 UnitType::BLOOD_FIEND, UnitType::CINDER_IMP, UnitType::ACID_SLUG,
                                 UnitType::ROOT_HORROR, UnitType::TAR_GOLEM, UnitType::STONE_ELEMENTAL,
                                 UnitType::MIND_FLAYER, UnitType::DREAM_EATER, UnitType::STONE_TORTOISE,
                                 UnitType::PIN_MASTER, UnitType::ICE_WITCH, UnitType::OGRE_CHIEFTAIN,
                                 UnitType::WRAITH_LORD, UnitType::FIRE_BEETLE, UnitType::SANDWORM_TYRANT,
                                 UnitType::FROST_TYRANT, UnitType::THE_PALE_QUEEN, UnitType::SPINEBACK,
                                 UnitType::WHIPCRAWLER, UnitType::MUSCLE_BRUTE, UnitType::THE_MIREWIGHT,
                                 UnitType::OGRE_WARLORD};

// Where a portrait stands on its page: column and row of the page's grid.
plat::Point gridPos(int page, int type, size_t index) {
    if (page == 1) {
        const int line = (type - 1) / 9, grade = (type - 1) % 9;  // 0..8 within the line
        const double x0 = 95 + 165.0 * line;
        // The first three grades form one column, centred between the two branches below it, which
        // stand 70 apart.
        if (grade < 3) return {x0 + 35, 150 + 68.0 * grade};
        const int branch = (grade - 3) / 3, step = (grade - 3) % 3;
        return {x0 + 70.0 * branch, 360 + 68.0 * step};
    }
    // Index 4 is column 1, row 1, at (270, 350).
    if (page == 2) return {130 + 140.0 * static_cast<double>(index / 3), 220 + 130.0 * static_cast<double>(index % 3)};
    int col = 0, row = 0;
    const int i = static_cast<int>(index);
    if (page == 3) {
        // Seven to a column: index 9 is column 1, row 2, at (200, 292).
        col = i / 7;
        row = i % 7;
    } else if (i < 12) {
        // Two columns of six first, then two columns of five. Index 17 gives column 2 + 5 / 5 = 3
        // and row 0, at (420, 140).
        col = i / 6;
        row = i % 6;
    } else if (i < 22) {
        col = 2 + (i - 12) / 5;
        row = (i - 12) % 5;
    } else if (type == UnitType::THE_PALE_QUEEN || type == UnitType::OGRE_WARLORD) {
        // These two take row 5, the place left free under the shorter columns 2 and 3.
        col = type == UnitType::THE_PALE_QUEEN ? 2 : 3;
        row = 5;
    } else {
        // Indexes 23 to 26 become columns 0 to 3; index 22 never gets here, being one of the two
        // types placed above.
        col = i - 23;
        row = 6;
    }
    return {90 + 110.0 * col, 140 + 76.0 * row};
}

struct Portrait {
    int type = 0;
    EffectSpritePtr icon;
    // Set only on a locked portrait, so it also serves as the locked flag that tap and
    // portraitLocked read.
    std::shared_ptr<plat::Image> lock;
};

class Book {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void mainPage();
    void openPage(int p);
    void showEntry(int type);
    void tap(int type);
    void leave();

    Screen::Back back;
    plat::GroupPtr root, main, pageGroup;
    std::vector<ButtonPtr> mainButtons, pageButtons;
    std::vector<Portrait> portraits;
    std::shared_ptr<plat::Image> helpImage;
    std::shared_ptr<plat::Text> entryName, entryLine;
    EffectSpritePtr pageNumber;
    // The page number and the type shown on it; 0 stands for none.
    int current = 0, entry = 0;

    void clearPage();
};

using Slot = Screen::Slot<Book>;

void Book::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    root = plat::newGroup(parent.get());
    root->name = "HelpMenu";
    mainPage();
}

// Appends to mainButtons, so the list must be empty and no main page standing when it is called.
void Book::mainPage() {
    main = plat::newGroup(root.get());
    fullBack(main, "images/helpShower/mainHelp/MainHelpMenuBack.jpg");
    mainButtons.push_back(button("buttons/helpButtons/helpDefenders", [](const ButtonPtr&) { HelpMenu::openPage(1); },
                                 main, 1, GW() / 2 - 230, GH() / 2, 0.9));
    mainButtons.push_back(button("buttons/helpButtons/helpEnemys", [](const ButtonPtr&) { HelpMenu::openPage(3); }, main,
                                 3, GW() / 2 + 230, GH() / 2, 0.9));
    mainButtons.push_back(button("buttons/helpButtons/helpBack", [](const ButtonPtr&) { HelpMenu::back(); }, main,
                                 std::string("back"), 90, GH() - 90, 0.7));
}

// Takes down the numbered page and forgets its entry; it is harmless when no page stands. Locks,
// picture and texts are children of pageGroup and go with it, so their pointers are only released.
void Book::clearPage() {
    for (auto& p : portraits) drop(p.icon);
    portraits.clear();
    for (auto& b : pageButtons) drop(b);
    pageButtons.clear();
    drop(pageNumber);
    if (pageGroup) pageGroup->removeSelf();
    pageGroup.reset();
    helpImage.reset();
    entryName.reset();
    entryLine.reset();
    entry = 0;
}

void Book::openPage(int p) {
    if (p < 1 || p > kPages) return;
    // Noted now, because the main page is taken down only at the end, once the new page stands in
    // its place.
    const bool fromMain = main != nullptr;
    clearPage();
    current = p;
    pageGroup = plat::newGroup(root.get());
    fullBack(pageGroup, "images/helpShower/mainHelp/HelpPageBack.jpg");
    pageButtons.push_back(button("buttons/helpButtons/helpBackSmall", [](const ButtonPtr&) { HelpMenu::backToMain(); },
                                 pageGroup, std::string("main"), 60, GH() - 60, 0.7));
    // Pages 1 and 3 lead right to 2 and 4, and those lead left back to 1 and 3.
    const bool right = p == 1 || p == 3;
    pageButtons.push_back(button(right ? "buttons/helpButtons/helpRightBtn" : "buttons/helpButtons/helpLeftBtn",
                                 [p, right](const ButtonPtr&) { HelpMenu::openPage(right ? p + 1 : p - 1); }, pageGroup,
                                 std::string("arrow"), right ? GW() - 60 : 160, GH() - 60, 0.8));
    pageNumber = EffectsEngine::createSprite(203 * S, 68 * S, "help/pageNumber", pageGroup, p, {}, 0.8, 0.8);
    const auto& entries = pageEntries(p);
    const bool big = p == 2;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int type = entries[i];
        const plat::Point at = gridPos(p, type, i);
        Portrait pt;
        pt.type = type;
        pt.icon = EffectsEngine::createSprite(at.x, at.y, "help/helpIcon1", pageGroup, type, {}, big ? 0.9 : 0.55,
                                              big ? 0.9 : 0.55);
        // Only an open portrait gets a touch listener; a locked one gets the lock picture instead.
        if (unlocked(p, type)) {
            if (pt.icon) {
                pt.icon->isHitTestable = true;
                pt.icon->addTouchListener([type](const plat::TouchEvent& e) {
                    if (e.phase == plat::TouchPhase::Began) HelpMenu::tapPortrait(type);
                    return true;
                });
            }
        } else {
            pt.lock = plat::newImage(pageGroup.get(),
                                     big ? "images/helpShower/mainHelp/bigLock.png"
                                         : "images/helpShower/mainHelp/smallLock.png",
                                     at.x, at.y, big ? 90 : 50, big ? 90 : 50);
        }
        portraits.push_back(std::move(pt));
    }
    // With nothing unlocked the page opens without a picture or text, and entry stays 0.
    if (const int first = firstShown(p)) showEntry(first);
    if (fromMain) {
        for (auto& b : mainButtons) drop(b);
        mainButtons.clear();
        main->removeSelf();
        main.reset();
    }
}

// Replaces the picture and both texts. It needs an open page, since all three are put into
// pageGroup.
void Book::showEntry(int type) {
    if (helpImage) helpImage->removeSelf();
    if (entryName) entryName->removeSelf();
    if (entryLine) entryLine->removeSelf();
    entry = type;
    helpImage = plat::newImage(pageGroup.get(), "images/helpShower/mainHelp/Help" + fourDigits(type) + ".png", 600 * S,
                               300 * S + 20, 400, 560);
    // The page's own words, under its picture: the unit's name and its line.
    const std::string name = ManDataStore::exists(type) ? ManDataStore::get(type).Name : "";
    entryName = text(pageGroup, name, 600 * S, 300 * S + 150, "Baldur", 30, {0.25, 0.12, 0.02, 1});
    entryLine = text(pageGroup, ProgressData::helpLine(type), 600 * S, 300 * S + 180, "DigitalStrip", 18,
                     {0.2, 0.1, 0.02, 1}, plat::TextAlign::Center, 360);
    // Anchored at its top edge, so a longer text grows downwards, away from the name.
    entryLine->anchorY = 0;
}

void Book::tap(int type) {
    const auto it = std::find_if(portraits.begin(), portraits.end(), [type](const Portrait& p) { return p.type == type; });
    // Locked portraits have no listener, but tapPortrait can be called directly, so the lock and
    // the page are checked here too.
    if (it == portraits.end() || it->lock) return;
    showEntry(type);
    SoundManager::playSound("sndButtonOwer");
}

void Book::leave() {
    if (back(GC::LEVELS_MENU, GC::HELP_MENU)) SoundManager::playSound("sndButtonClick");
}

void Book::remove() {
    // Goes before the root, so the page's sprites and buttons are dropped while their parent still
    // stands.
    clearPage();
    for (auto& b : mainButtons) drop(b);
    mainButtons.clear();
    if (root) root->removeSelf();
    back.drop();
}

}  // namespace

const std::vector<int>& pageEntries(int page) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<int> none;
    switch (page) {
        case 1: return kPage1;
        case 2: return kPage2;
        case 3: return kPage3;
        case 4: return kPage4;
        default: return none;
    }
}

bool unlocked(int page, int type) {
    const GameData& gd = GameData::get();
    const int done = gd.getLevelsComplette();
    switch (page) {
        // Asks about the level after the last completed one, so towers of the coming battle
        // already count as open.
        case 1: return Tower::isNotLocked(type, done + 1);
        // The whole page opens at once: locked with 11 levels completed, open with 12.
        case 2: return done >= 12;
        case 3:
        // An enemy is open once its type number is among the help marks, whatever the level.
        case 4: return gd.hasHelpMark(type);
        default: return false;
    }
}

// Answers the last unlocked entry in page order, despite the name: if entries 0 and 9 are open, it
// is entry 9. It answers 0 when all are locked.
int firstShown(int page) {
    int last = 0;
    for (int type : pageEntries(page))
        if (unlocked(page, type)) last = type;
    return last;
}

MenuManager::ScreenModule module() { return Screen::module<Book>(); }

bool shown() { return Slot::current() != nullptr; }
// 0 on the main page as well as when the guide is closed.
int page() { return Slot::current() && Slot::current()->pageGroup ? Slot::current()->current : 0; }
int shownEntry() { return Slot::current() ? Slot::current()->entry : 0; }
std::string entryText() {
    auto b = Slot::current();
    return b && b->entryLine ? b->entryName->text + ": " + b->entryLine->text : "";
}
// A type that is not on the open page counts as locked, and so does everything while no page is
// shown.
bool portraitLocked(int type) {
    if (auto b = Slot::current())
        for (const auto& p : b->portraits)
            if (p.type == type) return p.lock != nullptr;
    return true;
}
void openPage(int p) {
    auto b = Slot::current();
    if (!b) return;
    b->openPage(p);
    SoundManager::playSound("sndButtonClick");
}
void tapPortrait(int type) {
    if (auto b = Slot::current()) b->tap(type);
}
void backToMain() {
    auto b = Slot::current();
    // Without an open page the main page already stands, and building it again would add a second
    // set of buttons.
    if (!b || !b->pageGroup) return;
    b->clearPage();
    b->current = 0;
    b->mainPage();
    SoundManager::playSound("sndButtonClick");
}
void back() {
    if (auto b = Slot::current()) b->leave();
}

}  // namespace HelpMenu
