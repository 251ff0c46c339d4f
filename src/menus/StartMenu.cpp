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

struct StartState {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> background;
    ButtonPtr start, credits;
    SoundMenuPtr sound;
    std::shared_ptr<plat::Image> fullWin, normWin, closeWin;
    int stageListener = 0;
    plat::GroupPtr banner;
    std::shared_ptr<plat::Image> bannerImage, bannerClose;
    plat::TransitionHandle bannerMove;
    int alertId = 0;
    Screen::Back back;
};

StartState& st() {
    static StartState s;
    return s;
}

void leave(const std::string& command) {
    st().back(command, GC::START_MENU);
}

// ---- window buttons (desktop) -------------------------------------------

void setIconsScale(double scale) {
    StartState& s = st();
    for (auto* icon : {&s.fullWin, &s.normWin, &s.closeWin}) {
        if (*icon) {
            (*icon)->xScale = scale;
            (*icon)->yScale = scale;
        }
    }
}

void disarmStage() {
    StartState& s = st();
    if (s.stageListener) plat::removeRuntimeTouchListener(s.stageListener);
    s.stageListener = 0;
}

// A shrunk icon grows back on the next touch anywhere.
void armStage() {
    StartState& s = st();
    if (s.stageListener) return;
    s.stageListener = plat::addRuntimeTouchListener([](const plat::TouchEvent&) {
        setIconsScale(1);
        disarmStage();
        return false;
    });
}

void goFullScreen() {
    StartState& s = st();
    if (s.fullWin) s.fullWin->isVisible = false;
    if (s.normWin) s.normWin->isVisible = true;
    plat::sys::setWindowMode(plat::sys::WindowMode::Fullscreen);
    setIconsScale(1);
    GameData::get().isFullScrin = true;
}

void goWindowed() {
    StartState& s = st();
    if (s.fullWin) s.fullWin->isVisible = true;
    if (s.normWin) s.normWin->isVisible = false;
    plat::sys::setWindowMode(plat::sys::WindowMode::Normal);
    GameData::get().isFullScrin = false;
}

void closeApp() {
    setIconsScale(1);
    plat::sys::requestExit();
}

std::shared_ptr<plat::Image> windowIcon(const char* path, double x, void (*onEnded)()) {
    auto icon = plat::newImage(st().group.get(), path, x, 50);
    icon->name = path;
    std::weak_ptr<plat::Image> weak = icon;
    icon->addTouchListener([weak, onEnded](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Began) {
            if (auto self = weak.lock()) {
                self->xScale = 0.8;
                self->yScale = 0.8;
            }
            armStage();
        } else if (e.phase == plat::TouchPhase::Ended) {
            onEnded();
        }
        return true;
    });
    return icon;
}

void buildWindowButtons() {
    StartState& s = st();
    s.fullWin = windowIcon(kFullWinPath, GW() - 125, goFullScreen);
    s.normWin = windowIcon(kNormWinPath, GW() - 125, goWindowed);
    s.closeWin = windowIcon(kCloseWinPath, GW() - 50, closeApp);
    s.normWin->isVisible = GameData::get().isFullScrin;
    s.fullWin->isVisible = !GameData::get().isFullScrin;
    // Every showing of the start screen puts the window back into full screen.
    goFullScreen();
}

// ---- banner (phones) -----------------------------------------------------

void openStorePage() { plat::sys::openURL(isAndroid() ? kBannerUrlAndroid : kBannerUrlIos); }

void buildBanner() {
    StartState& s = st();
    s.banner = plat::newGroup(s.group.get());
    s.banner->name = "banner";
    s.banner->x = GW() / 2;
    s.banner->y = GH() / 2 - 15;
    s.bannerImage = plat::newImage(s.banner.get(), kBannerPath, 0, 0);
    s.bannerImage->xScale = s.bannerImage->yScale = 0.8;
    s.bannerImage->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Ended) openStorePage();
        return true;
    });
    const double shownW = s.bannerImage->width() * 0.8, shownH = s.bannerImage->height() * 0.8;
    s.bannerClose = plat::newImage(s.banner.get(), kCloseWinPath, shownW / 2 - 50, 50 - shownH / 2);
    s.bannerClose->xScale = s.bannerClose->yScale = 2;
    s.bannerClose->addTouchListener([](const plat::TouchEvent& e) {
        if (e.phase != plat::TouchPhase::Ended) return true;
        StartState& bs = st();
        plat::Tween t;
        t.time = 500;
        t.x = GW() + INDENT() - 200;
        t.xScale = 0.3;
        t.yScale = 0.3;
        bs.bannerMove = plat::transitionTo(bs.banner, std::move(t));
        if (bs.bannerClose) bs.bannerClose->removeSelf();
        bs.bannerClose.reset();
        return true;
    });
}

