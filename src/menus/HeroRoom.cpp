/*
 * Builds the screen where a hero is viewed, chosen and trained, and holds the rules for both. The
 * rules are plain functions over GameData that work with no screen open, while Room draws the
 * screen and refreshes itself from them. Taps and outside calls go through the same namespace
 * functions, which find the current Room and do nothing without one. Room::showHero is the central
 * refresh: it sets the shown hero, rebuilds the magic slots, then rewrites texts and button locks.
 * The shown hero is kept apart from GameData's CurrentHero, which changes only on a selection, on
 * training, or when it holds an invalid number at opening.
 */
#include "menus/HeroRoom.h"

#include <algorithm>
#include <cmath>

#include "battle/Cues.h"
#include "combat/ManData.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "menus/ProgressData.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace HeroRoom {

namespace GC = GameConstants;
using namespace ProgressKit;

// Indexed by hero number minus one, so hero 4 needs 3 levels and hero 8 needs 16. The values do
// not rise with the hero number.
const std::vector<int> locadHeroArray = {0, 6, 6, 3, 8, 10, 12, 16};
// Sorting the heroes by the thresholds above gives this order: 0, 3, 6, 6, 8, 10, 12, 16. A
// changed threshold may call for a new order here.
const std::vector<int> stripOrder = {1, 4, 2, 3, 5, 6, 7, 8};
const std::vector<int> slotOrder = {1, 2, 3, 5, 4};

namespace {

bool validHero(int h) { return h >= 1 && h <= GameData::kPlayableHeroes; }
bool validSlot(int s) { return s >= 1 && s <= GameData::kMagicSlots; }
// The lower bound is tested before the cast, so a zero or negative hero never becomes a huge
// index. A hero beyond the stored levels counts as level 0.
int heroLevel(int h) {
    const auto& v = GameData::get().heroLevelsArray;
    return h >= 1 && static_cast<size_t>(h) <= v.size() ? v[static_cast<size_t>(h - 1)] : 0;
}
// Numbers the magics of all heroes in one run from 1, five to a hero: hero 1 has 1 to 5, and slot
// 4 of hero 3 is 5 * 2 + 4 = 14. Icon frames, picture files and text lookups all use this number.
int magicType(int h, int slot) { return 5 * (h - 1) + slot; }

// The x follows the place in stripOrder, not the hero number: hero 4 is second, so it stands at
// 120 + 112 = 232. A hero missing from the list would land one step past the last face.
plat::Point facePos(int h) {
    const auto it = std::find(stripOrder.begin(), stripOrder.end(), h);
    return {120 + 112.0 * static_cast<double>(it - stripOrder.begin()), 80};
}
// Slot 4 is last in slotOrder and so stands at 450 + 4 * 110 = 890, to the right of slot 5 at 780.
plat::Point slotPos(int slot) {
    const auto it = std::find(slotOrder.begin(), slotOrder.end(), slot);
    return {450 + 110.0 * static_cast<double>(it - slotOrder.begin()), 420};
}

// A selector made on first use, then moved over p and brought to the front.
void placeSelector(EffectSpritePtr& s, const std::string& sheet, const plat::GroupPtr& parent, plat::Point p,
                   double scale) {
    // If creation fails the pointer stays empty, and the next call tries again.
    if (!s) s = EffectsEngine::createSprite(p.x, p.y, sheet, parent, 1, {}, scale, scale);
    if (!s) return;
    s->x = p.x;
    s->y = p.y;
    // Slot icons are rebuilt for each shown hero and join the group after the selector, so it has
    // to be raised again every time.
    s->toFront();
}

// The drawn parts of one magic slot. The slot number is stored so that lookups match on it and not
// on the position in the vector. Sprites may be empty when their creation failed, so users of
// counter test it first.
struct SlotView {
    int slot = 0;
    EffectSpritePtr icon, counter, costIcon;
    std::shared_ptr<plat::Text> costText;
};

// State of one open room. The hero field is the one being looked at, which may be locked or not
// current, and slot is the selected magic that the train button acts on.
class Room {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void showHero(int h);
    void selectSlot(int slot);
    void train();
    void select();
    void makeCurrent();
    void reset();
    void done();

