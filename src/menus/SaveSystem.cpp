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

struct PanelState {
    plat::GroupPtr group, inner;
    std::shared_ptr<plat::Rect> dimmer;
    std::shared_ptr<plat::Image> background;
    ButtonPtr back;
    std::array<SaveIconPtr, LoadSave::kGameSlots> icons;
    plat::TransitionHandle fade;
    Screen::Once<> onDone;
};

PanelState& st() {
    static PanelState s;
    return s;
}

void fadeTo(double alpha, std::function<void()> done) {
    PanelState& s = st();
    plat::cancelTransition(s.fade);
    plat::Tween t;
    t.time = kFadeMs;
    t.easing = plat::Easing::InExpo;
    t.alpha = alpha;
    t.onComplete = std::move(done);
    s.fade = plat::transitionTo(s.group, std::move(t));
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
    const int heroLevel = (*rec)["heroLevelsArray"].at(hero - 1).get<int>();
    icon->initCurrentSlot(slot, heroLevel, GameData::getLevelsComplette(levels), (*rec)["gameMode"].get<int>(), hero);
}

void finish() {
    st().onDone();
}

}  // namespace

void show(const plat::GroupPtr& parent, std::function<void()> onDone) {
    remove();
    PanelState& s = st();
    s.onDone = Screen::Once<>(std::move(onDone));
    s.group = plat::newGroup(parent.get());
    s.group->name = "SaveSystem";

    // Under the panel: nothing of the start screen beneath can be touched.
    s.dimmer = plat::newRect(s.group.get(), GW() / 2, GH() / 2, GWS(), 768);
    s.dimmer->name = "saveDimmer";
    s.dimmer->fill = {50 / 255.0, 50 / 255.0, 50 / 255.0, 1};
    s.dimmer->alpha = 140 / 255.0;
    s.dimmer->addTouchListener([](const plat::TouchEvent&) { return true; });

    s.inner = plat::newGroup(s.group.get());
    s.inner->x = GW() / 2;
    s.inner->y = GH() / 2;
    s.background = plat::newImage(s.inner.get(), kBackPath, 0, 0);
    s.background->name = "saveBack";

    LoadSave::loadData();

    s.back = Button::create(
        kBackButton,
        [](const ButtonPtr& b) {
            b->disable();
            fadeTo(0.1, [] { remove(); });
            SoundManager::playSound("sndButtonClick");
        },
        s.inner, {}, 0, 268.8);

    for (int slot = 1; slot <= LoadSave::kGameSlots; ++slot) {
        auto icon = SaveIcon::create(s.inner, -51.2, -313.6 + 150 * slot, onAction, slot);
        s.icons[slot - 1] = icon;
        fillIcon(icon, slot);
    }

    s.group->alpha = 0.1;
    fadeTo(1, nullptr);
}

void onAction(const std::string& action, int slot) {
    if (slot < 1 || slot > LoadSave::kGameSlots) return;
    if (action == SaveIcon::NEW_GAME) {
        LoadSave::setCurrentSlot(slot);
        LoadSave::resetData();
        GameData::get().gameMode = 1;
        LoadSave::setSlotData(LoadSave::getDataToSave(), slot);
        SoundManager::playSound("sndButtonOwer");
        finish();
    } else if (action == SaveIcon::CONTINUE_GAME) {
        auto rec = LoadSave::getSlotData(slot);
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

void remove() {
    PanelState& s = st();
    plat::cancelTransition(s.fade);
    for (auto& icon : s.icons) {
        if (icon) icon->removeSelf();
    }
    if (s.dimmer) s.dimmer->removeSelf();
    if (s.back) s.back->removeSelf();
    if (s.background) s.background->removeSelf();
    if (s.inner) s.inner->removeSelf();
    if (s.group) s.group->removeSelf();
    s = PanelState{};
}

bool isShown() { return static_cast<bool>(st().group); }

SaveIconPtr icon(int slot) {
    if (slot < 1 || slot > LoadSave::kGameSlots) return nullptr;
    return st().icons[slot - 1];
}

ButtonPtr backButton() { return st().back; }
plat::GroupPtr group() { return st().group; }

}  // namespace SaveSystem
