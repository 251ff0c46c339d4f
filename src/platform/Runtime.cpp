// The clock, timers, transitions, input dispatch and the frame loop.
#include "Runtime.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Audio.h"
#include "Internal.h"
#include "StepClock.h"
#include "System.h"

namespace plat {

namespace {

// Due times are sums of thirds of milliseconds: a little slack keeps a
// timer due at exactly a frame's time from slipping to the next frame.
constexpr double kEps = 1e-6;

// Dispatchers walk a copy of a list, and that copy shares these records with the list itself.
// Clearing `alive` on removal therefore reaches a walk already under way, which skips the listener
// though its copy still holds it.
template <class F>
struct Listener {
    int id;
    F fn;
    bool alive = true;
};
template <class F>
using ListenerList = std::vector<std::shared_ptr<Listener<F>>>;

// An empty function is turned away with 0 and uses up no id. Ids count up from 1, so 0 can't name
// a listener.
template <class F>
int addTo(ListenerList<F>& list, int& nextId, F fn) {
    if (!fn) return 0;
    int id = nextId++;
    list.push_back(std::make_shared<Listener<F>>(Listener<F>{id, std::move(fn)}));
    return id;
}

// Returns false when no listener in this list has the id. The flag must drop before the erase, as
// a snapshot being walked may keep the record after it has left the list.
template <class F>
bool removeFrom(ListenerList<F>& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->id == id) {
            (*it)->alive = false;
            list.erase(it);
            return true;
        }
    return false;
}

struct Timer {
    int id = 0;
    double delay = 0;
    std::function<void(int)> fn;
    // 0 means no limit: the timer repeats until cancelled.
    int iterations = 1;
    int count = 0;
    double start = 0;  // due time of call k is start + k * delay
    bool paused = false;
    // Milliseconds left to the next call, noted by pauseTimer and read back by resumeTimer.
    double remaining = 0;
    // Holds a zero-delay timer to one call a frame. -1 matches no frame, so a new timer can fire.
    long long lastFiredFrame = -1;
    // `count` is the calls already made, so this is the time of the next one: start 100, delay 50
    // and count 2 give 100 + 3 * 50 = 250.
    double due() const { return start + (count + 1) * delay; }
};

using Transition = detail::TransitionState;

struct RegisteredSprite {
    std::weak_ptr<Sprite> sprite;
    // Read only while `sprite` is not expired: frames run on one thread,
    // so nothing can free it between that test and the read.
    Sprite* raw;
};

// shutdown() puts these fields back one by one, but leaves the id counters running, so a handle
// kept from before a shutdown can't name something made after it. A new field needs a decision
// there too.
struct RuntimeState {
    bool inited = false;
    bool headless = true;
    bool shotFailed = false;  // a scripted screenshot could not be written
    long long frame = 0;
    double now = 0;
    RunConfig cfg;
    // Index of the first script line not yet played. It only moves forward within a run, which is
    // why the script must be in frame order.
    size_t scriptPos = 0;
    std::unique_ptr<detail::Backend> backend;
    bool audioOpen = false;

    ListenerList<std::function<void()>> frameListeners;
    ListenerList<TouchListener> touchListeners;
    ListenerList<std::function<bool(const KeyEvent&)>> keyListeners;
    ListenerList<std::function<void(SystemEventType)>> systemListeners;
    // One counter serves the four lists above, so an id handed out for one of them matches nothing
    // in another.
    int nextListenerId = 1;

    std::map<int, std::shared_ptr<Timer>> timers;
    int nextTimerId = 1;

    // Kept in rising id order, which findTransition relies on: add at the end only, and never
    // reorder.
    std::vector<std::shared_ptr<Transition>> transitions;
    int nextTransitionId = 1;

    // Touch id to the object that has claimed that touch. The references are weak, so focus
    // doesn't keep an object alive, and readers must cope with one that has gone.
    std::map<int, std::weak_ptr<DisplayObject>> focus;
    std::map<int, Point> touchStart;
    Point mouse;