    Screen::Back back;
    plat::GroupPtr group, slotsGroup, help;
    int hero = 1, slot = 1;
    std::vector<EffectSpritePtr> faces;
    std::vector<std::shared_ptr<plat::Image>> locks;
    EffectSpritePtr faceSelector, currentMark, slotSelector;
    std::vector<SlotView> slots;
    std::shared_ptr<plat::Image> picture, bigMagic;
    // selectNum exists only while the shown hero is still locked; the other texts live as long as
    // the room.
    std::shared_ptr<plat::Text> levelText, freeText, story, name, description, subText, requirement, selectNum;
    std::vector<std::shared_ptr<plat::Text>> statTexts;
    ButtonPtr selectButton, trainButton, resetButton, doneButton;

private:
    void loadHeroMagics();
    void dropSlots();
    void setHeroSettings();
};

using Slot = Screen::Slot<Room>;

void Room::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    GameData& gd = GameData::get();
    // The stored hero is used below for positions and array lookups, so an invalid number is
    // replaced by hero 1 in the game data itself.
    if (!validHero(gd.CurrentHero)) gd.CurrentHero = 1;
    group = plat::newGroup(parent.get());
    group->name = "HeroRoom";
    fullBack(group, "images/menu/heroRoom/HeroShopBack.jpg");
    for (int h : stripOrder) {
        const plat::Point p = facePos(h);
        if (auto faceBack = EffectsEngine::createSprite(p.x, p.y, "heroRoom/HeroFaceBack", group, 1, {}, 0.5, 0.5))
            faces.push_back(faceBack);
        auto face = EffectsEngine::createSprite(p.x, p.y, "heroRoom/HeroFaces", group, h, {}, 0.5, 0.5);
        if (face) {
            face->isHitTestable = true;
            // The listener keeps only the hero number and goes through the namespace function, so
            // it holds no pointer to the Room. Locked heroes can be tapped and viewed too; the
            // lock picture does not block that.
            face->addTouchListener([h](const plat::TouchEvent& e) {
                if (e.phase == plat::TouchPhase::Began) {
                    HeroRoom::showHero(h);
                    SoundManager::playSound("sndButtonClick");
                }
                return true;
            });
            faces.push_back(face);
        }
        if (!usable(h)) locks.push_back(plat::newImage(group.get(), "images/menu/heroRoom/HeroRoomLock.png", p.x, p.y, 60, 60));
    }
    const plat::Point cur = facePos(gd.CurrentHero);
    currentMark = EffectsEngine::createSprite(cur.x, cur.y, "heroRoom/CurrentHeroMark", group, 1, {}, 0.5, 0.5);

