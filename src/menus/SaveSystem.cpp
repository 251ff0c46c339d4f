/*
 * Puts the save-slot panel on screen and turns what is chosen on its cards into changes of the
 * save slots and the live game state. One Panel sits in Slot while shown; the free functions reach
 * it through Slot::current and do nothing, or return null, when it is absent. A started or
 * continued game ends in finish, which runs the caller's callback, while the back button fades the
 * panel out and then removes it.
 */
#include "menus/SaveSystem.h"

#include <array>

#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/Screen.h"
#include "platform/Runtime.h"

namespace SaveSystem {

namespace {

struct Panel {
    plat::GroupPtr group, inner;
    std::shared_ptr<plat::Rect> dimmer;
    std::shared_ptr<plat::Image> background;
    ButtonPtr back;
    std::array<SaveIconPtr, LoadSave::kGameSlots> icons;
    plat::TransitionHandle fade;
    Screen::Once<> onDone;

    void show(const plat::GroupPtr& parent, std::function<void()> done);
    void remove();
};

using Slot = Screen::Slot<Panel>;

// Cancels the running fade first, so two never pull on the same alpha. With no panel shown it
// returns at once and done never runs.
void fadeTo(double alpha, std::function<void()> done) {
    auto s = Slot::current();
    if (!s) return;
    plat::cancelTransition(s->fade);
    plat::Tween t;
    t.time = kFadeMs;
    t.easing = plat::Easing::InExpo;
    t.alpha = alpha;
    t.onComplete = std::move(done);
    s->fade = plat::transitionTo(s->group, std::move(t));
}

void fillIcon(const SaveIconPtr& icon, int slot) {
    auto rec = LoadSave::getSlotData(slot);
    if (!rec) {
        icon->initNewGame();
        return;
    }
    // Records come back from LoadSave checked field by field, so the hero
    // number indexes heroLevelsArray safely.
    const int hero = (*rec)["CurrentHero"].get<int>();
    const auto levels = (*rec)["LevelsArray"].get<std::vector<int>>();
    // Hero numbers start at 1 and the array at 0, so hero 3 reads index 2.
    const int heroLevel = (*rec)["heroLevelsArray"].at(hero - 1).get<int>();
    icon->initCurrentSlot(slot, heroLevel, GameData::getLevelsComplette(levels), (*rec)["gameMode"].get<int>(), hero);
}

// The done callback runs once; the start screen it calls takes the panel down.
void finish() {
    // The local pointer keeps the Panel alive while its own callback drops it from the slot.
    if (auto s = Slot::current()) s->onDone();
}

void Panel::show(const plat::GroupPtr& parent, std::function<void()> done) {
    onDone = Screen::Once<>(std::move(done));
    group = plat::newGroup(parent.get());
    group->name = "SaveSystem";

    // Under the panel: nothing of the start screen beneath can be touched.
    dimmer = plat::newRect(group.get(), GW() / 2, GH() / 2, GWS(), 768);
    dimmer->name = "saveDimmer";
    dimmer->fill = {50 / 255.0, 50 / 255.0, 50 / 255.0, 1};
    dimmer->alpha = 140 / 255.0;
    dimmer->addTouchListener([](const plat::TouchEvent&) { return true; });

    inner = plat::newGroup(group.get());
    inner->x = GW() / 2;
    inner->y = GH() / 2;
    background = plat::newImage(inner.get(), kBackPath, 0, 0);
    background->name = "saveBack";

    LoadSave::loadData();

    back = Button::create(
        kBackButton,
        [](const ButtonPtr& b) {
            // Disabled so that more taps during the 300 ms fade do not start it over.
            b->disable();
            fadeTo(0.1, [] { SaveSystem::remove(); });
            SoundManager::playSound("sndButtonClick");
        },
        inner, {}, 0, 268.8);

    for (int slot = 1; slot <= LoadSave::kGameSlots; ++slot) {
        // Positions count from the screen centre, where inner sits: slot 1 lands at y -163.6, slot
        // 2 at -13.6 and slot 3 at 136.4. The card starts in its loading state until fillIcon
        // replaces it.
        auto icon = SaveIcon::create(inner, -51.2, -313.6 + 150 * slot, onAction, slot);
        icons[static_cast<size_t>(slot - 1)] = icon;
        fillIcon(icon, slot);
    }
}

void Panel::remove() {
    // Cancelled first, so the fade's completion cannot run for a panel that is going away.
    plat::cancelTransition(fade);
    for (auto& icon : icons) {
        if (icon) icon->removeSelf();
    }
    if (dimmer) dimmer->removeSelf();
    if (back) back->removeSelf();
    if (background) background->removeSelf();
    if (inner) inner->removeSelf();
    if (group) group->removeSelf();
    onDone.drop();
}

}  // namespace

void show(const plat::GroupPtr& parent, std::function<void()> onDone) {
    Slot::make()->show(parent, std::move(onDone));
    // Set before the fade starts, so the panel rises from 0.1, the alpha at which the back
    // button's fade ends.
    Slot::current()->group->alpha = 0.1;
    fadeTo(1, nullptr);
}

// A slot outside the range, a panel already gone or an unknown action word changes nothing.
void onAction(const std::string& action, int slot) {
    if (slot < 1 || slot > LoadSave::kGameSlots || !isShown()) return;
    if (action == SaveIcon::NEW_GAME) {
        LoadSave::setCurrentSlot(slot);
        // The reset and the mode must come before getDataToSave, so that the slot's new record
        // describes the fresh game. The mode is the value fillIcon later gives the card as its
        // difficulty.
        LoadSave::resetData();
        GameData::get().gameMode = 1;
        LoadSave::setSlotData(LoadSave::getDataToSave(), slot);
        SoundManager::playSound("sndButtonOwer");
        finish();
    } else if (action == SaveIcon::CONTINUE_GAME) {
        auto rec = LoadSave::getSlotData(slot);
        // Without a record the card turns into a new-game card and the panel stays open, since
        // finish is not reached.
        if (!rec) {
            plat::log("SaveSystem: slot " + std::to_string(slot) + " holds no game to continue");
            if (auto icon = SaveSystem::icon(slot)) icon->initNewGame();
            return;
        }
        LoadSave::setCurrentSlot(slot);
        LoadSave::loadDataCookie(*rec);
        SoundManager::playSound("sndButtonOwer");
        finish();
    } else if (action == SaveIcon::REMOVE_SLOT) {
        LoadSave::clearSlot(slot);
        if (auto icon = SaveSystem::icon(slot)) icon->loadState(SaveIcon::NEW_GAME_STATE);
        SoundManager::playSound("sndButtonOwer");
    }
}

// The slot is emptied before Panel::remove runs, so isShown is already false during the teardown.
void remove() { Slot::drop(); }

bool isShown() { return Slot::current() != nullptr; }

SaveIconPtr icon(int slot) {
    auto s = Slot::current();
    if (!s || slot < 1 || slot > LoadSave::kGameSlots) return nullptr;
    return s->icons[static_cast<size_t>(slot - 1)];
}

ButtonPtr backButton() { return Slot::current() ? Slot::current()->back : nullptr; }
plat::GroupPtr group() { return Slot::current() ? Slot::current()->group : nullptr; }

}  // namespace SaveSystem
