/*
 * Builds four mode toggles in a row, keeps exactly one active and reports the choice to the
 * owner's handler. showMenu must fill all four toggles before it preselects, because choose walks
 * the whole array. Taps and the preselection both go through choose, so the handler also runs once
 * before showMenu returns.
 */
#include "menus/GameModeMenu.h"

#include "core/Config.h"
#include "core/GameData.h"
#include "menus/Screen.h"

namespace GameModeMenu {

namespace {

struct Row {
    std::function<void(int)> onMode;
    plat::GroupPtr group;
    // Filled by mode id, not by place in the row: survival stands leftmost but sits at index 3.
    std::array<ButtonPtr, 4> toggles;  // by mode id - 1
    int chosen = 0;

    void remove() {
        for (auto& t : toggles)
            if (t) t->removeSelf();
        if (group) group->removeSelf();
        onMode = nullptr;
    }
};

using Slot = Screen::Slot<Row>;

}  // namespace

void showMenu(const plat::GroupPtr& parent, std::function<void(int)> onMode, double x, double y) {
    auto r = Slot::make();
    r->onMode = std::move(onMode);
    r->group = plat::newGroup(parent.get());
    r->group->name = "GameModeMenu";
    r->group->x = x;
    r->group->y = y;
    struct ModeButton {
        const char* skin;
        int mode;
    };
    static constexpr ModeButton order[] = {{"buttons/mapMenu/btnSurvivalMode", SURVIVAL},
                                     {"buttons/mapMenu/btnEasyMode", EASY},
                                     {"buttons/mapMenu/btnNormalMode", NORMAL},
                                     {"buttons/mapMenu/btnHardMode", HARD}};
    // Centres run -150, -50, 50 and 150, so the row is centred on the group's origin.
    double at = -150;
    for (const ModeButton& s : order) {
        const int mode = s.mode;
        auto b = Button::create(s.skin, [mode](const ButtonPtr&) { choose(mode); }, r->group, mode, at, 0);
        b->model->xScale = b->model->yScale = kToggleScale;
        r->toggles[static_cast<size_t>(mode - 1)] = b;
        at += 100;
    }
    if (isAndroid()) r->toggles[EASY - 1]->hide();

    const GameData& gd = GameData::get();
    const auto index = gd.getSurvivalIndex();
    // Survival needs a survival entry for the map and enough completed levels; when open, it wins
    // over the saved mode.
    if (index && gd.getSurvivalData().openLevel <= gd.getLevelsComplette()) {
        choose(SURVIVAL);
    } else {
        r->toggles[SURVIVAL - 1]->hide();
        // A saved mode outside 1 to 3, survival's 4 included, falls back to normal.
        choose(gd.gameMode >= NORMAL && gd.gameMode <= EASY ? gd.gameMode : NORMAL);
    }
}

void remove() { Slot::drop(); }

ButtonPtr toggle(int mode) {
    auto r = Slot::current();
    if (!r || mode < 1 || mode > 4) return nullptr;
    return r->toggles[static_cast<size_t>(mode - 1)];
}

int chosen() { return Slot::current() ? Slot::current()->chosen : 0; }

// Ignored when no row is shown or the mode is not 1 to 4. The chosen mode is stored before the
// handler runs, so the handler already reads the new value from chosen.
void choose(int mode) {
    auto r = Slot::current();
    if (!r || mode < 1 || mode > 4) return;
    for (auto& t : r->toggles) t->setUnActiv();
    r->toggles[static_cast<size_t>(mode - 1)]->setActiv();
    r->chosen = mode;
    if (r->onMode) {
        auto fn = r->onMode;  // the handler may close the card, and this row with it
        fn(mode);
    }
}

}  // namespace GameModeMenu
