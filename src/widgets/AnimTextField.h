// Counts the number shown by a text object up or down by delta over a
// number of display frames (it runs on display frames, so it goes on while
// the battle is paused). Each frame reads the number the text shows, so
// counters running on one text add up.
#pragma once

#include <functional>
#include <memory>

#include "platform/Display.h"
#include "platform/Runtime.h"

class AnimTextField;
using AnimTextFieldPtr = std::shared_ptr<AnimTextField>;

class AnimTextField : public std::enable_shared_from_this<AnimTextField> {
public:
    // delayMs 0: counting starts on the next display frame.
    static AnimTextFieldPtr create(const std::shared_ptr<plat::Text>& text, double delta, int frames,
                                   double delayMs = 0, std::function<void()> onDone = {});

    // Stops counting where it is; onDone is not called.
    void stop();
    bool done() const { return done_; }

    double delta = 0;
    int frames = 0;
    double step = 0;  // per frame, whole, towards zero for negative deltas
    int frameCounter = 0;
    double sum = 0;

    // The number a text shows (0 when it shows none), and the text for a
    // number (whole numbers without decimals).
    static double readNumber(const std::string& s);
    static std::string formatNumber(double v);

    AnimTextField() = default;  // use create

private:
    void start();
    void onFrame();
    void finish(bool callDone);

    std::weak_ptr<plat::Text> text_;
    std::function<void()> onDone_;
    int frameListener_ = 0;
    plat::TimerHandle delayTimer_;
    bool done_ = false;
};
