/*
 * Shows a countdown to a free shop item and, when it runs out, the item to tap. All lasting state
 * is in GameData's bonusTimer: above zero it is the time the wait began, below zero it is the
 * drawn item's number negated, and zero means no wait has begun. The widget goes from countdown()
 * through tick() to gift(), and take() hands the item over and starts the countdown again. Timer
 * and touch callbacks reach the widget through current(), which is null once it is removed.
 */
#include "menus/BonusTimer.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace BonusTimer {

namespace {

// Empty until setClock is called; now() uses the system time in that case.
Clock& clock() {
    static Clock c;
    return c;
}

class Widget {
public:
    void build(double x, double y, const plat::GroupPtr& parent);
    void remove();
    void countdown();
    void gift();
    void tick();
    void take(double x, double y);

    Screen::Pending pending;
    plat::GroupPtr parent, group;
    std::shared_ptr<plat::Image> back;
    std::shared_ptr<plat::Text> label;
    EffectSpritePtr item;
    plat::TimerHandle ticking{};
    int listener = 0;
    bool isGift = false, isShuffling = false;
    int shown = 0;

private:
    void setBack(const std::string& path);
};

Widget*& current() {
    static Widget* w = nullptr;
    return w;
}
std::shared_ptr<Widget>& holder() {
    static std::shared_ptr<Widget> w;
    return w;
}

void Widget::setBack(const std::string& path) {
    if (back) back->removeSelf();
    back = plat::newImage(group.get(), path, 0, 0);
    back->anchorX = 0;
    // The picture is made anew at each change of state, so it has to go behind the label already
    // in the group.
    back->toBack();
}

void Widget::build(double x, double y, const plat::GroupPtr& p) {
    parent = p;
    group = plat::newGroup(p.get());
    group->name = "BonusTimer";
    group->x = x;
    group->y = y;
    if (remaining() <= 0 || GameData::get().bonusTimer <= 0) gift();
    else countdown();
}

void Widget::countdown() {
    isGift = false;
    setBack("images/menu/levelsMenu/TimerBack.jpg");
    if (!label) label = ProgressKit::text(group, "", 120, 0, "Baldur", 28, {1, 1, 1, 1}, plat::TextAlign::Center, 200);
    label->isVisible = true;
    // Fills the label at once rather than after the first second.
    tick();
    plat::cancelTimer(ticking);
    ticking = pending.add(plat::performWithDelay(1000, [](int) {
        if (auto* w = current()) w->tick();
    }, 0));
}

void Widget::tick() {
    // The ticker may still fire while a gift is shown, when there is nothing to count.
    if (isGift) return;
    const double r = remaining();
    if (r <= 0) {
        plat::cancelTimer(ticking);
        gift();
        return;
    }
    label->text = countdownText(r);
}

void Widget::gift() {
    GameData& gd = GameData::get();
    plat::cancelTimer(ticking);
    isGift = true;
    if (label) label->isVisible = false;
    setBack("images/menu/levelsMenu/TimerButton.jpg");
    // A stored -6 means item 6 is already drawn and waiting, so reopening the screen shows it
    // again without a new draw.
    int drawn = gd.bonusTimer < 0 ? static_cast<int>(-gd.bonusTimer) : 0;
    const bool fresh = drawn < 1 || drawn > GameData::kShopItems;
    if (fresh) {
        const auto& table = giftTable();
        // The draw runs from 1 to the table size, hence the step down to an index.
        drawn = table[static_cast<size_t>(Utils::looksInt(1, static_cast<int>(table.size())) - 1)];
        // Stored and saved before the gift is taken, so the draw outlasts leaving the screen.
        gd.bonusTimer = -drawn;
        if (!LoadSave::save()) plat::log("BonusTimer: the slot could not be saved");
    }
    item = EffectsEngine::createSprite(180, 0, "shopMenu/ItemsSmallShop", group, fresh ? Utils::looksInt(1, 8) : drawn, {},
                                       0.5, 0.5);
    shown = item ? item->frame() : 0;
    if (fresh) {
        // Twenty pictures 10 ms apart, the last one the gift.
        isShuffling = true;
        // Shared, so the count carries over from one timer call to the next after gift() has
        // returned.
        auto count = std::make_shared<int>(0);
        pending.add(plat::performWithDelay(10, [count, drawn](int) {
            auto* w = current();
            if (!w || !w->item) return;
            ++*count;
            w->item->setFrame(*count < 20 ? Utils::looksInt(1, 8) : drawn);
            w->shown = w->item->frame();
            if (*count >= 20) w->isShuffling = false;
        }, 20));
    }
    back->isHitTestable = true;
    listener = back->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Began)
            if (auto* w = current()) w->take(e.x, e.y);
        return true;
    });
}