    std::vector<RegisteredSprite> sprites;
    // Goes up when shutdown() empties `sprites`, so a number kept from before shows that a
    // registration no longer holds.
    unsigned spriteGen = 1;
};

// Never destroyed: at exit the backend would otherwise be torn down after
// the caches it must release.
RuntimeState& rt() {
    static auto* s = new RuntimeState;
    return *s;
}

// One timer due in the current pass, ordered by due time (to within kEps)
// and then by age, as they fire.
struct DueTimer {
    long long tick;
    int id;
    int count;  // the timer's count when queued; a fired or moved timer no longer matches
    std::shared_ptr<Timer> timer;
    bool operator>(const DueTimer& o) const { return tick != o.tick ? tick > o.tick : id > o.id; }
};
// Turns a time into whole steps of kEps, so 100 ms becomes 100000000. Comparing whole numbers
// gives the heap a consistent order, which a comparison with a tolerance would not: a could equal
// b and b equal c while a came before c.
long long dueTick(double due) { return std::llround(due / kEps); }
// A zero-delay timer stays due from its start on, whatever its count; lastFiredFrame is what
// spaces its calls.
double dueOf(const Timer& t) { return t.delay > 0 ? t.due() : t.start; }

// The pass of fireTimers under way, so that a timer resumed inside one of
// its callbacks can still join it.
std::function<void(const std::shared_ptr<Timer>&)>* g_passConsider = nullptr;

// Calls go out in order of due time across all timers, not timer by timer. At now = 100, a timer
// started at 0 with delay 30 is called for 30, 60 and 90, with counts 1, 2 and 3, and another
// timer due at 50 gets its call between the first two. The call for 120 waits for a later frame.
void fireTimers() {
    auto& s = rt();
    // Timers made while this pass runs wait for the next frame, so a zero
    // delay can't spin for ever.
    const int firstNew = s.nextTimerId;
    // One scan finds the due timers; each firing then costs a heap step, so
    // a frame that fires many timers stays about linear in them.
    std::vector<DueTimer> heap;
    // Queues a timer if it may fire in this pass. It is used for the first scan, after each
    // firing, and by resumeTimer through g_passConsider, so these tests hold for all three.
    std::function<void(const std::shared_ptr<Timer>&)> consider = [&](const std::shared_ptr<Timer>& t) {
        if (t->id >= firstNew || t->paused) return;
        // Without this a zero-delay timer would be due again right after its call, and the loop
        // below would not end.
        if (t->delay <= 0 && t->lastFiredFrame == s.frame) return;
        const double due = dueOf(*t);
        if (due > s.now + kEps) return;
        heap.push_back({dueTick(due), t->id, t->count, t});
        // std::greater puts the smallest entry on top, so the earliest due timer comes out first.
        // The pop below must use the same comparison.
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    for (auto& [id, t] : s.timers) consider(t);
    // A callback may run frames itself and so start an inner pass. The outer pointer is put back
    // at the end, so that g_passConsider doesn't go on pointing at a local that has ended.
    auto* outer = g_passConsider;
    g_passConsider = &consider;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        DueTimer e = std::move(heap.back());
        heap.pop_back();
        auto it = s.timers.find(e.id);
        // Cancelled, paused, already fired from another entry, or moved by a
        // pause and resume (which queued it afresh): this entry is stale.
        if (it == s.timers.end() || it->second != e.timer || e.timer->paused || e.timer->count != e.count ||
            dueTick(dueOf(*e.timer)) != e.tick)
            continue;
        auto best = e.timer;
        // The count goes up before the callback runs, so a pause, a resume or an inner pass inside
        // it treats this call as made and works from the next due time.
        ++best->count;
        best->lastFiredFrame = s.frame;
        // A timer on its last call leaves the map first, so inside that callback its handle
        // already finds nothing. `best` keeps the record alive until the call is over.
        if (best->iterations > 0 && best->count >= best->iterations) s.timers.erase(best->id);
        auto fn = best->fn;  // the timer may be cancelled inside
        if (fn) fn(best->count);
        // An overdue repeating timer catches up within the same pass.
        auto again = s.timers.find(best->id);
        // If the callback paused and resumed its own timer, the timer may now be queued twice. The
        // first entry to fire raises the count, which makes the other stale.
        if (again != s.timers.end() && again->second == best) consider(best);
    }
    g_passConsider = outer;
}

// The copied list fixes who is called: a listener added by a callback waits for the next frame,
// and one removed by a callback is skipped through `alive`.
void runFrameListeners() {
    auto snapshot = rt().frameListeners;
    for (auto& l : snapshot)
        if (l->alive && l->fn) {
            auto fn = l->fn;
            fn();
        }
}

// An onComplete callback may start transitions, which can move the vector's storage. Hence the
// walk by index, the shared pointer held for each step, and the count taken at the start, which
// leaves new ones for the next frame. Finished ones are erased only after the walk, including
// those on a step clock, which are otherwise passed over here.
void stepTransitions() {
    auto& s = rt();
    size_t n = s.transitions.size();
    for (size_t i = 0; i < n && i < s.transitions.size(); ++i) {
        auto tr = s.transitions[i];
        if (tr->done || tr->onStepClock) continue;
        detail::advanceTransition(*tr, s.now);
    }
    auto& v = s.transitions;
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::shared_ptr<Transition>& t) { return t->done; }), v.end());
}

