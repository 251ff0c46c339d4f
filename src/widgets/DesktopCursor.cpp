/*
 * Keeps a pointer sprite on the mouse and lays flame sprites behind it. create builds the sprite
 * and a screen-wide touch catcher and registers the listeners; from then on the frame listener
 * moves the pointer and draws the trail, while the catcher starts the click animation and the
 * burst. All state is shared in this namespace: g_pointer tells whether a cursor exists, and
 * g_isShow chooses between flames and a visible pointer. remove unhooks everything, and create may
 * be called again afterwards.
 */
#include "widgets/DesktopCursor.h"

#include <algorithm>
#include <cmath>

#include "core/Observer.h"
#include "core/UnitsLoader.h"
#include "core/Utils.h"
#include "core/pinchlib.h"
#include "platform/System.h"

namespace Cursor {

namespace {
plat::SpritePtr g_pointer;
std::shared_ptr<plat::Rect> g_catcher;
bool g_isShow = true;
// Where the last trail ended. It advances only in the menu look, so the first trail after a battle
// starts where the last menu trail stopped.
double g_prevX = 0, g_prevY = 0;
int g_frameListener = 0, g_spriteListener = 0, g_catcherListener = 0;
int g_hideListener = 0, g_showListener = 0;
// Zeroed by create and not by remove, so the count can still be read after the cursor is gone.
int g_flamesMade = 0;

// The pointer stays on the screen whatever the mouse or a script reports,
// so one huge jump lays at most a screen's diagonal of flames.
double onScreen(double v, double size) { return std::isfinite(v) ? std::clamp(v, 0.0, size) : 0.0; }

void followMouse() {
    const plat::Point m = plat::mousePosition();
    g_pointer->x = onScreen(m.x, GW());
    g_pointer->y = onScreen(m.y, GH());
}

void onFrame() {
    if (!g_pointer) return;
    followMouse();
    // Whatever was put on the stage since, the pointer and its catcher stay
    // on top of it.
    g_pointer->toFront();
    g_catcher->toFront();
    // In the battle look the pointer still follows the mouse, but no flames are laid and the
    // previous position stays put.
    if (!g_isShow) return;
    const double cx = g_pointer->x, cy = g_pointer->y;
    const double dist = std::hypot(cx - g_prevX, cy - g_prevY);
    // Under 4 units of movement n is 0, so the loop is skipped and the division by n never
    // happens. A move of 10 units to the right gives n = 2, with flames at 5 and 10 units.
    const int n = std::min(kMaxTrailFlames, static_cast<int>(std::floor(dist / kTrailSpacing)));
    for (int k = 1; k <= n; ++k) {
        const double f = static_cast<double>(k) / n;
        addFlame(g_prevX + (cx - g_prevX) * f, g_prevY + (cy - g_prevY) * f, 1);
    }
    // Laid on each menu frame, even when the mouse rests, so the pointer is always marked by a
    // fresh flame.
    addFlame(cx, cy, 1);
    g_prevX = cx;
    g_prevY = cy;
}

void onPointerSprite(const plat::SpriteEvent& e) {
    // The click animation has come round: going back to frame 1 and pausing makes it play once per
    // click instead of looping.
    if (e.phase != plat::SpritePhase::Loop || !e.target) return;
    e.target->setFrame(1);
    e.target->pause();
}

bool onClick(const plat::TouchEvent& e) {
    if (e.phase != plat::TouchPhase::Began || !g_pointer) return false;
    g_pointer->setFrame(1);
    g_pointer->play();
    if (g_isShow) {
        // One flame every 5 ms, 30 in all, so a burst lasts about 150 ms. The position is read
        // anew at each step, so the burst moves along with the mouse.
        plat::performWithDelay(
            kBurstStepMs,
            [](int) {
                // remove does not cancel this timer, so a burst may outlive the pointer.
                if (!g_pointer) return;
                addFlame(g_pointer->x + Utils::looksInt(-kBurstSpread, kBurstSpread),
                         g_pointer->y + Utils::looksInt(-kBurstSpread, kBurstSpread), 2);
            },
            kBurstFlames);
    }
    // The click goes on to whatever lies beneath.
    return false;
}
}  // namespace

plat::SpritePtr create() {
    // A second call must not register the listeners again; it only answers the existing sprite.
    if (g_pointer) return g_pointer;
    auto stage = plat::stage();
    g_pointer = UnitsLoader::getEffectSprite("Cursor");
    g_pointer->name = "cursor";
    if (g_pointer->parent() != stage.get()) stage->insert(g_pointer);
    g_catcher = plat::newRect(stage.get(), GW() / 2, GH() / 2, GW(), GH());
    g_catcher->alpha = kCatcherAlpha;
    g_catcher->name = "cursorCatcher";

    // Sets the look whatever g_isShow held before, so a hideCursor sent ahead of create has no
    // lasting effect.
    showCursor();
    g_pointer->setFrame(1);
    g_pointer->pause();
    g_prevX = g_prevY = 0;
    g_flamesMade = 0;
    followMouse();

    g_spriteListener = g_pointer->addSpriteListener(onPointerSprite);
    g_frameListener = plat::addFrameListener(onFrame);
    g_catcherListener = g_catcher->addTouchListener(onClick);
    g_hideListener = Observer::addEventListener("hideCursor", [](const std::any&) { hideCursor(); });
    g_showListener = Observer::addEventListener("showCursor", [](const std::any&) { showCursor(); });
    plat::sys::setCursorVisible(false);
    return g_pointer;
}

void remove() {
    if (!g_pointer) return;
    // The listeners go while their objects and ids are still held; the pointers are reset last,
    // which turns the frame and burst callbacks into no-ops.
    plat::removeFrameListener(g_frameListener);
    Observer::removeEventListener("hideCursor", g_hideListener);
    Observer::removeEventListener("showCursor", g_showListener);
    g_pointer->removeSpriteListener(g_spriteListener);
    g_catcher->removeTouchListener(g_catcherListener);
    g_pointer->removeSelf();
    g_catcher->removeSelf();
    g_pointer.reset();
    g_catcher.reset();
    g_frameListener = g_spriteListener = g_catcherListener = g_hideListener = g_showListener = 0;
    g_isShow = true;
    g_prevX = g_prevY = 0;
    plat::sys::setCursorVisible(true);
}

void hideCursor() {
    g_isShow = false;
    if (g_pointer) g_pointer->isVisible = true;
}

void showCursor() {
    g_isShow = true;
    if (g_pointer) g_pointer->isVisible = false;
}

plat::SpritePtr addFlame(double x, double y, double scale) {
    ++g_flamesMade;
    auto flame = UnitsLoader::getEffectSprite("FreenFire");
    flame->name = "flame";
    auto stage = plat::stage();
    if (flame->parent() != stage.get()) stage->insert(flame);
    flame->x = x;
    flame->y = y;
    flame->xScale = flame->yScale = scale;
    // The flame removes itself at its last frame or when it loops, whichever is reported first.
    // Nothing else keeps track of flames, so without this listener they would pile up on the
    // stage.
    flame->addSpriteListener([](const plat::SpriteEvent& e) {
        plat::Sprite* s = e.target;
        if (s && (e.phase == plat::SpritePhase::Loop || s->frame() >= s->numFrames())) s->removeSelf();
    });
    flame->play();
    return flame;
}

bool isShow() { return g_isShow; }
plat::SpritePtr pointer() { return g_pointer; }
std::shared_ptr<plat::Rect> clickCatcher() { return g_catcher; }
plat::Point previous() { return {g_prevX, g_prevY}; }
int flamesMade() { return g_flamesMade; }

}  // namespace Cursor
