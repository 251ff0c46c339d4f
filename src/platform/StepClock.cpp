// Step clocks: sprites and transitions ticked by their owner, not the display.
#include "StepClock.h"

#include <algorithm>

#include "Internal.h"
#include "Runtime.h"

namespace plat {

StepClock::~StepClock() {
    // Moved out first: callbacks let go here may hold things whose
    // destructors reach back into the runtime.
    auto trs = std::move(transitions_);
    transitions_.clear();
    for (auto& t : trs) {
        t->done = true;
        t->tw.onComplete = nullptr;
    }
}

void StepClock::joinInternal(const std::shared_ptr<Sprite>& sprite, unsigned long ticket) {
    if (!sprite) return;
    const SpriteEntry e{sprite, sprite.get(), ticket};
    members_.push_back(e);
    if (members_.size() >= sweepAt_) {
        std::erase_if(members_, [](const SpriteEntry& m) {
            return m.sprite.expired() || m.raw->removed() || m.raw->clockTicketInternal() != m.ticket;
        });
        sweepAt_ = std::max<size_t>(64, 2 * members_.size());
    }
    lastJoined_ = ticket;
    sprite->clockAwake_ = true;
    // Joined during a tick: its ticket is past every one the tick visits.
    if (stepping_) woken_.push_back({e, false});
    else awake_.push_back(e);
}

void StepClock::wakeInternal(const std::shared_ptr<Sprite>& sprite, unsigned long ticket) {
    sprite->clockAwake_ = true;
    const SpriteEntry e{sprite, sprite.get(), ticket};
    // Between ticks the order matters only from the next one, which merges
    // them in all at once.
    if (stepping_) woken_.push_back({e, false});
    else pending_.push_back(e);
}

void StepClock::joinInternal(const std::shared_ptr<detail::TransitionState>& transition) {
    if (transition) transitions_.push_back(transition);
}

size_t StepClock::spriteCount() const {
    return static_cast<size_t>(std::count_if(members_.begin(), members_.end(), [](const SpriteEntry& m) {
        return !m.sprite.expired() && !m.raw->removed() && m.raw->clockTicketInternal() == m.ticket;
    }));
}

// Merges sprites (in any order) into the awake ones, by ticket.
void StepClock::mergeIn(std::vector<SpriteEntry>& more) {
    auto byTicket = [](const SpriteEntry& a, const SpriteEntry& b) { return a.ticket < b.ticket; };
    std::sort(more.begin(), more.end(), byTicket);
    const auto mid = static_cast<std::ptrdiff_t>(awake_.size());
    awake_.insert(awake_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    more.clear();
    std::inplace_merge(awake_.begin(), awake_.begin() + mid, awake_.end(), byTicket);
}

double StepClock::nowMsInternal() const { return static_cast<double>(steps_) * kFrameMs; }

// One sprite at its turn in the tick: false when the clock can let it go
// (gone, moved to another clock, or standing still until played again).
bool StepClock::visit(SpriteEntry& e) {
    if (e.sprite.expired()) return false;
    Sprite* sp = e.raw;
    if (sp->clockTicketInternal() != e.ticket || sp->removed()) return false;
    if (!sp->isPlaying()) {
        sp->clockAwake_ = false;
        return false;
    }
    if (!sp->onStage()) {
        nextAwake_.push_back(std::move(e));
        return true;
    }
    // Held across its events, which may drop every other reference (and
    // add or wake sprites, which wait in woken_ until the tick ends).
    const SpritePtr held = e.sprite.lock();
    nextAwake_.push_back(std::move(e));
    sp->stepFrameInternal();
    return true;
}

void StepClock::step() {
    if (stepping_) {
        detail::logMissingOnce("step clock: a tick asked for inside a tick was refused");
        return;
    }
    // A callback may drop the owner's last reference to the clock.
    auto keep = shared_from_this();
    stepping_ = true;
    ++steps_;
    const double now = nowMsInternal();
    const size_t nTransitions = transitions_.size();
    // In joining order, as if every sprite that joined before the tick were
    // walked: one played during the tick by an event is visited if its turn
    // has not passed yet. Those woken meanwhile are few, so the next one due
    // is looked up by a walk over them.
    const unsigned long limit = lastJoined_;
    if (!pending_.empty()) mergeIn(pending_);
    nextAwake_.clear();
    auto nextWoken = [&](unsigned long below) -> Woken* {
        Woken* best = nullptr;
        for (auto& w : woken_)
            if (!w.visited && w.entry.ticket > cursor_ && w.entry.ticket <= limit && w.entry.ticket < below &&
                (!best || w.entry.ticket < best->entry.ticket))
                best = &w;
        return best;
    };
    cursor_ = 0;
    const size_t nAwake = awake_.size();
    for (size_t i = 0; i <= nAwake; ++i) {
        const unsigned long t = i < nAwake ? awake_[i].ticket : limit + 1;
        while (!woken_.empty()) {
            Woken* w = nextWoken(t);
            if (!w) break;
            w->visited = true;
            cursor_ = w->entry.ticket;
            SpriteEntry e = w->entry;  // woken_ may grow while it steps
            visit(e);
        }
        if (i == nAwake) break;
        cursor_ = t;
        visit(awake_[i]);
    }
    cursor_ = 0;
    for (size_t i = 0; i < nTransitions; ++i) {
        auto tr = transitions_[i];
        if (!tr->done) detail::advanceTransition(*tr, now);
    }
    // The visited ones still awake are in order; those woken and not yet
    // visited join them in ticket order.
    awake_.swap(nextAwake_);
    nextAwake_.clear();
    if (!woken_.empty()) {
        for (auto& w : woken_)
            if (!w.visited) pending_.push_back(std::move(w.entry));
        woken_.clear();
        mergeIn(pending_);
    }
    transitions_.erase(std::remove_if(transitions_.begin(), transitions_.end(),
                                      [](const std::shared_ptr<detail::TransitionState>& t) { return t->done; }),
                       transitions_.end());
    stepping_ = false;
}

StepClockPtr makeStepClock() { return std::make_shared<StepClock>(); }

}  // namespace plat
