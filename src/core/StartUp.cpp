/*
 * Start-up runs in two phases. start() sets the metrics, builds the root group, initialises the
 * managers, puts up the transparent logo and registers timers and listeners. After that the logo
 * timer drives eventShowLogo, which counts ticks, raises the alpha and on the last tick passes the
 * root group to the menu. The file-level pointers, timer handles and listener ids are shared by
 * these steps, and reset() clears them so that start() can run again.
 */
#include "core/StartUp.h"

#include <algorithm>

#include "core/AdsManager.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/MedalManager.h"
#include "core/MenuManager.h"
#include "core/PurchaseManager.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "platform/System.h"
#include "widgets/DesktopCursor.h"

namespace StartUp {

namespace {
plat::GroupPtr g_root;
std::shared_ptr<plat::Image> g_logo;
int g_steps = 0;
bool g_handedOver = false;
plat::TimerHandle g_logoTimer, g_trimTimer, g_logoRemoveTimer;
int g_keyListener = 0, g_backKeyListener = 0, g_systemListener = 0;
}  // namespace

void start() {
    // The configuration and the screen metrics come first: every later
    // step lays out with them.
    const Config::EngineConfig& cfg = Config::current();
    pinchlib::setMetrics(pinchlib::computeMetrics(1024, 768, false, cfg.isWin));

    auto stage = plat::stage();
    g_root = plat::newGroup(stage.get());
    g_root->name = "root";
    // The root's origin is the centre of the 1024 by 768 area, so the logo placed at 0, 0 below is
    // centred.
    g_root->x = 512;
    g_root->y = 384;

    if (cfg.isWin) {
        // Side panels that fill the bars of a window wider than 4:3.
        for (double cx : {GW() / 2 - GW(), GW() / 2 + GW()}) {
            auto a = plat::newImage(stage.get(), "images/menu/gate1.png", cx, GH() / 2);
            auto b = plat::newImage(stage.get(), "images/menu/gate2.png", cx, GH() / 2);
            a->name = "sideGate1";
            b->name = "sideGate2";
        }
    }

    AdsManager::init();

    g_trimTimer = plat::performWithDelay(kTrimMs, [](int) { EffectsEngine::unloadTrash(); }, 0);

    SoundManager::init();
    MedalManager::loadData();
    GameStore::init();

    g_logo = plat::newImage(g_root.get(), kLogoPath, 0, 0, GW() * defaultScale(), GH() * defaultScaleY());
    g_logo->name = "logo";
    g_steps = 0;

    if (cfg.isWin) {
        Cursor::create();
        g_keyListener = plat::addKeyListener(onKeyEvent);
    }

    g_logoTimer = plat::performWithDelay(kLogoStepMs, [](int) { eventShowLogo(); }, kLogoSteps);

    // Other phones sign in from gameServiceSetup, when the ApplicationStart event arrives.
    if (cfg.isAndroid) GameServices::login("android");

    g_backKeyListener = plat::addKeyListener(onKeyEventDown);
    g_logo->alpha = 0;

    if (!cfg.isWin) {
        g_systemListener = plat::addSystemListener(onSystemEvent);
    }
}

// The alpha grows by 0.1 a tick and is full after about ten, roughly one second. The remaining
// ticks up to kLogoSteps only hold the picture, and tick 30 hands over once.
void eventShowLogo() {
    ++g_steps;
    if (g_logo && g_logo->alpha < 1) {
        g_logo->alpha = std::min(1.0, g_logo->alpha + 0.1);
    }
    if (g_steps == kLogoSteps && !g_handedOver) {
        g_handedOver = true;
        MenuManager::showMenu(g_root);
        // The logo outlives the hand-over by kLogoRemoveMs. Dropping the pointer as well makes
        // logo() answer null afterwards.
        g_logoRemoveTimer = plat::performWithDelay(kLogoRemoveMs, [](int) {
            if (g_logo) g_logo->removeSelf();
            g_logo.reset();
        });
    }
}

// Acts on the release only, so one press of escape leaves full screen once.
bool onKeyEvent(const plat::KeyEvent& e) {
    if (e.keyName == "escape" && e.phase == plat::KeyPhase::Up && GameData::get().isFullScrin) {
        plat::sys::setWindowMode(plat::sys::WindowMode::Normal);
        GameData::get().isFullScrin = false;
        return true;
    }
    return false;
}

// The phase is not looked at, so press and release both answer true.
bool onKeyEventDown(const plat::KeyEvent& e) {
    // The phone back key must never leave the game.
    return e.keyName == "back";
}

void gameServiceSetup() {
    // Android signed in during start-up already.
    if (!isAndroid()) GameServices::login("gamecenter");
}

void onSystemEvent(plat::SystemEventType t) {
    if (t == plat::SystemEventType::ApplicationStart) gameServiceSetup();
    if (t == plat::SystemEventType::ApplicationResume) AdsManager::onApplicationResume();
}

plat::GroupPtr rootGroup() { return g_root; }
std::shared_ptr<plat::Image> logo() { return g_logo; }
int logoStepCount() { return g_steps; }
bool handedOver() { return g_handedOver; }

// Timers and listeners go first, so no callback runs on cleared state. An id of 0 means the
// listener was not registered on this platform.
void reset() {
    plat::cancelTimer(g_logoTimer);
    plat::cancelTimer(g_trimTimer);
    plat::cancelTimer(g_logoRemoveTimer);
    if (g_keyListener) plat::removeKeyListener(g_keyListener);
    if (g_backKeyListener) plat::removeKeyListener(g_backKeyListener);
    if (g_systemListener) plat::removeSystemListener(g_systemListener);
    g_keyListener = g_backKeyListener = g_systemListener = 0;
    Cursor::remove();
    g_root.reset();
    g_logo.reset();
    g_steps = 0;
    g_handedOver = false;
}

}  // namespace StartUp
