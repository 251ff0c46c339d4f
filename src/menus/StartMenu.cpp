/*
 * Puts up the start screen and routes what the player does on it. One Start object, reached
 * through Slot::current(), owns the controls, and the touch and button callbacks are free
 * functions that look it up afresh instead of holding a pointer to it. The start button leads
 * through the consent alert to the save panel, whose end calls panelDone; that path and the
 * credits button both leave through the stored back callback. The slot has to be filled before
 * show runs, because building the window icons already looks up the current screen.
 */
#include "menus/StartMenu.h"

#include "core/Config.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/SaveSystem.h"
#include "menus/Screen.h"
#include "platform/Runtime.h"
#include "platform/System.h"

namespace StartMenu {

namespace GC = GameConstants;

namespace {

struct Start {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> background;
    ButtonPtr start, credits;
    SoundMenuPtr sound;
    std::shared_ptr<plat::Image> fullWin, normWin, closeWin;
    // Id of the touch listener that restores shrunk icons; 0 means none is registered.
    int stageListener = 0;
    plat::GroupPtr banner;
    std::shared_ptr<plat::Image> bannerImage, bannerClose;
    // Kept so that remove can cancel a banner move that is still running.
    plat::TransitionHandle bannerMove;
    // Id of the open consent alert, 0 when there is none; onStart ignores taps while it is set.
    int alertId = 0;
    Screen::Back back;

    void show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&);
    void remove();
    void buildWindowButtons();
    void buildBanner();
    std::shared_ptr<plat::Image> windowIcon(const char* path, double x, void (*onEnded)());
};

using Slot = Screen::Slot<Start>;

void leave(const std::string& command) {
    if (auto s = Slot::current()) s->back(command, GC::START_MENU);
}

// ---- window buttons (desktop) -------------------------------------------

void setIconsScale(double scale) {
    auto s = Slot::current();
    if (!s) return;
    // The icons stay null on builds that get the banner instead, so each is tested before use.
    for (auto* icon : {&s->fullWin, &s->normWin, &s->closeWin}) {
        if (*icon) {
            (*icon)->xScale = scale;
            (*icon)->yScale = scale;
        }
    }
}

void disarmStage(Start& s) {
    if (s.stageListener) plat::removeRuntimeTouchListener(s.stageListener);
    s.stageListener = 0;
}

// A shrunk icon grows back on the next touch anywhere.
void armStage() {
    auto s = Slot::current();
    // An id already set means a listener is waiting, so repeated presses never register a second
    // one.
    if (!s || s->stageListener) return;
    // The phase is not looked at: the first event to arrive restores the icons and then
    // unregisters the listener.
    s->stageListener = plat::addRuntimeTouchListener([](const plat::TouchEvent&) {
        setIconsScale(1);
        if (auto cur = Slot::current()) disarmStage(*cur);
        return false;
    });
}

void goFullScreen() {
    if (auto s = Slot::current()) {
        // Both icons stand on the same spot, so one is hidden as the other is shown; the visible
        // one leads to the other window mode.
        if (s->fullWin) s->fullWin->isVisible = false;
        if (s->normWin) s->normWin->isVisible = true;
    }
    plat::sys::setWindowMode(plat::sys::WindowMode::Fullscreen);
    setIconsScale(1);
    GameData::get().isFullScrin = true;
}

void goWindowed() {
    if (auto s = Slot::current()) {
        if (s->fullWin) s->fullWin->isVisible = true;
        if (s->normWin) s->normWin->isVisible = false;
    }
    plat::sys::setWindowMode(plat::sys::WindowMode::Normal);
    GameData::get().isFullScrin = false;
}

void closeApp() {
    setIconsScale(1);
    plat::sys::requestExit();
}

std::shared_ptr<plat::Image> Start::windowIcon(const char* path, double x, void (*onEnded)()) {
    auto icon = plat::newImage(group.get(), path, x, 50);
    icon->name = path;
    // The listener is stored with the icon itself, so capturing a shared pointer would form a
    // cycle and keep the icon alive; a weak one does not.
    std::weak_ptr<plat::Image> weak = icon;
    icon->addTouchListener([weak, onEnded](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Began) {
            if (auto self = weak.lock()) {
                self->xScale = 0.8;
                self->yScale = 0.8;
            }
            armStage();
        } else if (e.phase == plat::TouchPhase::Ended) {
            // The action waits for the release; the press only shrinks the icon and arms the
            // listener that grows it back.
            onEnded();
        }
        return true;
    });
    return icon;
}

void Start::buildWindowButtons() {
    fullWin = windowIcon(kFullWinPath, GW() - 125, goFullScreen);
    normWin = windowIcon(kNormWinPath, GW() - 125, goWindowed);
    closeWin = windowIcon(kCloseWinPath, GW() - 50, closeApp);
    normWin->isVisible = GameData::get().isFullScrin;
    fullWin->isVisible = !GameData::get().isFullScrin;
    // Every showing of the start screen puts the window back into full screen.
    goFullScreen();
}

// ---- banner (phones) -----------------------------------------------------

void openStorePage() { plat::sys::openURL(isAndroid() ? kBannerUrlAndroid : kBannerUrlIos); }

void closeBanner() {
    auto s = Slot::current();
    if (!s) return;
    // The banner is not removed: in half a second it shrinks to 0.3 and slides towards the right
    // edge. Its image keeps its listener, so the small banner still opens the store page.
    plat::Tween t;
    t.time = 500;
    t.x = GW() + INDENT() - 200;
    t.xScale = 0.3;
    t.yScale = 0.3;
    s->bannerMove = plat::transitionTo(s->banner, std::move(t));
    // With the close image gone, no second tap can start the move again.
    if (s->bannerClose) s->bannerClose->removeSelf();
    s->bannerClose.reset();
}