void advanceSprites() {
    auto& s = rt();
    // By index up to the count at the start: sprites that start playing
    // meanwhile wait for the next frame. Sprites of a step clock and those
    // standing still are passed over without taking a reference.
    const size_t n = s.sprites.size();
    for (size_t i = 0; i < n && i < s.sprites.size(); ++i) {
        const RegisteredSprite& e = s.sprites[i];
        if (e.sprite.expired()) continue;
        Sprite* sp = e.raw;
        if (sp->onStepClock() || sp->removed() || !sp->isPlaying() || !sp->onStage()) continue;
        // Keeps the sprite alive if advanceFrame leads to its last other owner letting go. `e`
        // must not be used after that call, as a sprite registered meanwhile can move the vector.
        const SpritePtr held = e.sprite.lock();
        sp->advanceFrame();
    }
    auto& v = s.sprites;
    // Sprites gone to a step clock leave the list too; they join it again
    // when back on the display clock.
    v.erase(std::remove_if(v.begin(), v.end(),
                           [](const RegisteredSprite& e) {
                               // The expiry test has to come first, as `raw` may be read only
                               // while the sprite lives.
                               if (e.sprite.expired() || e.raw->removed()) return true;
                               if (!e.raw->onStepClock()) return false;
                               e.raw->unlistedInternal();
                               return true;
                           }),
            v.end());
}

// Plays the lines whose frame has come and returns the screenshot names, which stepFrame handles
// once the frame's updates are done. stepFrame raises the frame number first, so lines for frame 0
// play in frame 1.
std::vector<std::string> applyScript() {
    auto& s = rt();
    std::vector<std::string> shots;
    auto& lines = s.cfg.script;
    while (s.scriptPos < lines.size() && lines[s.scriptPos].frame <= s.frame) {
        // The position moves on before the event goes out, so a handler that runs frames itself
        // doesn't play the same line again.
        const auto& l = lines[s.scriptPos++];
        // Both halves fall in the same frame, so no timer or frame listener runs between them.
        if (l.event == "tap") {
            injectTouch(TouchPhase::Began, l.x, l.y, 1);
            injectTouch(TouchPhase::Ended, l.x, l.y, 1);
        } else if (l.event == "down") {
            injectTouch(TouchPhase::Began, l.x, l.y, 1);
        } else if (l.event == "move") {
            injectTouch(TouchPhase::Moved, l.x, l.y, 1);
        } else if (l.event == "up") {
            injectTouch(TouchPhase::Ended, l.x, l.y, 1);
        } else if (l.event == "key") {
            injectKey(l.arg, KeyPhase::Down);
            injectKey(l.arg, KeyPhase::Up);
        } else if (l.event == "shot") {
            shots.push_back(l.arg);
        }
    }
    return shots;
}

// The order matters. Input comes before timers, so a zero-delay timer made in a touch handler
// still fires in this frame. Sprites move after the callbacks that may start or stop them, and
// drawing comes last, to show the result of it all.
void stepFrame() {
    auto& s = rt();
    ++s.frame;
    // Worked out from the frame number, not by adding a step each time, so rounding errors don't
    // build up. It follows frames, not the wall clock, and so a slow frame doesn't make time jump.
    s.now = static_cast<double>(s.frame) * 1000.0 / kFps;
    if (s.backend) s.backend->pollEvents();
    auto shots = applyScript();
    fireTimers();
    runFrameListeners();
    stepTransitions();
    advanceSprites();
    if (s.audioOpen) audio::pump();
    detail::reapChildren();
    if (s.backend && !s.backend->headless()) s.backend->present();
    // Taken after the updates, so a shot shows the finished frame. A failure doesn't stop the
    // loop; run() reports it in its result.
    for (auto& p : shots)
        if (!screenshot(p)) s.shotFailed = true;
}

