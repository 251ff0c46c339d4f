/*
 * Runs clickable sprites as a small state machine in which the sequence now playing is the state.
 * Creating a button looks up its frame ranges, builds a group holding one sprite, shows the normal
 * look and listens for touches. Touch events, sprite loop events and the lock, enable and active
 * setters then meet in loadSkin, which adds and drops the listeners that the pressed and released
 * looks need. A shared list keeps each button alive until removeSelf takes it out. Removal is
 * final: the state-changing methods return early once removed_ is set.
 */
#include "widgets/Button.h"

#include <algorithm>
#include <map>

#include "core/Utils.h"
#include "platform/Runtime.h"

namespace {

using UnitsLoader::FrameRange;
using UnitsLoader::FrameRanges;

// Six ranges {start, length}: normal, pressed, released, disabled, active,
// locked.
FrameRanges table(std::initializer_list<std::pair<int, int>> r) {
    FrameRanges out;
    // The arguments are first and last frame, both inclusive, so {15, 29} becomes start 15, length
    // 15, and {2, 2} becomes start 2, length 1.
    for (auto [a, b] : r) out.push_back({a, b - a + 1});
    return out;
}

// For sheets with two looks: frame 1 is normal and frame 2 serves the other five states. Skins
// without an entry of their own get this.
const FrameRanges kDefault = table({{1, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}});
const FrameRanges kThree = table({{1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {3, 3}});
const FrameRanges kFour = table({{1, 1}, {2, 2}, {2, 2}, {3, 3}, {4, 4}, {3, 3}});
const FrameRanges kItem = table({{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}});
const FrameRanges kFive = table({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {5, 5}});

// Item buttons of the magic panel's older form share one five-look sheet.
constexpr const char* kMagicItemMark = "mcHeroMagicItem";
constexpr const char* kMagicItemSheet = "buttons/magicIcon/mcHeroMagicIcon1";
bool isMagicItem(const std::string& skin) { return skin.find(kMagicItemMark) != std::string::npos; }

// Built on the first call and handed out by reference, because frameTable adds entries later. The
// order inside an entry matters, since a range is known only by its position.
std::map<std::string, FrameRanges>& tables() {
    static std::map<std::string, FrameRanges> m = [] {
        std::map<std::string, FrameRanges> t;
        // Without an entry these would fall back to kDefault, where disabled is frame 2, the same
        // as pressed; kThree gives it frame 3.
        for (const char* n :
             {"btnGoNewWave", "btnGoNewWave2", "btnPage", "heroRoom/BtnShopTrain", "heroRoom/BtnShopReset",
              "skills/btnResetSkills", "skills/btnBuyKrystals", "mapMenu/btnNormalMode", "mapMenu/btnHardMode",
              "mapMenu/btnEasyMode", "mapMenu/btnSurvivalMode", "shopMenu/btnShopBuy"}) {
            t[std::string("buttons/") + n] = kThree;
        }
        for (int i = 4; i <= 9; ++i) t["buttons/magicItems/btnHeroItem" + std::to_string(i)] = kItem;
        t[kMagicItemSheet] = kFive;
        t["buttons/mapMenu/BtnFlagStart"] = table({{1, 30}, {15, 15}, {15, 29}, {1, 30}, {1, 1}, {1, 1}});
        t["buttons/btnMovie"] = table({{1, 120}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        t["buttons/BtnFire"] = table({{1, 1}, {2, 2}, {2, 2}, {3, 3}, {2, 2}, {3, 3}});
        t["buttons/mapMenu/btnGoblinMarket"] = table({{1, 1}, {2, 2}, {2, 22}, {1, 1}, {1, 1}, {1, 1}});
        t["buttons/heroRoom/BtnShopSelect"] = table({{1, 18}, {19, 19}, {19, 19}, {20, 20}, {20, 20}, {20, 20}});
        t["buttons/shopMenu/btnGetMoreCoins"] =
            table({{1, 90}, {91, 120}, {91, 120}, {1, 1}, {1, 1}, {1, 1}});
        t["buttons/skills/btnGetMoreGems"] = table({{1, 25}, {1, 25}, {1, 25}, {1, 1}, {1, 1}, {1, 1}});
        t["buttons/btnGoblinMarket"] = table({{1, 40}, {41, 41}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        t["buttons/btnMashine2"] = table({{1, 1}, {25, 25}, {2, 25}, {25, 25}, {25, 25}, {25, 25}});
        t["buttons/btnMoreGamesArrow"] = table({{1, 1}, {2, 28}, {2, 28}, {1, 1}, {1, 1}, {1, 1}});
        return t;
    }();
    return m;
}

// Owns its buttons through shared pointers, so a button whose creator drops the pointer still
// works until it is removed.
std::vector<ButtonPtr>& live() {
    static std::vector<ButtonPtr> v;
    return v;
}

bool isSeq(const std::string& a, const char* b) { return a == b; }

}  // namespace

// Several skin names can map to one sheet. The button keeps its own name in type, and only the
// sprite lookup uses the shared one.
std::string Button::skinSheet(const std::string& skin) { return isMagicItem(skin) ? kMagicItemSheet : skin; }

FrameRanges Button::frameTable(const std::string& skin) {
    auto& t = tables();
    if (isMagicItem(skin)) return t[kMagicItemSheet];
    // Matched by a part of the name, so these skins need no entry in the table; the assignment
    // also replaces whatever was stored under that name.
    if (skin.find("BtnHeroMagicIcon") != std::string::npos) t[skin] = kFour;
    auto it = t.find(skin);
    if (it == t.end()) it = t.emplace(skin, kDefault).first;
    return it->second;
}

const std::vector<ButtonPtr>& Button::buttonsArray() { return live(); }

void Button::resetAll() {
    // Iterates over a copy, because removeSelf erases from the live list and would invalidate the
    // iterators of a loop over it.
    const auto all = live();
    for (const auto& b : all) b->removeSelf();
    live().clear();
}

ButtonPtr Button::create(const std::string& skin, ClickFn onClick, const plat::GroupPtr& parent, ButtonId id,
                         std::optional<double> x, std::optional<double> y) {
    auto b = std::make_shared<Button>();
    b->onClick = std::move(onClick);
    b->id = std::move(id);
    b->parent = parent ? parent : plat::stage();
    b->type = skin;
    // Must follow make_shared, since the listeners take weak_from_this, which is empty until a
    // shared pointer owns the button. It also reads parent and type, so those are set first.
    b->init();
    if (x) b->model->x = *x;
    if (y) b->model->y = *y;
    live().push_back(b);
    return b;
}

void Button::init() {
    const FrameRanges ranges = frameTable(type);
    model = plat::newGroup(parent.get());
    model->name = "button:" + type;
    skin = UnitsLoader::getObjectSprite(skinSheet(type), ranges);
    model->insert(skin);
    // The sprite sits at the group's origin; a button is moved, shown and hidden through model.
    skin->x = 0;
    skin->y = 0;
    loadSkin(kNormal);
    addSkinTouch();
}

int Button::idInt(int fallback) const {
    if (const int* n = std::get_if<int>(&id)) return *n;
    if (const std::string* s = std::get_if<std::string>(&id)) {
        try {
            // stoi reads leading digits, so "12a" gives 12, while "abc" or a number too large for
            // int throws and yields the fallback.
            return std::stoi(*s);
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

std::string Button::idText() const {
    if (const int* n = std::get_if<int>(&id)) return std::to_string(*n);
    if (const std::string* s = std::get_if<std::string>(&id)) return *s;
    return "";
}

void Button::addSkinTouch() {
    if (removed_ || skinTouchId_ != 0) return;
    // A weak pointer, because the button holds the sprite and the sprite holds this listener; a
    // shared one would form a cycle.
    std::weak_ptr<Button> weak = weak_from_this();
    skinTouchId_ = skin->addTouchListener([weak](const plat::TouchEvent& ev) {
        auto me = weak.lock();
        return me ? me->eventTouch(ev) : false;
    });
}

void Button::removeSkinTouch() {
    if (skinTouchId_ != 0) {
        skin->removeTouchListener(skinTouchId_);
        skinTouchId_ = 0;
    }
}

void Button::loadSkin(const std::string& sequence) {
    // Repeated Moved events ask for the pressed look again and again; returning here keeps its
    // animation from restarting.
    if (removed_ || sequence == currentSkin) return;
    std::weak_ptr<Button> weak = weak_from_this();

    // Both blocks compare the new sequence with the old one, so currentSkin may change only at the
    // end. Going from pressed to released, this block drops the pressed listeners and the next
    // adds the one that waits for the released look to finish.
    if (isSeq(sequence, kPressed)) {
        if (downSpriteId_ == 0) {
            downSpriteId_ = skin->addSpriteListener([weak](const plat::SpriteEvent& ev) {
                if (ev.phase != plat::SpritePhase::Loop) return;
                if (auto me = weak.lock()) me->eventDownSprite();
            });
        }
        if (stageTouchId_ == 0) {
            stageTouchId_ = plat::addRuntimeTouchListener([weak](const plat::TouchEvent& ev) {
                auto me = weak.lock();
                return me ? me->eventStageTouch(ev) : false;
            });
        }
    } else if (isSeq(currentSkin, kPressed)) {
        if (downSpriteId_ != 0) skin->removeSpriteListener(downSpriteId_);
        if (stageTouchId_ != 0) plat::removeRuntimeTouchListener(stageTouchId_);
        downSpriteId_ = stageTouchId_ = 0;
    }

    if (isSeq(sequence, kReleased)) {
        if (backSpriteId_ == 0) {
            backSpriteId_ = skin->addSpriteListener([weak](const plat::SpriteEvent& ev) {
                if (ev.phase != plat::SpritePhase::Loop) return;
                if (auto me = weak.lock()) me->eventBackSprite();
            });
        }
    } else if (isSeq(currentSkin, kReleased)) {
        if (backSpriteId_ != 0) skin->removeSpriteListener(backSpriteId_);
        backSpriteId_ = 0;
    }

    skin->setSequence(sequence);
    skin->play();
    currentSkin = sequence;
}

bool Button::eventTouch(const plat::TouchEvent& ev) {
    if (removed_) return true;
    // Keep this button alive through its own click, which may remove it.
    ButtonPtr self = shared_from_this();
    switch (ev.phase) {
        case plat::TouchPhase::Began:
        // A finger that slides onto the button presses it just as one that lands on it does.
        case plat::TouchPhase::Moved:
            loadSkin(kPressed);
            break;
        case plat::TouchPhase::Ended: {
            // The look changes before the callback runs, so a click that locks or disables the
            // button has the last word on how it looks.
            loadSkin(kReleased);
            ClickFn fn = onClick;  // a copy: removeSelf inside the click drops the original
            if (fn) fn(self);
            break;
        }
        case plat::TouchPhase::Cancelled:
            loadSkin(kNormal);
            break;
    }
    return true;
}

void Button::eventDownSprite() {
    if (removed_ || !isSeq(currentSkin, kPressed)) return;
    // The pressed look plays once and holds its last frame.
    skin->setFrame(skin->numFrames());
    skin->pause();
    if (downSpriteId_ != 0) skin->removeSpriteListener(downSpriteId_);
    downSpriteId_ = 0;
}

void Button::eventBackSprite() {
    if (removed_ || !isSeq(currentSkin, kReleased)) return;
    // The active flag is read when the released look ends, so setActiv called during a press or
    // click shows from here on.
    loadSkin(activ ? kActive : kNormal);
}

bool Button::eventStageTouch(const plat::TouchEvent& ev) {
    // The finger left the button and nothing else took the touch.
    if (!removed_ && isSeq(currentSkin, kPressed)) loadSkin(kReleased);
    return false;
}

void Button::setActiv() {
    if (removed_ || activ) return;
    activ = true;
    // In other looks only the flag changes, and a later return to rest picks it up.
    if (isSeq(currentSkin, kNormal)) loadSkin(kActive);
}

void Button::setUnActiv() {
    if (removed_ || !activ) return;
    activ = false;
    if (isSeq(currentSkin, kActive)) loadSkin(kNormal);
}

void Button::lock() {
    if (removed_ || locked) return;
    locked = true;
    // Touches are blocked by taking the listeners away, as eventTouch does not check locked or
    // enabled. Dropping the released listener also stops a finished animation from replacing the
    // locked look.
    removeHelpListeners();
    loadSkin(kLocked);
}

void Button::unLock() {
    if (removed_ || !locked) return;
    loadSkin(activ ? kActive : !enabled ? kDisabled : kNormal);
    // A button disabled before or during the lock stays without touch until enable is called.
    if (enabled) addSkinTouch();
    locked = false;
}

void Button::enable() {
    if (removed_ || enabled) return;
    enabled = true;
    if (locked) return;  // look and touch come back with unLock
    loadSkin(activ ? kActive : kNormal);
    addSkinTouch();
}

void Button::disable() {
    if (removed_ || !enabled) return;
    enabled = false;
    // While locked only the flag is recorded, so the locked look stays and unLock applies the
    // change.
    if (locked) return;
    loadSkin(kDisabled);
    removeHelpListeners();
}

void Button::hide() {
    if (removed_ || !visible) return;
    visible = false;
    model->isVisible = false;
}

void Button::show() {
    if (removed_ || visible) return;
    visible = true;
    model->isVisible = true;
}

void Button::removeHelpListeners() {
    // This listener is registered with the runtime, not the sprite, so removing the sprite would
    // not take it away.
    if (stageTouchId_ != 0) plat::removeRuntimeTouchListener(stageTouchId_);
    stageTouchId_ = 0;
    removeSkinTouch();
    if (skin) {
        if (downSpriteId_ != 0) skin->removeSpriteListener(downSpriteId_);
        if (backSpriteId_ != 0) skin->removeSpriteListener(backSpriteId_);
    }
    downSpriteId_ = backSpriteId_ = 0;
}

void Button::removeSelf() {
    if (removed_) return;
    ButtonPtr self = shared_from_this();  // buttonsArray may hold the last reference
    removeHelpListeners();
    // Set before the display objects go, so an event arriving during their removal finds the
    // button already dead and does nothing.
    removed_ = true;
    if (skin) skin->removeSelf();
    if (model) model->removeSelf();
    parent.reset();
    // Owners often capture themselves in the callback; dropping it breaks
    // that cycle. A click in progress runs on its own copy.
    onClick = nullptr;
    auto& v = live();
    const int i = Utils::indexOfElement(v, self);
    if (i >= 0) v.erase(v.begin() + i);
}