void Widget::take(double x, double y) {
    GameData& gd = GameData::get();
    // Taking the gift makes bonusTimer positive, so a second tap gives nothing.
    if (!isGift || gd.bonusTimer >= 0) return;
    const int id = static_cast<int>(-gd.bonusTimer);
    const plat::Point at = parent->contentToLocal(x, y);
    EffectsEngine::createEffect(at.x, at.y, "towers/TowerCreateEffect", {}, {}, {}, parent);
    SoundManager::playSound("sndBuyMagic");
    if (id >= 1 && id <= GameData::kShopItems) SavedCount::add(gd.shopCount(id), 1);
    // Has to come before countdown(), whose first tick works out the remaining time from this
    // value.
    gd.bonusTimer = now();
    // Stops the shuffle before its picture is dropped. It must also precede countdown(), or it
    // would cancel the new ticker.
    pending.cancelAll();
    isShuffling = false;
    ProgressKit::drop(item);
    shown = 0;
    back->removeTouchListener(listener);
    countdown();
    if (!LoadSave::save()) plat::log("BonusTimer: the slot could not be saved");
}

void Widget::remove() {
    pending.cancelAll();
    ProgressKit::drop(item);
    if (group) group->removeSelf();
}

}  // namespace

void setClock(Clock c) { clock() = std::move(c); }

double now() { return std::floor(clock() ? clock()() : static_cast<double>(std::time(nullptr))); }

// Repeats act as weights among 27 places: items 1, 4 and 5 have six each, 7 has three, 3 and 6
// have two, 2 and 8 have one.
const std::vector<int>& giftTable() {
    static const std::vector<int> t = {2, 8, 6, 6, 3, 3, 7, 7, 7, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 1, 1, 1, 1, 1, 1};
    return t;
}

double remaining() {
    GameData& gd = GameData::get();
    if (gd.bonusTimer <= 0) return 0;
    const double t = now();
    // If the clock was set back, the start would lie in the future; moving it to now keeps the
    // wait within one kPeriod.
    if (gd.bonusTimer > t) gd.bonusTimer = t;
    return std::max(0.0, kPeriod - (t - gd.bonusTimer));
}

// Fractions are dropped and negative values count as zero: 3725.9 gives "01 : 02 : 05".
std::string countdownText(double seconds) {
    const long r = std::max(0L, static_cast<long>(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02ld : %02ld : %02ld", r / 3600, r % 3600 / 60, r % 60);
    return buf;
}

void create(double x, double y, const plat::GroupPtr& parent) {
    // Drops the previous widget first, so there is at most one.
    remove();
    holder() = std::make_shared<Widget>();
    current() = holder().get();
    holder()->build(x, y, parent);
}

void remove() {
    // The local pointer keeps the widget alive through its own clean-up, while current() is
    // already null for callbacks.
    auto w = std::move(holder());
    holder().reset();
    current() = nullptr;
    if (w) w->remove();
}

bool shown() { return current() != nullptr; }
bool giftState() { return current() && current()->isGift; }
int itemShown() { return current() ? current()->shown : 0; }
// Empty in the gift state too, when the label is hidden.
std::string text() { return current() && current()->label && current()->label->isVisible ? current()->label->text : ""; }
bool shuffling() { return current() && current()->isShuffling; }
void touch(double x, double y) {
    if (auto* w = current()) w->take(x, y);
}

}  // namespace BonusTimer
