/*
 * Runs the gate as a small state machine over one shared GateState. close builds the group and
 * slides both leaves in; the end of the upper slide calls leavesMet, which draws the smoke and
 * starts the wait that ends in the close callback. open slides the leaves out again and calls
 * remove when they arrive. Motion goes through slide or the wait timer, so stopMotion can halt all
 * of it before a new phase begins. init has to supply the layer before close draws into it.
 */
#include "widgets/Gate.h"

#include <array>
#include <vector>

#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/UnitsLoader.h"
#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace Gate {

namespace {

// One smoke puff, placed in design units that are multiplied by SCALE_CONST when it is drawn.
struct Burst {
    double x, y;  // design grid
    const char* sheet;
    double rotation;
    bool mirrored;
};

// Along the seam; unmirrored bursts spread left of their point, mirrored
// ones right, so together they cover the middle of the screen.
constexpr std::array<Burst, 7> kBursts = {{
    {430, 308, "gate/GateSmoke1", -7, false},
    {288, 330, "gate/GateSmoke1", -44, false},
    {218, 303, "gate/GateSmoke2", 0, false},
    {378, 285, "gate/GateSmoke2", 12, true},
    {530, 361, "gate/GateSmoke1", -30, true},
    {600, 300, "gate/GateSmoke2", 0, true},
    {680, 300, "gate/GateSmoke2", 45, true},
}};

struct GateState {
    plat::GroupPtr layer;
    plat::GroupPtr group;
    std::shared_ptr<plat::Rect> blocker;
    std::shared_ptr<plat::Image> lower, upper;
    // Handles of the slides started since the last stopMotion; finished ones stay in the list
    // until then.
    std::vector<plat::TransitionHandle> transitions;
    plat::TimerHandle wait;
    // Set only between close and the end of the wait, so a filled value in open means the callback
    // has not run yet.
    Callback onClosed;
    State state = State::Absent;
};

GateState& g() {
    static GateState s;
    return s;
}

double closedY() { return GH() / 2; }
double lowerOpenY() { return 600 * GameData::SCALE_CONST; }  // just below the screen
double upperOpenY() { return 0; }                             // just above it

// Has to run before the leaves are removed or sent the other way, otherwise an old slide or wait
// could still act on them.
void stopMotion() {
    GateState& s = g();
    for (auto h : s.transitions) plat::cancelTransition(h);
    s.transitions.clear();
    plat::cancelTimer(s.wait);
    s.wait = {};
}

// Moves one leaf to y from wherever it is now and records the handle. An empty done is allowed,
// for the leaf whose arrival needs no action.
void slide(const std::shared_ptr<plat::Image>& leaf, double y, double ms, std::function<void()> done) {
    plat::Tween t;
    t.time = ms;
    t.easing = plat::Easing::Linear;
    t.y = y;
    t.onComplete = std::move(done);
    g().transitions.push_back(plat::transitionTo(leaf, std::move(t)));
}

void leavesMet() {
    GateState& s = g();
    // Only a gate that is still closing may become closed; a late completion after open or remove
    // is ignored.
    if (s.state != State::Closing) return;
    s.state = State::Closed;
    s.wait = plat::performWithDelay(kClosedMs, [](int) {
        GateState& st = g();
        st.wait = {};
        // The callback is moved out and the field cleared before the call, because the callback
        // may itself call open or close. With the field still set, open would report a dropped
        // callback, and clearing it afterwards would wipe the one a new close had stored.
        Callback cb = std::move(st.onClosed);
        st.onClosed = nullptr;
        if (cb) cb();
    });
    for (const Burst& b : kBursts) {
        // The bursts belong to the gate's group, so they are taken down along with it.
        auto fx = EffectsEngine::createBitmapEffect(b.x * GameData::SCALE_CONST, b.y * GameData::SCALE_CONST,
                                                    b.sheet, b.rotation, 1.0, 1.0, s.group);
        if (fx && b.mirrored) fx->xScale = -1;
    }
    SoundManager::playSound(kSmokeSound);
}

}  // namespace

void init(const plat::GroupPtr& layer) { g().layer = layer; }

void close(Callback onClosed) {
    GateState& s = g();
    if (s.state != State::Absent) {
        plat::log("Gate: close while a gate is shown; the old gate is taken down first");
        remove();
    }
    // Stored after the remove above, which clears this field.
    s.onClosed = std::move(onClosed);
    s.state = State::Closing;

    s.group = plat::newGroup(s.layer.get());
    s.group->name = "gate";
    // Created before the leaves, so it lies under them. Its listener answers true for every phase,
    // which ends the touch here.
    s.blocker = plat::newRect(s.group.get(), GW() / 2, GH() / 2, GWS(), GH());
    s.blocker->name = "gateBlocker";
    s.blocker->fill = {1, 1, 1, 1};
    s.blocker->alpha = 0.01;
    s.blocker->addTouchListener([](const plat::TouchEvent&) { return true; });

    const double w = GW() * defaultScale(), h = GH() * defaultScaleY();
    s.lower = plat::newImage(s.group.get(), kLowerLeaf, GW() / 2, lowerOpenY(), w, h);
    s.lower->name = "gateLower";
    s.upper = plat::newImage(s.group.get(), kUpperLeaf, GW() / 2, upperOpenY(), w, h);
    s.upper->name = "gateUpper";

    slide(s.lower, closedY(), kCloseMs, nullptr);
    // Both slides take the same time, so only this one reports the meeting; a callback on both
    // would run leavesMet twice.
    slide(s.upper, closedY(), kCloseMs, leavesMet);

    // Loaded now so that the bursts do not wait for a load when the leaves meet.
    UnitsLoader::loadEffects({"gate/GateSmoke2", "gate/GateSmoke1"});
}

void open(Callback onOpened) {
    GateState& s = g();
    if (s.state == State::Absent) {
        plat::log("Gate: open with no gate shown");
        // Callers can rely on the callback even without a gate, so a screen change never waits for
        // one that is not there.
        if (onOpened) onOpened();
        return;
    }
    if (s.onClosed) plat::log("Gate: opened before its close callback ran; the callback is dropped");
    // Stops a closing slide or the closed wait, so opening starts from the leaves' present
    // positions.
    stopMotion();
    s.onClosed = nullptr;
    s.state = State::Opening;
    slide(s.lower, lowerOpenY(), kOpenMs, nullptr);
    slide(s.upper, upperOpenY(), kOpenMs, [cb = std::move(onOpened)]() {
        // Taken down before the callback, so the callback may close a new gate.
        remove();
        if (cb) cb();
    });
}

void remove() {
    GateState& s = g();
    // First, so that no slide or timer is left to touch the objects removed below. The null checks
    // let this run with no gate shown.
    stopMotion();
    s.onClosed = nullptr;
    if (s.lower) s.lower->removeSelf();
    if (s.upper) s.upper->removeSelf();
    if (s.blocker) s.blocker->removeSelf();  // drops its touch listener too
    if (s.group) s.group->removeSelf();
    s.lower.reset();
    s.upper.reset();
    s.blocker.reset();
    s.group.reset();
    s.state = State::Absent;
}

State state() { return g().state; }
bool isShown() { return g().state != State::Absent; }

plat::GroupPtr group() { return g().group; }
plat::ObjectPtr blocker() { return g().blocker; }
plat::ObjectPtr lowerLeaf() { return g().lower; }
plat::ObjectPtr upperLeaf() { return g().upper; }

// The layer is released after the gate drawn in it; init has to set it again before the next
// close.
void reset() {
    remove();
    g().layer.reset();
}

}  // namespace Gate