// ---- start ---------------------------------------------------------------

void openPanel() {
    if (!st().group || SaveSystem::isShown()) return;
    SaveSystem::show(st().group, panelDone);
}

void onAlert(int button) {
    st().alertId = 0;
    if (!st().group) return;
    if (button == kAlertPrivacyPolicy) {
        // No consent is recorded: the next tap on start asks again.
        plat::sys::openURL(kPrivacyPolicyUrl);
    } else if (button == kAlertAgree) {
        if (!LoadSave::setConsent()) plat::log("StartMenu: the consent could not be written; going on");
        openPanel();
    }
}

}  // namespace

void onStart() {
    StartState& s = st();
    if (!s.group || s.alertId || SaveSystem::isShown()) return;
    SoundManager::playSound("sndButtonClick");
    if (LoadSave::hasConsent()) {
        openPanel();
        return;
    }
    plat::log("StartMenu: consent alert shown");
    s.alertId = plat::sys::showAlert(kAlertTitle, kAlertMessage, {"Privacy Policy", "Agree"}, onAlert);
}

void onCredits() {
    if (!st().group) return;
    leave(GC::CREDITS_MENU);
    SoundManager::playSound("sndButtonClick");
}

void panelDone() {
    SaveSystem::remove();
    leave(GameData::get().getLevelsComplette() == 0 ? GC::LEVELS_MENU_TRUE_COMIX : GC::LEVELS_MENU);
}

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back) {
    remove();
    StartState& s = st();
    s.back = Screen::Back(back);
    s.group = plat::newGroup(parent.get());
    s.group->name = "StartMenu";
    s.background = plat::newImage(s.group.get(), kBackgroundPath, GW() / 2, GH() / 2, GW() * defaultScale(),
                                  GH() * defaultScaleY());
    s.background->name = "startBack";
    s.start = Button::create("buttons/startMenu/btnStart", [](const ButtonPtr&) { onStart(); }, s.group, {}, 512,
                             712.96);
    s.credits = Button::create("buttons/startMenu/btnMenuCredits", [](const ButtonPtr&) { onCredits(); }, s.group,
                               {}, 98.56 + dXHeWe(), 738.56);
    s.sound = SoundMenu::create(80 - INDENT(), 40, s.group);
    if (isWin()) {
        buildWindowButtons();
    } else {
        buildBanner();
    }
    LoadSave::loadData();
}

void remove() {
    StartState& s = st();
    SaveSystem::remove();
    if (s.alertId) plat::sys::cancelAlert(s.alertId);
    disarmStage();
    plat::cancelTransition(s.bannerMove);
    for (auto* icon : {&s.fullWin, &s.normWin, &s.closeWin, &s.bannerImage, &s.bannerClose}) {
        if (*icon) (*icon)->removeSelf();
    }
    if (s.banner) s.banner->removeSelf();
    if (s.sound) s.sound->remove();
    if (s.start) s.start->removeSelf();
    if (s.credits) s.credits->removeSelf();
    if (s.background) s.background->removeSelf();
    if (s.group) s.group->removeSelf();
    s = StartState{};
}

MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& parent, const MenuManager::BackFn& back, const MenuManager::ScreenExtra&) {
                showMenu(parent, back);
            },
            [] { remove(); }};
}

plat::GroupPtr group() { return st().group; }
ButtonPtr startButton() { return st().start; }
ButtonPtr creditsButton() { return st().credits; }
SoundMenuPtr soundMenu() { return st().sound; }
std::shared_ptr<plat::Image> fullWin() { return st().fullWin; }
std::shared_ptr<plat::Image> normWin() { return st().normWin; }
std::shared_ptr<plat::Image> closeWin() { return st().closeWin; }
plat::GroupPtr banner() { return st().banner; }

}  // namespace StartMenu