void Start::buildBanner() {
    banner = plat::newGroup(group.get());
    banner->name = "banner";
    banner->x = GW() / 2;
    banner->y = GH() / 2 - 15;
    bannerImage = plat::newImage(banner.get(), kBannerPath, 0, 0);
    bannerImage->xScale = bannerImage->yScale = 0.8;
    bannerImage->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Ended) openStorePage();
        return true;
    });
    // The close image is placed from the banner's centre by the size as drawn, 50 units in from
    // the right and top edges. A 1000 by 600 picture is drawn 800 by 480, which puts it at (350,
    // -190).
    const double shownW = bannerImage->width() * 0.8, shownH = bannerImage->height() * 0.8;
    bannerClose = plat::newImage(banner.get(), kCloseWinPath, shownW / 2 - 50, 50 - shownH / 2);
    bannerClose->xScale = bannerClose->yScale = 2;
    bannerClose->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Ended) closeBanner();
        return true;
    });
}

// ---- start ---------------------------------------------------------------

void openPanel() {
    auto s = Slot::current();
    // The screen may have gone while the alert was open, and a panel already up must not be opened
    // twice.
    if (!s || SaveSystem::isShown()) return;
    SaveSystem::show(s->group, panelDone);
}

void onAlert(int button) {
    auto s = Slot::current();
    if (!s) return;
    // Cleared before the button is examined, so that any answer, even one matching neither index,
    // lets the start button work again.
    s->alertId = 0;
    if (button == kAlertPrivacyPolicy) {
        // No consent is recorded: the next tap on start asks again.
        plat::sys::openURL(kPrivacyPolicyUrl);
    } else if (button == kAlertAgree) {
        // A failed write does not hold the player up; it is logged and the panel opens all the
        // same.
        if (!LoadSave::setConsent()) plat::log("StartMenu: the consent could not be written; going on");
        openPanel();
    }
}

void Start::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    group = plat::newGroup(parent.get());
    group->name = "StartMenu";
    background = plat::newImage(group.get(), kBackgroundPath, GW() / 2, GH() / 2, GW() * defaultScale(),
                                GH() * defaultScaleY());
    background->name = "startBack";
    start = Button::create("buttons/startMenu/btnStart", [](const ButtonPtr&) { onStart(); }, group, {}, 512,
                           712.96);
    credits = Button::create("buttons/startMenu/btnMenuCredits", [](const ButtonPtr&) { onCredits(); }, group, {},
                             98.56 + dXHeWe(), 738.56);
    sound = SoundMenu::create(80 - INDENT(), 40, group);
    if (isWin()) {
        buildWindowButtons();
    } else {
        buildBanner();
    }
    LoadSave::loadData();
}

void Start::remove() {
    // What could still call back or move things goes first: the save panel, the alert, the stage
    // listener and the banner's transition. Only then are the display objects removed, children
    // before the group that holds them.
    SaveSystem::remove();
    if (alertId) plat::sys::cancelAlert(alertId);
    alertId = 0;
    disarmStage(*this);
    plat::cancelTransition(bannerMove);
    for (auto* icon : {&fullWin, &normWin, &closeWin, &bannerImage, &bannerClose}) {
        if (*icon) (*icon)->removeSelf();
    }
    if (banner) banner->removeSelf();
    if (sound) sound->remove();
    if (start) start->removeSelf();
    if (credits) credits->removeSelf();
    if (background) background->removeSelf();
    if (group) group->removeSelf();
    back.drop();
}

template <class T>
T shown(T Start::*field) {
    // The member pointer picks the field to hand out; with no screen up the caller gets an empty
    // value, a null pointer for the types used below.
    auto s = Slot::current();
    return s ? (*s).*field : T{};
}

}  // namespace

void onStart() {
    auto s = Slot::current();
    // Three cases ignore the tap: no screen, an alert still waiting for its answer, and the save
    // panel already open.
    if (!s || s->alertId || SaveSystem::isShown()) return;
    SoundManager::playSound("sndButtonClick");
    if (LoadSave::hasConsent()) {
        openPanel();
        return;
    }
    plat::log("StartMenu: consent alert shown");
    s->alertId = plat::sys::showAlert(kAlertTitle, kAlertMessage, {"Privacy Policy", "Agree"}, onAlert);
}

void onCredits() {
    auto s = Slot::current();
    // Without a pending back callback there is nowhere to go, so the tap makes no sound either.
    if (!s || !s->back.pending()) return;
    leave(GC::CREDITS_MENU);
    SoundManager::playSound("sndButtonClick");
}

void panelDone() {
    // The save panel is taken down before the back callback hands control to the next screen. A
    // count of 0 from getLevelsComplette selects LEVELS_MENU_TRUE_COMIX, any other count the plain
    // levels menu.
    SaveSystem::remove();
    leave(GameData::get().getLevelsComplette() == 0 ? GC::LEVELS_MENU_TRUE_COMIX : GC::LEVELS_MENU);
}

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back) {
    Slot::make()->show(parent, Screen::Back(back), {});
}

void remove() { Slot::drop(); }

MenuManager::ScreenModule module() { return Screen::module<Start>(); }

plat::GroupPtr group() { return shown(&Start::group); }
ButtonPtr startButton() { return shown(&Start::start); }
ButtonPtr creditsButton() { return shown(&Start::credits); }
SoundMenuPtr soundMenu() { return shown(&Start::sound); }
std::shared_ptr<plat::Image> fullWin() { return shown(&Start::fullWin); }
std::shared_ptr<plat::Image> normWin() { return shown(&Start::normWin); }
std::shared_ptr<plat::Image> closeWin() { return shown(&Start::closeWin); }
plat::GroupPtr banner() { return shown(&Start::banner); }

}  // namespace StartMenu
