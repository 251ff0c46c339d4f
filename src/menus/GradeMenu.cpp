/*
 * Draws the skill tree and applies its buying rules to the saved game. The free functions level,
 * cost, canBuy, buySkill and resetSkills work on GameData alone and need no screen; Tree calls
 * them and then redraws icons, crystals and buttons from the result. Taps pass through the
 * namespace functions to the Tree in the Slot. Levels are kept twice, by branch and tier for the
 * tree and by skill number for the battle, and both copies have to change together.
 */
#include "menus/GradeMenu.h"

#include "core/Config.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace GradeMenu {

namespace GC = GameConstants;
using namespace ProgressKit;

namespace {

constexpr int B = GameData::kSkillBranches, T = GameData::kSkillTiers;
// Skills are numbered across the branches, tier by tier: skill 7 is branch (6 % 4) + 1 = 3 and
// tier 6 / 4 + 1 = 2. skillNum is the inverse: (2 - 1) * 4 + 3 = 7.
int branchOf(int num) { return (num - 1) % B + 1; }
int tierOf(int num) { return (num - 1) / B + 1; }
bool valid(int num) { return num >= 1 && num <= GameData::kSkills; }

// The tree as a new game has it: tier 1 open at 0, the rest closed.
void newTree(GameData& gd) {
    // One row per branch and one column per tier; -1 means closed, 0 open but not bought.
    gd.SkillsArray.assign(B, std::vector<int>(T, -1));
    for (auto& row : gd.SkillsArray) row[0] = 0;
    gd.SkillsBooleanArray.assign(GameData::kSkills, 0);
}

// A save of the wrong shape reads as a new tree rather than throwing.
void ensureShape(GameData& gd) {
    // Both arrays must have the right size, since the skill accessors are used with indexes worked
    // out from the skill number. One wrong row is enough to replace the whole tree.
    bool ok = gd.SkillsArray.size() == static_cast<size_t>(B) &&
              gd.SkillsBooleanArray.size() == static_cast<size_t>(GameData::kSkills);
    for (const auto& row : gd.SkillsArray) ok = ok && row.size() == static_cast<size_t>(T);
    if (!ok) newTree(gd);
}

struct Icon {
    int num = 0;
    EffectSpritePtr icon, number;
};

class Tree {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void select(int num);
    void buy();
    void reset();
    void done();
    void moreGems();
    void refresh();
    void describe();
    void checkBuy();

    Screen::Back back;
    Screen::Pending pending;
    plat::GroupPtr group, descGroup;
    std::vector<Icon> icons;
    // The skill that Buy and the description act on; show starts it at 1, so it is a valid number
    // throughout.
    int selectedNum = 1;
    EffectSpritePtr selector;
    std::shared_ptr<plat::Text> crystals, name, description;
    ButtonPtr buyButton, resetButton, gemsButton, doneButton;
    // The running half of the description's fade, kept so that a new selection can cancel it.
    plat::TransitionHandle fade{};
};

using Slot = Screen::Slot<Tree>;

// Branches run across and tiers down: skill 7, branch 3 of tier 2, stands at (500, 285).
plat::Point iconPos(int num) { return {200 + 150.0 * (branchOf(num) - 1), 150 + 135.0 * (tierOf(num) - 1)}; }

void Tree::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    GameData& gd = GameData::get();
    ensureShape(gd);
    // Opening the tree with at least one level completed records the skills help mark, once.
    if (gd.getLevelsComplette() > 0 && !gd.hasHelpMark(GC::HELP_SKILLS_USE))
        gd.HelpShowerArray.push_back(GC::HELP_SKILLS_USE);
    group = plat::newGroup(parent.get());
    group->name = "GradeMenu";
    fullBack(group, "images/menu/gradeMenu/GradeBack.jpg");
    crystals = text(group, "", 830, 90, "Maiandra GD", 34, {0.6, 0.9, 1, 1});
    for (int num = 1; num <= GameData::kSkills; ++num) {
        const plat::Point p = iconPos(num);
        Icon ic;
        ic.num = num;
        ic.icon = EffectsEngine::createSprite(p.x, p.y, "gradeMenu/GradeIcon", group, num, {}, 0.55, 0.55);
        ic.number = EffectsEngine::createSprite(p.x, p.y, "gradeMenu/GradeNumber", group, 1, {}, 0.55, 0.55);
        if (ic.icon) {
            ic.icon->isHitTestable = true;
            ic.icon->addTouchListener([num](const plat::TouchEvent& e) {
                // Only the start of a touch selects, but every phase is consumed.
                if (e.phase == plat::TouchPhase::Began) GradeMenu::select(num);
                return true;
            });
        }
        icons.push_back(std::move(ic));
    }
    descGroup = plat::newGroup(group.get());
    name = text(descGroup, "", 830, 200, "DigitalStrip", 24, {1, 0.85, 0.3, 1}, plat::TextAlign::Center, 330);
    description = text(descGroup, "", 830, 230, "DigitalStrip", 17, {1, 0.95, 0.8, 1}, plat::TextAlign::Center, 320);
    description->anchorY = 0;
    buyButton = button("buttons/skills/btnBuyKrystals", [](const ButtonPtr&) { GradeMenu::buy(); }, group,
                       std::string("buy"), 760, 560, 0.5);
    resetButton = button("buttons/skills/btnResetSkills", [](const ButtonPtr&) { GradeMenu::reset(); }, group,
                         std::string("reset"), 890, 560, 0.5);
    gemsButton = button("buttons/skills/btnGetMoreGems", [](const ButtonPtr&) { GradeMenu::moreGems(); }, group,
                        std::string("gems"), 830, 440, 0.5);
    if (isWin()) gemsButton->hide();
    doneButton = button("buttons/btnDoneRound", [](const ButtonPtr&) { GradeMenu::done(); }, group,
                        std::string("done"), 942, 696, 0.6);
    bool anyBought = false;
    // Looking at tier 1 is enough: a deeper tier opens only after the one above it reaches level
    // 2, so nothing can be bought below an untouched first tier.
    for (int br = 1; br <= B; ++br) anyBought = anyBought || gd.skillTier(br, 1) > 0;
    if (!anyBought) resetButton->disable();
    refresh();
    selectedNum = 1;
    const plat::Point p = iconPos(1);
    selector = EffectsEngine::createSprite(p.x, p.y, "gradeMenu/GradeIconSelect", group, 1, {}, 0.55, 0.55);
    // The first description is set directly, without the fade that describe uses. A closed skill's
    // -1 is raised to 0 for the text lookups.
    name->text = GC::skillName(1, std::max(0, level(1)));
    description->text = GC::skillDescription(1, std::max(0, level(1)));
    checkBuy();
}

