#include "widgets/AnimTextField.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

AnimTextFieldPtr AnimTextField::create(const std::shared_ptr<plat::Text>& text, double delta, int frames,
                                       double delayMs, std::function<void()> onDone) {
    auto a = std::make_shared<AnimTextField>();
    a->text_ = text;
    a->delta = delta;
    a->frames = frames;
    a->step = delta > 0 ? std::floor(delta / std::max(frames, 1)) : std::ceil(delta / std::max(frames, 1));
    a->onDone_ = std::move(onDone);
    if (delayMs > 0) {
        // The timer owns the counter until it starts; stop() cancels it.
        a->delayTimer_ = plat::performWithDelay(delayMs, [a](int) { a->start(); });
    } else {
        a->start();
    }
    return a;
}

void AnimTextField::start() {
    if (done_ || frameListener_ != 0) return;
    // The listener owns the counter while it runs; finish() lets go.
    auto self = shared_from_this();
    frameListener_ = plat::addFrameListener([self]() { self->onFrame(); });
}

double AnimTextField::readNumber(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return 0;
    return v;
}

std::string AnimTextField::formatNumber(double v) {
    char buf[64];
    if (std::abs(v - std::round(v)) < 1e-9 && std::abs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(v)));
    } else {
        std::snprintf(buf, sizeof buf, "%.2f", v);
    }
    return buf;
}

void AnimTextField::onFrame() {
    if (done_) return;
    auto text = text_.lock();
    // A text taken off the display (its top bar went with the battle) ends
    // the count quietly, changing nothing.
    if (!text || text->removed() || !text->onStage()) {
        finish(false);
        return;
    }
    ++frameCounter;
    sum += step;
    if (sum * sum > delta * delta) {
        sum = delta;
    } else {
        text->text = formatNumber(readNumber(text->text) + step);
    }
    if (frameCounter >= frames) {
        text->text = formatNumber(readNumber(text->text) + (delta - sum));
        finish(true);
    }
}

void AnimTextField::finish(bool callDone) {
    done_ = true;
    plat::cancelTimer(delayTimer_);
    const int id = frameListener_;
    frameListener_ = 0;
    auto keep = shared_from_this();  // the listener may hold the last reference
    auto fn = std::move(onDone_);
    onDone_ = nullptr;
    if (id != 0) plat::removeFrameListener(id);
    if (callDone && fn) fn();
}

void AnimTextField::stop() {
    if (!done_) finish(false);
}
