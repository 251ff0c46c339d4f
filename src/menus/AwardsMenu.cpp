/*
 * Builds the awards screen and keeps its state in one Gallery, held by Screen's slot. Showing a
 * page fades the old icons out, lays out the new ones and selects the first, which fills the text
 * panel below. Touch callbacks go through the namespace functions, which look the gallery up again
 * and do nothing once it is gone. The query functions read the same gallery.
 */
#include "menus/AwardsMenu.h"

#include <algorithm>

#include "core/GameConstants.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace AwardsMenu {

namespace GC = GameConstants;
using namespace ProgressKit;

namespace {

constexpr int kPerPage = GC::kAwardsPerPage, kColumns = 8;

struct Icon {
    int id = 0, column = 0, row = 0;
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> picture;
};

// Ids count from 1 and the array from 0; an id outside the array counts as not earned.
bool earned(int id) {
    const auto& v = MedalManager::medalsArray;
    return id >= 1 && static_cast<size_t>(id) <= v.size() && v[static_cast<size_t>(id - 1)] == 1;
}

// Icons come and go as a wave, mostly from left to right: column 1, row 1 waits 100 ms, column 8,
// row 4 waits 950 ms.
double delayOf(const Icon& ic) { return (2.0 * ic.column - 1 + ic.row) * 50; }

class Gallery {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void showPage(int p);
    void select(int id);
    void done();

    Screen::Back back;
    Screen::Pending pending;
    plat::GroupPtr group, icons, desc;
    std::vector<Icon> shownIcons;
    // Icons on their way out. remove() takes them off the screen itself, in case their tweens have
    // not finished.
    std::vector<plat::GroupPtr> fading;
    std::vector<ButtonPtr> pageButtons;
    int current = 0, selected = 0;
    EffectSpritePtr selector;
    std::shared_ptr<plat::Text> name, description, progress;
    ButtonPtr doneButton;

private:
    void fillTexts();
};

using Slot = Screen::Slot<Gallery>;

void Gallery::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    group = plat::newGroup(parent.get());
    group->name = "AwardsMenu";
    fullBack(group, "images/menu/awardsMenu/AwardsBack.jpg");
    icons = plat::newGroup(group.get());
    doneButton = button("buttons/btnDoneRound", [](const ButtonPtr&) { AwardsMenu::done(); }, group,
                        std::string("done"), 736 * S, 544 * S, 0.6);
    for (int p = 1; p <= GC::awardPages(); ++p) {
        auto btn = button("buttons/btnPage", [](const ButtonPtr& bt) { AwardsMenu::showPage(bt->idInt()); }, group, p,
                          (-20 + 60.0 * p) * S, 566 * S, 0.4);
        text(btn->model, std::to_string(p), 0, 0, "Baldur", 26 / 0.4);
        pageButtons.push_back(btn);
    }
    // The current page is still 0 here, so the test for an unchanged page lets this first call
    // through.
    showPage(1);
}

// A page out of range or already shown is ignored, so the icons are never faded out without new
// ones to follow.
void Gallery::showPage(int p) {
    if (p < 1 || p > GC::awardPages() || p == current) return;
    for (auto& ic : shownIcons) {
        // Old icons stay visible while they fade, and must not take taps meant for the new ones.
        ic.group->isHitTestable = false;
        if (ic.picture) ic.picture->isHitTestable = false;
        plat::Tween out;
        out.time = 500;
        out.delay = delayOf(ic);
        out.xScale = out.yScale = 0.8;
        out.alpha = 0;
        std::weak_ptr<plat::Group> weak = ic.group;
        out.onComplete = [weak] {
            if (auto g = weak.lock()) g->removeSelf();
        };
        // Must be kept here as well, because shownIcons is emptied right after the loop.
        fading.push_back(ic.group);
        pending.tween(ic.group, std::move(out));
    }
    shownIcons.clear();
    current = p;
    for (int id : pageIds(p)) {
        // Place on the page counted from 0. With 32 to a page, award 42 on page 2 gives 9, which
        // is column 2, row 2.
        const int k = id - (p - 1) * kPerPage - 1;
        Icon ic;
        ic.id = id;
        ic.column = k % kColumns + 1;
        ic.row = k / kColumns + 1;
        ic.group = plat::newGroup(icons.get());
        ic.group->x = (-7 + 90.0 * ic.column) * S;
        ic.group->y = (36 + 100.0 * ic.row) * S;
        ic.picture = plat::newImage(ic.group.get(), "images/awards/Award" + fourDigits(id) + ".jpg", 0, 0, 80, 80);
        ic.picture->isHitTestable = true;
        ic.picture->addTouchListener([id](const plat::TouchEvent& e) {
            if (e.phase == plat::TouchPhase::Began) AwardsMenu::selectAward(id);
            return true;
        });
        if (!earned(id)) ic.picture->tint = {0.392, 0.392, 0.392, 1};
        // Hangs from just below the picture, so a name of two lines runs
        // down into the gap between rows rather than up over the picture.
        text(ic.group, GC::awardName(id), 0, 33 * S, "DigitalStrip", 12, {0.1, 0.1, 0.1, 1}, plat::TextAlign::Center, 100)
            ->anchorY = 0;
        // Starts small and transparent; the tween below grows it to full size after the same kind
        // of delay as the icons leaving.
        ic.group->xScale = ic.group->yScale = 0.8;
        ic.group->alpha = 0;
        plat::Tween in;
        in.time = 500;
        in.delay = delayOf(ic);
        in.xScale = in.yScale = 1;
        in.alpha = 1;
        in.easing = plat::Easing::InExpo;
        pending.tween(ic.group, std::move(in));
        shownIcons.push_back(std::move(ic));
    }
    // All buttons are unlocked first, so that just the button of the current page stays locked.
    for (auto& b : pageButtons) {
        b->unLock();
        if (b->idInt() == p) b->lock();
    }
    if (!shownIcons.empty()) select(shownIcons.front().id);
}