// A finite number, held to one screen beyond each edge: far enough for any
// pointer a letterboxed window reports, near enough that nothing downstream
// meets a coordinate it can't turn into an int.
bool isCoordinate(const std::string& t, double screen, double& out) {
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old value would
    // look like a failure here.
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    // The end test refuses trailing text such as "12px". strtod also accepts "nan" and "inf",
    // which isfinite turns away.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(out)) return false;
    // For a screen of 100 the range is -100 to 200, so 250 becomes 200 and -150 becomes -100.
    out = std::clamp(out, -screen, 2 * screen);
    return true;
}

}  // namespace

// ---- clock -----------------------------------------------------------------

double nowMs() { return rt().now; }
long long frameCount() { return rt().frame; }

int addFrameListener(std::function<void()> fn) {
    auto& s = rt();
    return addTo(s.frameListeners, s.nextListenerId, std::move(fn));
}
bool removeFrameListener(int id) { return removeFrom(rt().frameListeners, id); }

// ---- timers ----------------------------------------------------------------

TimerHandle performWithDelay(double delayMs, std::function<void(int)> fn, int iterations) {
    auto& s = rt();
    auto t = std::make_shared<Timer>();
    t->id = s.nextTimerId++;
    // A negative, infinite or NaN delay counts as 0.
    t->delay = std::isfinite(delayMs) && delayMs > 0 ? delayMs : 0;
    t->fn = std::move(fn);
    // Negative counts join 0 in meaning no limit.
    t->iterations = iterations < 0 ? 0 : iterations;
    t->start = s.now;
    s.timers[t->id] = t;
    return TimerHandle(t->id);
}

// Erasing is enough even during a pass: fireTimers looks each queued entry up in the map again
// before it calls it.
void cancelTimer(TimerHandle h) {
    if (h.valid()) rt().timers.erase(h.id());
}

// Stores the time left instead of the due time, since the clock runs on during the pause. An
// overdue timer has 0 left, and pausing twice changes nothing.
void pauseTimer(TimerHandle h) {
    auto& s = rt();
    auto it = s.timers.find(h.id());
    if (it == s.timers.end() || it->second->paused) return;
    auto& t = *it->second;
    t.paused = true;
    t.remaining = t.delay > 0 ? std::max(0.0, t.due() - s.now) : 0;
}

void resumeTimer(TimerHandle h) {
    auto& s = rt();
    auto it = s.timers.find(h.id());
    if (it == s.timers.end() || !it->second->paused) return;
    auto& t = *it->second;
    t.paused = false;
    // Solves due() for `start`, so the next call comes `remaining` from now and the count stays as
    // it was. With now 400, remaining 20, count 2 and delay 50, start is 400 + 20 - 150 = 270, and
    // due() gives 270 + 150 = 420.
    t.start = s.now + t.remaining - (t.count + 1) * t.delay;
    if (t.delay <= 0) t.start = s.now;
    // A timer with no time left fires in the pass under way instead of waiting a frame; outside a
    // pass the next scan finds it.
    if (g_passConsider) (*g_passConsider)(it->second);
}

// ---- transitions -----------------------------------------------------------