    picture = plat::newImage(group.get(), "images/menu/heroRoom/heroBacks/Heroe1.jpg", 200, 360, 300, 320);
    plat::newImage(group.get(), "images/menu/heroRoom/LevelNum.png", 90, 225, 70, 70);
    levelText = text(group, "", 90, 225, "Maiandra GD", 30);
    freeText = text(group, "", 450, 180, "Maiandra GD", 22, {0.6, 0.9, 1, 1}, plat::TextAlign::Left);
    story = text(group, "", 200, 540, "DigitalStrip", 15, {1, 0.95, 0.8, 1}, plat::TextAlign::Center, 300);
    story->anchorY = 0;
    plat::newImage(group.get(), "images/menu/heroRoom/HeroSettingsBack.png", 670, 290, 460, 150);
    // Fills two columns of three from top to bottom: index 4 gives column 1, row 1, so x is 700
    // and y is 277. The order must match the labels in setHeroSettings.
    for (int i = 0; i < 6; ++i)
        statTexts.push_back(text(group, "", 470 + 230.0 * (i / 3), 245 + 32.0 * (i % 3), "Maiandra GD", 20, {1, 1, 1, 1},
                                 plat::TextAlign::Left));
    slotsGroup = plat::newGroup(group.get());
    bigMagic = plat::newImage(group.get(), "images/menu/heroRoom/magicIcons/ShopMagicIcon0001.png", 480, 570, 110, 110);
    name = text(group, "", 560, 520, "DigitalStrip", 24, {1, 0.85, 0.3, 1}, plat::TextAlign::Left);
    description = text(group, "", 560, 545, "DigitalStrip", 15, {1, 0.95, 0.8, 1}, plat::TextAlign::Left, 430);
    description->anchorY = 0;
    subText = text(group, "", 560, 625, "DigitalStrip", 15, {0.7, 0.9, 1, 1}, plat::TextAlign::Left);
    requirement = text(group, "", 560, 650, "DigitalStrip", 17, {0.9, 0.1, 0.1, 1}, plat::TextAlign::Left);
    selectButton = button("buttons/heroRoom/BtnShopSelect", [](const ButtonPtr&) { HeroRoom::selectHero(); }, group,
                          std::string("select"), 200, 690, 0.5);
    trainButton = button("buttons/heroRoom/BtnShopTrain", [](const ButtonPtr&) { HeroRoom::trainSelected(); }, group,
                         std::string("train"), 620, 710, 0.6);
    resetButton = button("buttons/heroRoom/BtnShopReset", [](const ButtonPtr&) { HeroRoom::resetSkills(); }, group,
                         std::string("reset"), 780, 710, 0.5);
    doneButton = button("buttons/heroRoom/BtnShopDone", [](const ButtonPtr&) { HeroRoom::done(); }, group,
                        std::string("done"), 935, 710, 0.55);
    // Has to follow the creation of all texts, pictures and buttons, because showHero and the
    // methods it calls write to them without testing for null.
    showHero(gd.CurrentHero);
    // The mark is stored as soon as the help opens, not when it is dismissed, so leaving the room
    // early still counts as having seen it.
    if (!gd.hasHelpMark(GC::HELP_HERO_ROOM_FIRST)) {
        gd.HelpShowerArray.push_back(GC::HELP_HERO_ROOM_FIRST);
        help = firstVisitHelp(group, {"images/menu/heroRoom/SelectAbilityHelp.png", "images/menu/heroRoom/Available.png",
                                      "images/TapToContinue.png"});
    }
    // Only the mark is recorded here, once the current hero is above level 1; no picture is opened
    // for it.
    if (heroLevel(gd.CurrentHero) > 1 && !gd.hasHelpMark(GC::HELP_HERO_ROOM_LEVEL_UP))
        gd.HelpShowerArray.push_back(GC::HELP_HERO_ROOM_LEVEL_UP);
}

// Refreshes everything that depends on the shown hero. An invalid number leaves the screen as it
// was. Rebuilding the magics puts the selection back on slot 1, so a caller that wants to keep its
// slot must select it again afterwards.
void Room::showHero(int h) {
    if (!validHero(h)) return;
    hero = h;
    placeSelector(faceSelector, "heroRoom/HeroFaceSelector", group, facePos(h), 0.5);
    freeText->text = "Skill points: " + std::to_string(std::max(0, Hero::getHeroFreeSkills(h)));
    loadHeroMagics();
    // Free points equal to the level mean that nothing has been spent: at level 5, 5 free points
    // lock the button and 4 unlock it. resetHero applies the same test.
    if (Hero::getHeroFreeSkills(h) >= heroLevel(h)) resetButton->lock();
    else resetButton->unLock();
    levelText->text = std::to_string(heroLevel(h));
    story->text = ProgressData::heroStory(h);
    picture->path = "images/menu/heroRoom/heroBacks/Heroe" + std::to_string(h) + ".jpg";
    Cues::ShowWhiteRectCommand::create(picture->x, picture->y, picture->w, picture->h, group, {}, {1, 0, 500, 0.5})
        ->execute();
    // The old number goes first, or it would stay on screen under the next hero's number or beside
    // a hero that is already usable.
    if (selectNum) selectNum->removeSelf();
    selectNum.reset();
    if (h == GameData::get().CurrentHero) {
        selectButton->hide();
    } else {
        selectButton->show();
        if (usable(h)) {
            selectButton->unLock();
        } else {
            selectButton->lock();
            // Shows one more than the count of completed levels needed: hero 4 needs 3 and shows
            // 4.
            selectNum = text(group, std::to_string(locadHeroArray[static_cast<size_t>(h - 1)] + 1), 290, 690,
                             "DigitalStrip", 30, {1, 0.85, 0.3, 1});
        }
    }
    setHeroSettings();
}