void Gallery::fillTexts() {
    name->text = GC::awardName(selected);
    description->text = GC::awardDescription(selected);
    progress->text = progressText(selected);
}

// Takes only an award on the page now shown. The first call creates the text panel; later calls
// fade it out, change the texts and fade it in again.
void Gallery::select(int id) {
    const auto it = std::find_if(shownIcons.begin(), shownIcons.end(), [id](const Icon& ic) { return ic.id == id; });
    if (it == shownIcons.end()) return;
    selected = id;
    if (!desc) {
        desc = plat::newGroup(group.get());
        name = text(desc, "", 400 * S, 524 * S, "DigitalStrip", 24, {1, 0.8, 0.2, 1});
        description = text(desc, "", 400 * S, 536 * S, "DigitalStrip", 18, {1, 0.93, 0.7, 1}, plat::TextAlign::Center, 460);
        description->anchorY = 0;
        progress = text(desc, "", 580 * S, 577 * S, "Maiandra GD", 24, {1, 0.8, 0.2, 1}, plat::TextAlign::Right);
        // The panel is new and has nothing to fade out, so the texts are set at once.
        fillTexts();
    } else {
        plat::Tween out;
        out.time = 300;
        out.alpha = 0;
        // Reads the selection when the fade ends, not when it began, so after several quick taps
        // the texts are those of the last award. The gallery is looked up anew since it may have
        // closed meanwhile.
        out.onComplete = [] {
            auto g = Slot::current();
            if (!g) return;
            g->fillTexts();
            g->desc->alpha = 0;
            plat::Tween in;
            in.time = 300;
            in.alpha = 1;
            g->pending.tween(g->desc, std::move(in));
        };
        pending.tween(desc, std::move(out));
        // Progress changes at once, while the name and description wait for the fade.
        progress->text = progressText(id);
    }
    // The old frame goes first, so that a single icon is marked.
    drop(selector);
    selector = EffectsEngine::createAnimation(it->group->x + 2, it->group->y + 2, "awardsMenu/AwardSelector", group, {},
                                              0.8, 0.8);
    SoundManager::playSound("sndButtonOwer");
}

void Gallery::done() {
    // The click is heard only when back() answers true.
    if (back(GC::LEVELS_MENU, GC::AWARDS_MENU)) SoundManager::playSound("sndButtonClick");
}

void Gallery::remove() {
    // Comes first, so that no pending tween goes on working with groups removed below.
    pending.cancelAll();
    for (auto& g : fading) g->removeSelf();
    fading.clear();
    for (auto& b : pageButtons) drop(b);
    pageButtons.clear();
    drop(doneButton);
    drop(selector);
    if (group) group->removeSelf();
    back.drop();
}

}  // namespace

std::vector<int> pageIds(int page) {
    std::vector<int> ids;
    for (int i = 1; i <= kPerPage; ++i) {
        const int id = (page - 1) * kPerPage + i;
        // The last page stops at the final award and may be short; a page below 1 gives an empty
        // list. With 32 to a page, page 2 starts at 33.
        if (page < 1 || id > GC::kAwards) break;
        ids.push_back(id);
    }
    return ids;
}

std::string progressText(int id) {
    // An id outside the array gives an empty text, the same as an award already opened.
    if (id < 1 || static_cast<size_t>(id) > MedalManager::costArray.size()) return "";
    const auto& m = MedalManager::costArray[static_cast<size_t>(id - 1)];
    if (m.isOpened) return "";
    return "(" + std::to_string(m.count) + "/" + std::to_string(m.maxCount) + ")";
}

MenuManager::ScreenModule module() { return Screen::module<Gallery>(); }

// With no gallery on screen, this query and the ones below answer false, 0 or empty.
bool shown() { return Slot::current() != nullptr; }
int page() { return Slot::current() ? Slot::current()->current : 0; }
int selectedAward() { return Slot::current() ? Slot::current()->selected : 0; }
std::vector<int> shownIds() {
    std::vector<int> v;
    if (auto g = Slot::current())
        for (const auto& ic : g->shownIcons) v.push_back(ic.id);
    return v;
}
// Judged by the picture's own tint: an award not earned has red at 0.392. An award on another page
// answers false.
bool iconGrey(int id) {
    if (auto g = Slot::current())
        for (const auto& ic : g->shownIcons)
            if (ic.id == id) return ic.picture->tint.r < 1;
    return false;
}
bool pageLocked(int p) {
    if (auto g = Slot::current())
        for (const auto& b : g->pageButtons)
            if (b->idInt() == p) return b->locked;
    return false;
}
// The text objects are made at the first selection, hence the second check.
std::string nameText() { return Slot::current() && Slot::current()->name ? Slot::current()->name->text : ""; }
std::string descriptionText() {
    return Slot::current() && Slot::current()->description ? Slot::current()->description->text : "";
}
std::string shownProgress() { return Slot::current() && Slot::current()->progress ? Slot::current()->progress->text : ""; }
void showPage(int p) {
    if (auto g = Slot::current()) g->showPage(p);
}
void selectAward(int id) {
    if (auto g = Slot::current()) g->select(id);
}
void done() {
    if (auto g = Slot::current()) g->done();
}

}  // namespace AwardsMenu