double ease(Easing e, double t) {
    // Progress outside 0 to 1 is held to the ends, so a curve can't run on past them.
    t = std::clamp(t, 0.0, 1.0);
    constexpr double s = 1.70158;
    switch (e) {
    case Easing::Linear:
        return t;
    case Easing::InQuad:
        return t * t;
    case Easing::OutQuad:
        return t * (2 - t);
    case Easing::InOutQuad:
        return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Easing::InExpo:
        // The formula gives about 0.001 at t = 0, not 0, so the start is set by hand. The other
        // two exponential curves fix their ends for the same reason.
        return t <= 0 ? 0 : std::pow(2.0, 10 * (t - 1));
    case Easing::OutExpo:
        return t >= 1 ? 1 : 1 - std::pow(2.0, -10 * t);
    case Easing::InOutExpo:
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        return t < 0.5 ? 0.5 * std::pow(2.0, 20 * t - 10) : 1 - 0.5 * std::pow(2.0, -20 * t + 10);
    case Easing::OutBack: {
        // `u` runs from -1 to 0, which gives exactly 0 and 1 at the ends. In between the curve
        // passes 1, about 1.088 at t = 0.5, so a tweened value goes beyond its target and comes
        // back. InBack mirrors this and dips below 0.
        double u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Easing::InBack:
        return t * t * ((s + 1) * t - s);
    }
    return t;
}

namespace {
// `now` must come from the clock that will advance the transition. The object's starting values
// aren't read here but when the delay is over, in advanceTransition.
std::shared_ptr<Transition> makeTransition(const ObjectPtr& obj, Tween t, double now) {
    auto& s = rt();
    auto tr = std::make_shared<Transition>();
    tr->id = s.nextTransitionId++;
    tr->obj = obj;
    tr->raw = obj.get();
    // A bad duration becomes 0, which means a jump to the target at the first step after the
    // delay.
    if (!std::isfinite(t.time) || t.time < 0) t.time = 0;
    if (!std::isfinite(t.delay) || t.delay < 0) t.delay = 0;
    tr->startTime = now + t.delay;
    tr->tw = std::move(t);
    s.transitions.push_back(tr);
    return tr;
}
}  // namespace

TransitionHandle transitionTo(const ObjectPtr& obj, Tween t) {
    if (!obj || obj->removed()) return TransitionHandle();
    return TransitionHandle(makeTransition(obj, std::move(t), rt().now)->id);
}

// Without a clock this is the display clock version. With one, the transition still goes into the
// runtime's list, so handles and cancelTransitionsOf find it, while the flag keeps stepTransitions
// from advancing it by the wrong time.
TransitionHandle transitionTo(const ObjectPtr& obj, Tween t, const StepClockPtr& clock) {
    if (!clock) return transitionTo(obj, std::move(t));
    if (!obj || obj->removed()) return TransitionHandle();
    auto tr = makeTransition(obj, std::move(t), clock->nowMsInternal());
    tr->onStepClock = true;
    clock->joinInternal(tr);
    return TransitionHandle(tr->id);
}

namespace {
// By a binary search: the list stays in id order, as ids only grow, new
// transitions join at the end and finished ones leave in order. A burst of
// taps that each restart a menu's zoom then costs no walk of the list each.
Transition* findTransition(TransitionHandle h) {
    if (!h.valid()) return nullptr;
    auto& v = rt().transitions;
    auto it = std::lower_bound(v.begin(), v.end(), h.id(),
                               [](const std::shared_ptr<Transition>& t, int id) { return t->id < id; });
    // lower_bound stops at the first id not below the wanted one, so if that transition has gone
    // it finds a later one; hence the equality test. The list owns the result, so don't keep the
    // pointer while the list may change.
    return it != v.end() && (*it)->id == h.id() ? it->get() : nullptr;
}
}  // namespace

// Only marks it, as this may be called while the list is being walked; stepTransitions erases it
// later. The object stays at its current values and onComplete isn't called.
void cancelTransition(TransitionHandle h) {
    if (Transition* t = findTransition(h)) t->done = true;
}

// Compares addresses and never reads through `obj`.
void cancelTransitionsOf(const DisplayObject* obj) {
    if (!obj) return;
    for (auto& t : rt().transitions)
        if (t->raw == obj) t->done = true;
}

// A cancelled transition counts as inactive at once, though it may stay in the list until the next
// sweep.
bool transitionActive(TransitionHandle h) {
    const Transition* t = findTransition(h);
    return t && !t->done;
}

// ---- input -----------------------------------------------------------------

void setFocus(const ObjectPtr& obj, int touchId) {
    auto& s = rt();
    // A null or removed object releases the touch, so this is also the way to clear focus.
    if (!obj || obj->removed()) s.focus.erase(touchId);
    else s.focus[touchId] = obj;
}

// Drops an entry whose object has died or been removed. The caller gets a plain pointer and no
// share in the object's life.
DisplayObject* focusOf(int touchId) {
    auto& s = rt();
    auto it = s.focus.find(touchId);
    if (it == s.focus.end()) return nullptr;
    auto o = it->second.lock();
    if (!o || o->removed()) {
        s.focus.erase(it);
        return nullptr;
    }
    return o.get();
}

int addRuntimeTouchListener(TouchListener l) {
    auto& s = rt();
    return addTo(s.touchListeners, s.nextListenerId, std::move(l));
}
bool removeRuntimeTouchListener(int id) { return removeFrom(rt().touchListeners, id); }

Point mousePosition() { return rt().mouse; }

int addKeyListener(std::function<bool(const KeyEvent&)> l) {
    auto& s = rt();
    return addTo(s.keyListeners, s.nextListenerId, std::move(l));
}
bool removeKeyListener(int id) { return removeFrom(rt().keyListeners, id); }

int addSystemListener(std::function<void(SystemEventType)> l) {
    auto& s = rt();
    return addTo(s.systemListeners, s.nextListenerId, std::move(l));
}
bool removeSystemListener(int id) { return removeFrom(rt().systemListeners, id); }

// A touch goes to the object that holds its focus, and to that one alone. With no such object,
// those under the point are tried until one consumes it, and the runtime listeners come last.
void injectTouch(TouchPhase phase, double x, double y, int id) {
    auto& s = rt();
    if (id == 1) s.mouse = Point{x, y};
    if (phase == TouchPhase::Began) {
        s.touchStart[id] = Point{x, y};
        s.focus.erase(id);  // a new touch starts free
    }
    TouchEvent ev;
    ev.phase = phase;
    ev.x = x;
    ev.y = y;
    ev.id = id;
    auto st = s.touchStart.find(id);
    // A touch with no recorded start, such as a move without a press, reports its own position as
    // the start.
    ev.xStart = st != s.touchStart.end() ? st->second.x : x;
    ev.yStart = st != s.touchStart.end() ? st->second.y : y;

    // Holds a strong reference, so the object survives its own handler.
    ObjectPtr owner;
    if (phase != TouchPhase::Began) {
        auto it = s.focus.find(id);
        if (it != s.focus.end()) {
            owner = it->second.lock();
            if (!owner || owner->removed()) {
                owner.reset();
                s.focus.erase(id);
            }
        }
    }
    if (owner) {
        owner->dispatchTouch(ev);
    } else {
        bool consumed = false;
        for (auto& o : detail::hitTestShared(x, y)) {
            // An earlier handler in this loop may have removed this object after the hit test.
            if (o->removed()) continue;
            if (o->dispatchTouch(ev)) {
                consumed = true;
                break;
            }
        }
        if (!consumed) {
            ev.target = nullptr;
            auto snapshot = s.touchListeners;
            for (auto& l : snapshot) {
                if (!l->alive) continue;
                auto fn = l->fn;
                // The first listener to return true keeps the event from the rest.
                if (fn(ev)) break;
            }
        }
    }
    // Cleared only after dispatch, so handlers of the final event can still read the focus.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        s.focus.erase(id);
        s.touchStart.erase(id);
    }
}