// Brings every icon's tint and number and the crystal count in line with GameData. It runs over
// all skills because spending crystals can change the number frame of skills that were not
// touched.
void Tree::refresh() {
    for (auto& ic : icons) {
        grey(ic.icon, level(ic.num) < 0);
        if (ic.number) ic.number->setFrame(numberFrame(ic.num));
    }
    crystals->text = std::to_string(GameData::get().skillPoints);
}

void Tree::checkBuy() {
    if (canBuy(selectedNum)) buyButton->enable();
    else buyButton->disable();
}

// Fades the description to 0.1 in 200 ms, swaps the words and fades back in. The words are chosen
// when the first half ends, from the selection of that moment, so quick taps end on the skill
// tapped last.
void Tree::describe() {
    plat::cancelTransition(fade);
    plat::Tween out;
    out.time = 200;
    out.alpha = 0.1;
    out.onComplete = [] {
        auto t = Slot::current();
        if (!t) return;
        const int lv = std::max(0, level(t->selectedNum));
        t->name->text = GC::skillName(t->selectedNum, lv);
        t->description->text = GC::skillDescription(t->selectedNum, lv);
        plat::Tween in;
        in.time = 200;
        in.alpha = 1;
        t->fade = t->pending.tween(t->descGroup, std::move(in));
    };
    fade = pending.tween(descGroup, std::move(out));
}

void Tree::select(int num) {
    if (!valid(num)) return;
    selectedNum = num;
    describe();
    if (selector) {
        const plat::Point p = iconPos(num);
        selector->x = p.x;
        selector->y = p.y;
    }
    checkBuy();
    SoundManager::playSound("sndButtonOwer");
}

void Tree::buy() {
    // The button's state is checked here as well, because scripts call buy without going through
    // the button.
    if (!buyButton->enabled) return;
    if (buySkill(selectedNum)) {
        const plat::Point p = iconPos(selectedNum);
        EffectsEngine::createEffect(p.x, p.y, "Menu/crystalEffect", {}, {}, {}, group);
        // Only a successful purchase changes the level and so needs the words of the new level.
        describe();
    }
    refresh();
    checkBuy();
    resetButton->enable();
    SoundManager::playSound("sndBuyMagic");
}

void Tree::reset() {
    if (!resetButton->enabled) return;
    // Disabled before the refund, so a second call has nothing to do until a skill is bought
    // again.
    resetButton->disable();
    resetSkills();
    refresh();
    checkBuy();
    describe();
    SoundManager::playSound("sndMonet");
}

void Tree::done() {
    if (back(GC::LEVELS_MENU, GC::SKILLS_MENU)) SoundManager::playSound("sndButtonClick");
}

void Tree::moreGems() {
    // The tree stays underneath; on return its counts and Buy follow the
    // crystals bought.
    MenuManager::addMenu(GC::SHOP_MENU, [] {
        if (auto t = Slot::current()) {
            t->refresh();
            t->checkBuy();
        }
    });
}

