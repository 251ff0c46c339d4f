/*
 * Shows a modal pause panel and reports one word for the choice made. Taps and scripts both enter
 * through press(), which finds the live Panel in its Screen slot, so a press with no panel up does
 * nothing. Restart and Quit answer directly, while Continue answers only after the panel and then
 * the dimmer have faded. The help book opens inside the panel's own group, and the help flag ties
 * its removal to the panel's.
 */
#include "menus/PauseMenu.h"

#include <memory>

#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/HelpMenu.h"
#include "menus/Screen.h"

namespace PauseMenu {

namespace {

constexpr double S = GameData::SCALE_CONST;

struct Panel {
    Screen::Answer answer;
    Screen::Pending pending;
    plat::GroupPtr group, panel;
    std::shared_ptr<plat::Rect> dim;
    ButtonPtr cont, restart, guide, quit;
    SoundMenuPtr sound;
    // The help book while it is open over the panel.
    bool help = false;

    // The dimmer is created before the panel group so that it lies behind it. The id pointers
    // captured by the click handlers are string literals and outlive the buttons.
    void show(const plat::GroupPtr& parent) {
        group = plat::newGroup(parent.get());
        group->name = "PauseMenu";
        dim = Screen::dimmer(group, GWS(), 600 * S);
        panel = plat::newGroup(group.get());
        auto back = plat::newImage(panel.get(), "images/menu/winMenu/pauseBack.png", 0, 0);
        back->anchorX = back->anchorY = 0;
        auto on = [](const char* id) { return [id](const ButtonPtr&) { PauseMenu::press(id); }; };
        cont = Button::create("buttons/btnContinue", on("continue"), panel, std::string("continue"), 395 * S, 204 * S);
        restart = Button::create("buttons/btnRestart", on("restart"), panel, std::string("restart"), 402 * S, 270 * S);
        guide = Button::create("buttons/btnGuide", on("guide"), panel, std::string("guide"), 408 * S, 395 * S);
        quit = Button::create("buttons/btnQuitRound", on("quit"), panel, std::string("quit"), 407 * S, 525 * S);
        sound = SoundMenu::create(170 * S, 550 * S, panel);
        Screen::fadeInModal(pending, dim, panel);
    }
    // Pending tweens are cancelled first so that no completion runs against a half-removed panel.
    // The book goes next, while the group it was opened in still stands.
    void remove() {
        pending.cancelAll();
        closeHelp();
        for (auto* b : {&cont, &restart, &guide, &quit})
            if (*b) (*b)->removeSelf();
        if (sound) sound->remove();
        if (group) group->removeSelf();
        answer.drop();
    }
    void closeHelp() {
        if (help) HelpMenu::module().remove();
        help = false;
    }
    void openHelp() {
        help = true;
        // Whatever screen the book asks for, it only closes here.
        HelpMenu::module().showMenu(group, [](const std::string&, const std::string&) {
            // Looks the panel up again instead of capturing it, as the book may call back after
            // the panel has gone.
            if (auto p = Screen::Slot<Panel>::current()) p->closeHelp();
        }, {});
    }
};

using Slot = Screen::Slot<Panel>;

// The three answers all pass through here: RESUME when both fades have ended, RESTART and QUIT
// straight from press().
void answerWith(const std::string& word) { Slot::dropThenCall(&Panel::answer, word); }

}  // namespace

void showMenu(const plat::GroupPtr& parent, std::function<void(const std::string&)> answer) {
    auto p = Slot::make();
    p->answer = Screen::Answer(std::move(answer));
    p->show(parent);
}

void remove() { Slot::drop(); }
bool shown() { return Slot::current() != nullptr; }

ButtonPtr button(const std::string& id) {
    auto p = Slot::current();
    if (!p) return nullptr;
    if (id == "continue") return p->cont;
    if (id == "restart") return p->restart;
    if (id == "guide") return p->guide;
    if (id == "quit") return p->quit;
    return nullptr;
}
SoundMenuPtr soundMenu() { return Slot::current() ? Slot::current()->sound : nullptr; }
bool helpOpen() { return Slot::current() && Slot::current()->help; }

void press(const std::string& id) {
    auto p = Slot::current();
    if (!p) return;
    if (id == "continue") {
        // Disabling Continue marks the fade-out as running: a second tap on it stops here, and the
        // guide branch tests the same flag.
        if (!p->cont->enabled) return;
        p->cont->disable();
        SoundManager::playSound("sndButtonClick");
        plat::Tween out;
        out.time = Screen::kFadeMs;
        out.easing = plat::Easing::InExpo;
        out.alpha = 0.1;
        // The fades are chained, so the answer comes two kFadeMs after the tap. Each step fetches
        // the panel afresh, because Restart or Quit may have ended it meanwhile.
        out.onComplete = [] {
            auto q = Slot::current();
            if (!q) return;
            plat::Tween dimOut;
            dimOut.time = Screen::kFadeMs;
            dimOut.easing = plat::Easing::InExpo;
            dimOut.alpha = 0.1;
            dimOut.onComplete = [] { answerWith(RESUME); };
            q->pending.tween(q->dim, std::move(dimOut));
        };
        p->pending.tween(p->panel, std::move(out));
    } else if (id == "restart") {
        SoundManager::playSound("sndButtonClick");
        answerWith(RESTART);
    } else if (id == "quit") {
        answerWith(QUIT);
        SoundManager::playSound("sndButtonClick");
    } else if (id == "guide") {
        // No book is opened over a panel that is fading out, nor a second one over the first.
        if (!p->cont->enabled || p->help) return;
        p->openHelp();
        SoundManager::playSound("sndButtonClick");
    }
}

}  // namespace PauseMenu
