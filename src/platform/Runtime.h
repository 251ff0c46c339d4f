// Time, input and the main loop. One thread runs everything: frame
// listeners, timers, transitions and input listeners take turns.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Display.h"
#include "StepClock.h"

namespace plat {

constexpr int kFps = 30;
constexpr double kFrameMs = 1000.0 / kFps;
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// ---- clock -------------------------------------------------------------
// Milliseconds since start-up. Headless: exactly frames × 1000 / 30.
double nowMs();
long long frameCount();

// ---- frame listeners ---------------------------------------------------
// Called once per display frame, in the order added. Listeners may add or
// remove listeners (themselves included) while being called.
int addFrameListener(std::function<void()> fn);
bool removeFrameListener(int id);

// ---- millisecond timers ------------------------------------------------
class TimerHandle {
public:
    TimerHandle() = default;
    bool valid() const { return id_ != 0; }
    int id() const { return id_; }
    explicit TimerHandle(int id) : id_(id) {}

private:
    int id_ = 0;
};
// Calls fn every delayMs, iterations times (0 = for ever). fn receives the
// 1-based count of the call. An overdue timer catches up in order.
TimerHandle performWithDelay(double delayMs, std::function<void(int)> fn, int iterations = 1);
// Safe for an unknown, finished or already cancelled handle.
void cancelTimer(TimerHandle h);
void pauseTimer(TimerHandle h);
void resumeTimer(TimerHandle h);

// ---- transitions -------------------------------------------------------
enum class Easing { Linear, InQuad, OutQuad, InOutQuad, InExpo, OutExpo, InOutExpo, OutBack, InBack };
double ease(Easing e, double t);  // t and result in 0..1

struct Tween {
    double time = 500;   // ms
    double delay = 0;    // ms
    Easing easing = Easing::Linear;
    std::optional<double> x, y, xScale, yScale, rotation, alpha;
    std::function<void()> onComplete;  // not called when cancelled
};
class TransitionHandle {
public:
    TransitionHandle() = default;
    explicit TransitionHandle(int id) : id_(id) {}
    bool valid() const { return id_ != 0; }
    int id() const { return id_; }

private:
    int id_ = 0;
};
// The transition holds its object weakly: a removed object ends it silently.
TransitionHandle transitionTo(const ObjectPtr& obj, Tween t);
// Timed on a step clock: each tick of the clock advances it by 1000/30 ms of
// its time and delay; the display loop leaves it alone. Null: the display
// clock. Handles, cancelling and transitionActive work as for the others.
TransitionHandle transitionTo(const ObjectPtr& obj, Tween t, const StepClockPtr& clock);
void cancelTransition(TransitionHandle h);
void cancelTransitionsOf(const DisplayObject* obj);
bool transitionActive(TransitionHandle h);

// ---- input -------------------------------------------------------------
// Binds the later events of one touch to one object; null releases it.
void setFocus(const ObjectPtr& obj, int touchId);
DisplayObject* focusOf(int touchId);
// Listeners that see every touch after the display tree had its turn
// (the stage listener); answer true when handled.
int addRuntimeTouchListener(TouchListener l);
bool removeRuntimeTouchListener(int id);

Point mousePosition();

enum class KeyPhase { Down, Up };
struct KeyEvent {
    std::string keyName;  // "escape", "back", "a", "space", "return", ...
    KeyPhase phase = KeyPhase::Down;
};
// Answer true when the key was handled. Every listener sees every key.
int addKeyListener(std::function<bool(const KeyEvent&)> l);
bool removeKeyListener(int id);

enum class SystemEventType { ApplicationStart, ApplicationSuspend, ApplicationResume, ApplicationExit };
int addSystemListener(std::function<void(SystemEventType)> l);
bool removeSystemListener(int id);

// Feeds input as the backends do; tests use these directly.
void injectTouch(TouchPhase phase, double x, double y, int id = 1);
void injectKey(const std::string& keyName, KeyPhase phase);
void injectSystemEvent(SystemEventType t);

// ---- loop and backends -------------------------------------------------
struct RunConfig {
    bool headless = false;
    long long frames = 0;           // headless: frames to run
    std::string screenshotPath;     // headless: written after the last frame
    struct ScriptLine {
        long long frame = 0;
        std::string event;          // tap, down, move, up, key, shot
        double x = 0, y = 0;
        std::string arg;            // key name or file
    };
    // Frames are numbered from 1; a line for frame 0 applies in frame 1.
    std::vector<ScriptLine> script;
};

// Parses an input script; on error returns nullopt and sets err to one line.
std::optional<std::vector<RunConfig::ScriptLine>> parseInputScript(const std::string& text,
                                                                  std::string& err);

// Opens the backend (window or headless canvas). Returns false with a reason.
bool init(const RunConfig& cfg, std::string& err);
// Runs until exit is asked for (window) or the frame count is reached
// (headless). Returns the process exit status.
int run();
// Runs n frames now; for tests that drive the headless backend by hand.
void runFrames(long long n);
// Drops every object, listener, timer and transition: a clean slate (the
// asset root and the log file stay as set).
void shutdown();
bool isHeadless();

// Writes the current logical screen to a PNG; false with a log line on error.
bool screenshot(const std::string& path);
// Draws the current logical screen into the screenshot's 1024 by 768
// software surface without writing it anywhere: the frame benchmark.
bool drawOffscreen();

// ---- assets and log ----------------------------------------------------
// Root of images/, sounds/ and data/. Paths handed to the platform are
// relative to it; absolute paths and ".." are refused.
void setAssetRoot(const std::string& dir);
const std::string& assetRoot();
// The full path of an asset, or nullopt for a path that leaves the root.
std::optional<std::string> assetPath(const std::string& rel);
// The rule assetPath applies: a relative path of plain segments, with no
// "..", ".", empty segment, backslash or NUL, and nothing absolute.
bool isSafeRelativePath(const std::string& rel);
// The most a data file under the asset root may hold, twenty times our
// largest: a parsed document takes up to forty times its text, so a file of
// empty objects at the general read cap would take gigabytes.
constexpr size_t kMaxAssetTextBytes = 2u << 20;
// Reads a whole asset file, up to kMaxAssetTextBytes. False with
// "<rel>: <why>" in err.
bool readAssetText(const std::string& rel, std::string& out, std::string& err);

void log(const std::string& line);
void setLogFile(const std::string& path);
// The log file alone, or stderr too (the default); fuzzing turns stderr off.
void setLogToStderr(bool on);
// Text from outside, fit to quote in one line: bytes other than printable
// ASCII (control bytes, NUL, UTF-8) written as \xNN, cut after maxBytes.
std::string printable(const std::string& text, size_t maxBytes = 60);

}  // namespace plat
