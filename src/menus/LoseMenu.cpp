/*
 * Shows the defeat panel with the gold kept and the gold of the lost level, and reports the button
 * chosen as one word. show() builds the panel and starts its fade; a timer adds the buttons
 * afterwards. A tap goes through press(), which passes the word to the stored answer by way of
 * Slot::dropThenCall.
 */
#include "menus/LoseMenu.h"

#include "core/GameData.h"
#include "core/pinchlib.h"
#include "menus/Screen.h"

namespace LoseMenu {

namespace {

// Scales positions on the panel picture; the buttons use unscaled screen positions.
constexpr double S = GameData::SCALE_CONST;

struct Panel {
    Screen::Answer answer;
    Screen::Pending pending;
    plat::GroupPtr group, panel;
    std::shared_ptr<plat::Text> kept, level;
    // Null until addButtons runs, so button() can return null while shown() is true.
    ButtonPtr restart, quit, shop;

    void show(const plat::GroupPtr& parent) {
        const GameData& gd = GameData::get();
        group = plat::newGroup(parent.get());
        group->name = "LoseMenu";
        plat::log("LoseMenu: level " + std::to_string(gd.CurrentLevel) + " lost");
        auto dim = Screen::dimmer(group, GWS(), 600 * S);
        panel = plat::newGroup(group.get());
        auto back = plat::newImage(panel.get(), "images/menu/winMenu/Defeat.png", 0, 0);
        // Anchored at its top left corner, so the text positions count from there.
        back->anchorX = back->anchorY = 0;
        const plat::Color golden{1, 0.8, 0.25, 1};
        kept = plat::newText(panel.get(), std::to_string(gd.goldPoints), 244 * S, 420 * S, "Baldur", 26);
        kept->color = golden;
        level = plat::newText(panel.get(), std::to_string(gd.goldPointsLevel) + " Gold", 420 * S, 237 * S, "Baldur", 32);
        level->color = golden;
        Screen::fadeInModal(pending, dim, panel, [this] {
            // The two fades are taken off the delay, so kButtonsAtMs counts from the opening.
            pending.after(kButtonsAtMs - 2 * Screen::kFadeMs, [this] { addButtons(); });
        });
    }
    void addButtons() {
        auto on = [](const char* word) { return [word](const ButtonPtr&) { LoseMenu::press(word); }; };
        restart = Button::create("buttons/btnRestart", on(RESTART), group, std::string(RESTART), 200, 700);
        quit = Button::create("buttons/btnQuit", on(QUIT), group, std::string(QUIT), GW() - 200, 700);
        shop = Button::create("buttons/btnGetItems", on(SHOP), group, std::string(SHOP), GW() / 2, 600);
    }
    void remove() {
        // Cancelled first, or addButtons could still run on a removed group.
        pending.cancelAll();
        for (auto* b : {&restart, &quit, &shop})
            if (*b) (*b)->removeSelf();
        if (group) group->removeSelf();
        answer.drop();
    }
};

using Slot = Screen::Slot<Panel>;

}  // namespace

void showMenu(const plat::GroupPtr& parent, std::function<void(const std::string&)> answer) {
    auto p = Slot::make();
    p->answer = Screen::Answer(std::move(answer));
    p->show(parent);
}

void remove() { Slot::drop(); }
bool shown() { return Slot::current() != nullptr; }

ButtonPtr button(const std::string& word) {
    auto p = Slot::current();
    if (!p) return nullptr;
    // An unknown word gives null.
    return word == RESTART ? p->restart : word == QUIT ? p->quit : word == SHOP ? p->shop : nullptr;
}
std::string keptGoldText() { return Slot::current() ? Slot::current()->kept->text : ""; }
std::string levelGoldText() { return Slot::current() ? Slot::current()->level->text : ""; }

void press(const std::string& word) { Slot::dropThenCall(&Panel::answer, word); }

}  // namespace LoseMenu