// Each listener still registered gets the key: the value it returns is not looked at, so none can
// keep it from the others.
void injectKey(const std::string& keyName, KeyPhase phase) {
    KeyEvent ev{keyName, phase};
    auto snapshot = rt().keyListeners;
    for (auto& l : snapshot)
        if (l->alive) {
            auto fn = l->fn;
            fn(ev);
        }
}

void injectSystemEvent(SystemEventType t) {
    auto snapshot = rt().systemListeners;
    for (auto& l : snapshot)
        if (l->alive) {
            auto fn = l->fn;
            fn(t);
        }
}

// ---- script ----------------------------------------------------------------

std::optional<std::vector<RunConfig::ScriptLine>> parseInputScript(const std::string& text, std::string& err) {
    std::vector<RunConfig::ScriptLine> out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        err = "input line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // No event has a control byte in it (a tab and a line's closing CR
        // are blanks); refusing them keeps them off the terminal too.
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            const bool blank = c == '\t' || (c == '\r' && i + 1 == raw.size());
            if ((c < 0x20 && !blank) || c == 0x7f)
                return fail("control byte " + printable(std::string(1, raw[i])) + " at column " + std::to_string(i + 1));
        }
        // A # starts a comment anywhere in the line, so key names and file names can't contain
        // one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        RunConfig::ScriptLine l;
        const std::string& f = tok[0];
        // Twelve digits at most, which fits a long long, so stoll below can't overflow. Digits
        // alone also rule out signs and fractions.
        if (f.size() > 12 || !std::all_of(f.begin(), f.end(), [](unsigned char c) { return std::isdigit(c); }))
            return fail("the frame must be a whole number from 0, got '" + printable(f) + "'");
        l.frame = std::stoll(f);
        if (tok.size() < 2) return fail("an event must follow the frame");
        l.event = tok[1];
        size_t args = tok.size() - 2;
        if (l.event == "tap" || l.event == "down" || l.event == "move" || l.event == "up") {
            if (args != 2) return fail("'" + l.event + "' wants X and Y");
            if (!isCoordinate(tok[2], kScreenW, l.x) || !isCoordinate(tok[3], kScreenH, l.y))
                return fail("'" + l.event + "' wants numbers for X and Y, got '" + printable(tok[2]) + " " +
                            printable(tok[3]) + "'");
        } else if (l.event == "key") {
            if (args != 1) return fail("'key' wants one key name");
            l.arg = tok[2];
        } else if (l.event == "shot") {
            if (args != 1) return fail("'shot' wants one file name");
            l.arg = tok[2];
            // At least one character must come before ".png". The length test comes first, as the
            // subtraction would wrap round on a shorter name.
            if (l.arg.size() < 5 || l.arg.substr(l.arg.size() - 4) != ".png")
                return fail("'shot' wants a file name ending in .png, got '" + printable(l.arg) + "'");
        } else {
            return fail("unknown event '" + printable(l.event) + "' (tap, down, move, up, key or shot)");
        }
        out.push_back(std::move(l));
    }
    // Stable, so lines for the same frame keep their written order and a "down" stays ahead of its
    // "up".
    std::stable_sort(out.begin(), out.end(),
                     [](const RunConfig::ScriptLine& a, const RunConfig::ScriptLine& b) { return a.frame < b.frame; });
    return out;
}