void Room::dropSlots() {
    for (auto& v : slots) {
        drop(v.icon);
        drop(v.counter);
        drop(v.costIcon);
        if (v.costText) v.costText->removeSelf();
    }
    slots.clear();
}

// Rebuilds the slot row from the learned levels of the hero field, which must therefore be set
// before the call.
void Room::loadHeroMagics() {
    dropSlots();
    for (int s = 1; s <= GameData::kMagicSlots; ++s) {
        const plat::Point p = slotPos(s);
        const int lv = Hero::learnedLevel(hero, s);
        SlotView v;
        v.slot = s;
        v.icon = EffectsEngine::createSprite(p.x, p.y, "heroRoom/MagicShopIcon", slotsGroup, magicType(hero, s), {}, 0.45, 0.45);
        if (v.icon) {
            v.icon->isHitTestable = true;
            v.icon->addTouchListener([s](const plat::TouchEvent& e) {
                if (e.phase == plat::TouchPhase::Began) HeroRoom::selectSlot(s);
                return true;
            });
        }
        // Frames start at 1 for an untrained magic, hence the level plus one. Slot 4 has a sheet
        // of its own because it ends at level 2, not 4.
        v.counter = EffectsEngine::createSprite(p.x, p.y + 55, s == 4 ? "heroRoom/IconLevelUlt" : "heroRoom/IconLevel",
                                                slotsGroup, lv + 1, {}, 0.45, 0.45);
        v.costIcon = EffectsEngine::createSprite(p.x + 35, p.y - 35, "heroRoom/IconCost", slotsGroup, 1, {}, 0.4, 0.4);
        v.costText = text(slotsGroup, std::to_string(pointsPerLevel(s)), p.x + 35, p.y - 35, "Maiandra GD", 18);
        // At the top level there is nothing left to buy, so the price is hidden.
        const bool top = lv >= topLevel(s);
        if (v.costIcon) v.costIcon->isVisible = !top;
        v.costText->isVisible = !top;
        slots.push_back(std::move(v));
    }
    selectSlot(1);
}

// Shows the magic's texts at its present level and sets the train lock from canTrain. It is also
// used after training to refresh the slot that is already selected.
void Room::selectSlot(int s) {
    if (!validSlot(s)) return;
    slot = s;
    placeSelector(slotSelector, "heroRoom/IconSelector", slotsGroup, slotPos(s), 0.45);
    if (canTrain(hero, s)) trainButton->unLock();
    else trainButton->lock();
    const int lv = Hero::learnedLevel(hero, s);
    name->text = GC::magicName(magicType(hero, s), lv);
    description->text = GC::magicDescription(magicType(hero, s), lv);
    subText->text = GC::magicSubText(magicType(hero, s), lv);
    // The red line names only a missing hero level. Slot 1 at level 2 needs hero level 5, so a
    // level 4 hero sees "Level 5 required". Too few points or a locked hero lock the button
    // without this text, and a need of 0 leaves it empty.
    const int need = requiredLevel(s, lv);
    requirement->text = need > heroLevel(hero) ? "Level " + std::to_string(need) + " required" : "";
    bigMagic->path = "images/menu/heroRoom/magicIcons/ShopMagicIcon" + fourDigits(magicType(hero, s)) + ".png";
}

// Labels and values are paired by position, so the order in stats must stay the same as here.
void Room::setHeroSettings() {
    const auto v = stats(hero);
    const char* labels[6] = {"Health: ", "Mana: ", "Armour: ", "Damage: ", "Range: ", "Speed: "};
    for (size_t i = 0; i < 6 && i < v.size(); ++i) statTexts[i]->text = labels[i] + v[i];
}