void Tree::remove() {
    // Cancelled first, so no fade step runs while the sprites and texts are being taken down.
    pending.cancelAll();
    // The list holds pointers, so drop acts on the members themselves rather than on copies.
    for (auto* b : {&buyButton, &resetButton, &gemsButton, &doneButton}) drop(*b);
    drop(selector);
    for (auto& ic : icons) {
        drop(ic.icon);
        drop(ic.number);
    }
    icons.clear();
    if (group) group->removeSelf();
    back.drop();
}

}  // namespace

int skillNum(int branch, int tier) { return (tier - 1) * B + branch; }

// An invalid number reads as closed, which lets cost and canBuy refuse it without a check of their
// own.
int level(int num) {
    if (!valid(num)) return -1;
    GameData& gd = GameData::get();
    ensureShape(gd);
    return gd.skillTier(branchOf(num), tierOf(num));
}

int cost(int num) {
    const int lv = level(num);
    // Levels 0, 1 and 2 cost 1, 2 and 3 crystals for the next step.
    return lv < 0 || lv >= kTopLevel ? 0 : lv + 1;
}

bool canBuy(int num) {
    const int c = cost(num);
    // A cost of 0 means closed or at the top, not free, so it must be refused before the crystals
    // are compared.
    return c > 0 && c <= GameData::get().skillPoints;
}

bool buySkill(int num) {
    if (!canBuy(num)) return false;
    GameData& gd = GameData::get();
    // The cost has to be taken before the level rises, because cost reads the current level: at
    // level 1 with 5 crystals it takes 2, leaves 3 and then makes the level 2.
    SavedCount::add(gd.skillPoints, -cost(num));
    const int lv = ++gd.skillTier(branchOf(num), tierOf(num));
    // Copies the new level to the array the battle reads.
    gd.skillLevel(num) = lv;
    // Only a tier still at -1 is opened, so levels already there are kept; the last tier has none
    // below it.
    if (lv == 2 && tierOf(num) < T && gd.skillTier(branchOf(num), tierOf(num) + 1) < 0)
        gd.skillTier(branchOf(num), tierOf(num) + 1) = 0;
    return true;
}

int resetSkills() {
    GameData& gd = GameData::get();
    ensureShape(gd);
    int refund = 0;
    for (int num = 1; num <= GameData::kSkills; ++num) {
        const int lv = std::max(0, gd.skillTier(branchOf(num), tierOf(num)));
        // The sum of all costs paid so far: level 3 gives 3 * 4 / 2 = 6, which is 1 + 2 + 3. A
        // closed skill was raised to 0 above and adds nothing.
        refund += lv * (lv + 1) / 2;  // 1, 3, 6
    }
    SavedCount::add(gd.skillPoints, refund);
    // The tree is cleared only after the refund is summed from it.
    newTree(gd);
    return refund;
}

int numberFrame(int num) {
    const int lv = level(num);
    if (lv < 0 || lv >= kTopLevel) return 1;
    // Having more crystals than the level means the next one, costing level + 1, is affordable. At
    // level 1, 2 crystals give frame 7 and 1 crystal gives frame 3; closed and top skills use
    // frame 1.
    return lv < GameData::get().skillPoints ? lv + 6 : lv + 2;
}

MenuManager::ScreenModule module() { return Screen::module<Tree>(); }

bool shown() { return Slot::current() != nullptr; }
int selected() { return Slot::current() ? Slot::current()->selectedNum : 0; }
bool buyEnabled() { return Slot::current() && Slot::current()->buyButton->enabled; }
bool resetEnabled() { return Slot::current() && Slot::current()->resetButton->enabled; }
plat::SpritePtr iconSprite(int num) {
    auto t = Slot::current();
    // Icons are stored in skill order, so skill num sits at num - 1.
    return t && valid(num) ? t->icons[static_cast<size_t>(num - 1)].icon : nullptr;
}
bool iconGrey(int num) {
    auto icon = iconSprite(num);
    // Reads the greying from the sprite's red tint, so it answers what is drawn, not what GameData
    // says.
    return icon && icon->tint.r < 1;
}
int iconNumberFrame(int num) {
    auto t = Slot::current();
    if (!t || !valid(num) || !t->icons[static_cast<size_t>(num - 1)].number) return 0;
    return t->icons[static_cast<size_t>(num - 1)].number->frame();
}
std::string crystalText() { return Slot::current() ? Slot::current()->crystals->text : ""; }
std::string nameText() { return Slot::current() ? Slot::current()->name->text : ""; }
bool moreGemsShown() { return Slot::current() && Slot::current()->gemsButton->visible; }
void select(int num) {
    if (auto t = Slot::current()) t->select(num);
}
void buy() {
    if (auto t = Slot::current()) t->buy();
}
void reset() {
    if (auto t = Slot::current()) t->reset();
}
void done() {
    if (auto t = Slot::current()) t->done();
}
void moreGems() {
    if (auto t = Slot::current()) t->moreGems();
}

}  // namespace GradeMenu