// ---- loop --------------------------------------------------------------------

bool init(const RunConfig& cfg, std::string& err) {
    auto& s = rt();
    if (s.inited) shutdown();
    s.cfg = cfg;
    // Sorted here too, since a config need not come from parseInputScript and applyScript stops at
    // the first line that isn't due.
    std::stable_sort(s.cfg.script.begin(), s.cfg.script.end(),
                     [](const RunConfig::ScriptLine& a, const RunConfig::ScriptLine& b) { return a.frame < b.frame; });
    s.scriptPos = 0;
    s.shotFailed = false;
    // After the sort the last line has the highest frame. Only headless runs end at a set frame,
    // so only they get the warning.
    if (cfg.headless && !s.cfg.script.empty() && s.cfg.script.back().frame > cfg.frames)
        plat::log("input: lines after frame " + std::to_string(cfg.frames) + " will not run");
    s.headless = cfg.headless;
    s.backend = cfg.headless ? detail::makeHeadlessBackend(err) : detail::makeSdlBackend(err);
    if (!s.backend) {
        s.headless = true;
        // `inited` stays false, so run() refuses to start after a failed init.
        return false;
    }
    // A mode asked for before the window existed applies now.
    if (sys::windowMode() != sys::WindowMode::Normal) s.backend->setFullscreen(true);
    if (!sys::cursorVisible()) s.backend->setCursorVisible(false);
    // A missing sound device doesn't fail the start; stepFrame just skips the audio pump.
    s.audioOpen = audio::open(cfg.headless);
    if (!s.audioOpen) plat::log("audio: no sound device; playing silent");
    s.inited = true;
    stage();
    return true;
}

// Returns 0 on success, and 1 if init hasn't succeeded or a requested screenshot couldn't be
// written.
int run() {
    auto& s = rt();
    if (!s.inited) {
        plat::log("run: the platform was not started");
        return 1;
    }
    injectSystemEvent(SystemEventType::ApplicationStart);
    if (s.headless) {
        for (long long i = 0; i < s.cfg.frames && !sys::exitRequested(); ++i) stepFrame();
    } else {
        while (!sys::exitRequested()) {
            stepFrame();
            if (!sys::exitRequested()) s.backend->waitFrame();
        }
    }
    // Sent before the final screenshot, so what the exit listeners change is in the picture.
    injectSystemEvent(SystemEventType::ApplicationExit);
    if (s.headless && !s.cfg.screenshotPath.empty() && !screenshot(s.cfg.screenshotPath)) return 1;
    return s.shotFailed ? 1 : 0;
}

// Unlike run(), this ignores exit requests and sends no start or exit event. It works without a
// backend too, as stepFrame tests for one.
void runFrames(long long n) {
    for (long long i = 0; i < n; ++i) stepFrame();
}