void Room::train() {
    // Read before training, because HeroRoom::train makes the hero current and the answer would
    // then be true in every case.
    const bool wasCurrent = hero == GameData::get().CurrentHero;
    if (trainButton->locked || !HeroRoom::train(hero, slot)) return;
    const int trained = slot;
    for (auto& v : slots)
        if (v.slot == trained && v.counter) v.counter->setFrame(Hero::learnedLevel(hero, trained) + 1);
    selectSlot(trained);
    freeText->text = "Skill points: " + std::to_string(std::max(0, Hero::getHeroFreeSkills(hero)));
    // A point has just been spent, so there is now something to reset.
    resetButton->unLock();
    const plat::Point p = slotPos(trained);
    EffectsEngine::createEffect(p.x, p.y, "towers/TowerCreateEffect", {}, 0.6, 0.6, group);
    SoundManager::playSound("sndButtonClick");
    // Training made the hero the current one, which the room greets as a
    // choice of hero.
    if (!wasCurrent) makeCurrent();
}

void Room::select() {
    // A call can arrive without a tap, so the hero's own condition is tested as well as the
    // button's lock.
    if (selectButton->locked || !usable(hero)) return;
    makeCurrent();
}

// CurrentHero is set before showHero, which compares against it to hide the select button. The
// mark moves only in x because all faces share one y.
void Room::makeCurrent() {
    GameData::get().CurrentHero = hero;
    if (currentMark) currentMark->x = facePos(hero).x;
    showHero(hero);
    SoundManager::playVoice(Hero::HERO_SKINS[static_cast<size_t>(hero - 1)]);
    SoundManager::playSound("sndBuyMagic");
}

void Room::reset() {
    if (resetButton->locked) return;
    // showHero goes back to slot 1, so the player's slot is remembered and selected again.
    const int keep = slot;
    resetHero(hero);
    showHero(hero);
    selectSlot(keep);
    SoundManager::playSound("sndMonet");
}

void Room::done() {
    // The click is played only when back reports success, and no member of the room is used after
    // that call.
    if (back(GC::LEVELS_MENU, GC::HERO_ROOM)) SoundManager::playSound("sndButtonClick");
}

// Sprites and buttons are dropped one by one before the group is removed; the back callback is
// released last.
void Room::remove() {
    dropSlots();
    for (auto& f : faces) drop(f);
    for (auto* s : {&faceSelector, &currentMark, &slotSelector}) drop(*s);
    for (auto* b : {&selectButton, &trainButton, &resetButton, &doneButton}) drop(*b);
    if (group) group->removeSelf();
    back.drop();
}

}  // namespace

// The range test comes first and guards the index. The threshold is inclusive: 6 completed levels
// are enough for heroes 2 and 3.
bool usable(int h) {
    return validHero(h) && locadHeroArray[static_cast<size_t>(h - 1)] <= GameData::get().getLevelsComplette();
}
int topLevel(int slot) { return slot == 4 ? 2 : 4; }
// Slot 4 costs double but has half the levels, so filling any slot takes 4 points and filling all
// five takes 20.
int pointsPerLevel(int slot) { return slot == 4 ? 2 : 1; }

// The argument is the level already learned, not the one wanted. Slot 4 needs hero level 7, then
// 14; the others start freely, then need 3, 5 and 10. The 0 at the top level is no permission, so
// canTrain tests the top separately.
int requiredLevel(int slot, int lv) {
    if (slot == 4) return lv == 0 ? 7 : lv == 1 ? 14 : 0;
    return lv == 1 ? 3 : lv == 2 ? 5 : lv == 3 ? 10 : 0;
}

// Both numbers are checked before any lookup. As an example, the first level of slot 4 needs a
// usable hero at level 7 or more with 2 free points.
bool canTrain(int h, int slot) {
    if (!validHero(h) || !validSlot(slot) || !usable(h)) return false;
    const int lv = Hero::learnedLevel(h, slot);
    return Hero::getHeroFreeSkills(h) >= pointsPerLevel(slot) && heroLevel(h) >= requiredLevel(slot, lv) &&
           lv < topLevel(slot);
}

// Writes only the new level and the current hero; no point total is changed here.
bool train(int h, int slot) {
    if (!canTrain(h, slot)) return false;
    GameData& gd = GameData::get();
    gd.heroMagic(h, slot) = Hero::learnedLevel(h, slot) + 1;
    gd.CurrentHero = h;
    return true;
}