void shutdown() {
    auto& s = rt();
    // Moved out first: destructors of captured objects may call back in.
    {
        // The old contents die at the closing brace, when all these lists are already empty, so a
        // destructor that cancels a timer or removes a listener finds nothing instead of changing
        // a container being torn down. The clear() calls are there because a moved-from container
        // need not be empty.
        auto timers = std::move(s.timers);
        s.timers.clear();
        auto trs = std::move(s.transitions);
        s.transitions.clear();
        auto fl = std::move(s.frameListeners);
        s.frameListeners.clear();
        auto tl = std::move(s.touchListeners);
        s.touchListeners.clear();
        auto kl = std::move(s.keyListeners);
        s.keyListeners.clear();
        auto sl = std::move(s.systemListeners);
        s.systemListeners.clear();
        auto sp = std::move(s.sprites);
        s.sprites.clear();
    }
    s.focus.clear();
    s.touchStart.clear();
    s.mouse = Point{};
    ++s.spriteGen;
    detail::resetSystem();
    detail::resetDisplay();
    if (s.audioOpen) audio::close();
    s.audioOpen = false;
    // Goes after the display and audio resets, so the backend still exists while they run.
    s.backend.reset();
    s.frame = 0;
    s.now = 0;
    s.cfg = RunConfig{};
    s.scriptPos = 0;
    s.headless = true;
    s.inited = false;
}

bool isHeadless() { return rt().headless; }

bool screenshot(const std::string& path) { return detail::renderToPng(path); }
bool drawOffscreen() { return detail::renderOffscreen(); }

namespace detail {

// Moves one transition to time `now`, on whichever clock the caller uses. Started at 100 and
// lasting 200, at now = 150 it has p = 0.25, and a linear x from 10 to 30 stands at 15.
void advanceTransition(TransitionState& t, double now) {
    if (t.done) return;
    auto o = t.obj.lock();
    if (!o || o->removed()) {
        t.done = true;  // the object went away: end without a word
        return;
    }
    if (now + kEps < t.startTime) return;
    // Start values are taken at the first step after the delay, so whatever moved the object
    // during the delay is kept.
    if (!t.started) {
        t.started = true;
        t.sx = o->x;
        t.sy = o->y;
        t.sxs = o->xScale;
        t.sys = o->yScale;
        t.srot = o->rotation;
        t.salpha = o->alpha;
    }
    // A zero duration finishes at once and avoids dividing by zero.
    double p = t.tw.time > 0 ? (now - t.startTime) / t.tw.time : 1.0;
    if (p >= 1 - kEps) p = 1;
    p = std::clamp(p, 0.0, 1.0);
    double e = p >= 1 ? 1.0 : p <= 0 ? 0.0 : ease(t.tw.easing, p);
    // At the end the target itself is returned, as a + (b - a) can miss b by a rounding error.
    auto lerp = [p, e](double a, double b) { return p >= 1 ? b : a + (b - a) * e; };
    const Tween& w = t.tw;
    // Only properties the tween names are written, so transitions on different properties of one
    // object can run side by side.
    if (w.x) o->x = lerp(t.sx, *w.x);
    if (w.y) o->y = lerp(t.sy, *w.y);
    if (w.xScale) o->xScale = lerp(t.sxs, *w.xScale);
    if (w.yScale) o->yScale = lerp(t.sys, *w.yScale);
    if (w.rotation) o->rotation = lerp(t.srot, *w.rotation);
    if (w.alpha) o->alpha = lerp(t.salpha, *w.alpha);
    if (p >= 1) {
        // Marked done before the callback, so code in it sees the transition as inactive, and
        // frames run from inside it can't complete it twice.
        t.done = true;
        auto cb = t.tw.onComplete;
        if (cb) cb();
    }
}

unsigned spriteRegistryGeneration() { return rt().spriteGen; }

// Does not look for duplicates: a sprite listed twice would advance twice a frame, so register it
// only when it isn't on the list.
void registerSprite(const std::shared_ptr<Sprite>& sp) {
    if (sp) rt().sprites.push_back({sp, sp.get()});
}

void setMousePosition(double x, double y) { rt().mouse = Point{x, y}; }

// Null before a successful init and after shutdown, so callers must test it.
Backend* backend() { return rt().backend.get(); }

}  // namespace detail

}  // namespace plat