// Clears the magics but leaves the hero's level and the choice of current hero alone.
bool resetHero(int h) {
    if (!validHero(h) || Hero::getHeroFreeSkills(h) >= heroLevel(h)) return false;
    for (int s = 1; s <= GameData::kMagicSlots; ++s) GameData::get().heroMagic(h, s) = 0;
    return true;
}

std::vector<std::string> stats(int h) {
    if (!validHero(h)) return {};
    // Bonuses are multiplied by the full level, so a level 1 hero already has one bonus on top of
    // the base value.
    const int L = heroLevel(h);
    const auto at = [h](const std::vector<int>& v) { return v[static_cast<size_t>(h - 1)]; };
    const int skin = Hero::HERO_SKINS[static_cast<size_t>(h - 1)];
    // The upper damage is the lower plus half of it in whole numbers: 21 gives 21 + 10, shown as
    // "21-31".
    const int lo = at(Hero::HERO_DEMAGE) + L * at(Hero::HERO_DEMAGE_BONUS);
    std::string range = ProgressData::rangeWord(skin);
    if (range.empty() || range == "none") range = "melee";
    // A skin without unit data counts as armour 0, and a fraction is cut off when the value is
    // printed.
    const double armour = ManDataStore::exists(skin) ? ManDataStore::get(skin).armor : 0;
    return {std::to_string(at(Hero::HERO_HP) + L * at(Hero::HERO_HP_BONUS)),
            std::to_string(at(Hero::HERO_MANA) + L * at(Hero::HERO_MANA_BONUS)),
            std::to_string(static_cast<int>(armour)),
            std::to_string(lo) + "-" + std::to_string(lo + lo / 2),
            range,
            ProgressData::speedWord(skin, 1)};
}

MenuManager::ScreenModule module() { return Screen::module<Room>(); }

bool shown() { return Slot::current() != nullptr; }
int shownHero() { return Slot::current() ? Slot::current()->hero : 0; }
int selectedSlot() { return Slot::current() ? Slot::current()->slot : 0; }
// With no room open, training and reset report locked, while the two select queries below report
// false.
bool trainLocked() { return !Slot::current() || Slot::current()->trainButton->locked; }
bool resetLocked() { return !Slot::current() || Slot::current()->resetButton->locked; }
bool selectVisible() { return Slot::current() && Slot::current()->selectButton->visible; }
bool selectLocked() { return Slot::current() && Slot::current()->selectButton->locked; }
std::string selectNumber() {
    auto r = Slot::current();
    return r && r->selectNum ? r->selectNum->text : "";
}
std::string requirementText() { return Slot::current() ? Slot::current()->requirement->text : ""; }
std::string magicNameText() { return Slot::current() ? Slot::current()->name->text : ""; }
std::string freePointsText() { return Slot::current() ? Slot::current()->freeText->text : ""; }
// The frame is the learned level plus one, so 1 means untrained and 0 means that no room, slot or
// counter was found.
int levelCounterFrame(int slot) {
    if (auto r = Slot::current())
        for (const auto& v : r->slots)
            if (v.slot == slot && v.counter) return v.counter->frame();
    return 0;
}
bool costShown(int slot) {
    if (auto r = Slot::current())
        for (const auto& v : r->slots)
            if (v.slot == slot) return v.costText->isVisible;
    return false;
}
// The pointer stays set after the help is dismissed, so its removed state has to be asked as well.
bool helpShown() {
    auto r = Slot::current();
    return r && r->help && !r->help->removed();
}
void showHero(int h) {
    if (auto r = Slot::current()) r->showHero(h);
}
void selectSlot(int s) {
    if (auto r = Slot::current()) r->selectSlot(s);
}
// The lock is tested inside Room::train, so a call from a script is refused just as a tap would
// be.
void trainSelected() {
    if (auto r = Slot::current()) r->train();
}
void selectHero() {
    if (auto r = Slot::current()) r->select();
}
void resetSkills() {
    if (auto r = Slot::current()) r->reset();
}
void done() {
    if (auto r = Slot::current()) r->done();
}
void dismissHelp() {
    auto r = Slot::current();
    if (r && r->help) r->help->removeSelf();
}

}  // namespace HeroRoom
