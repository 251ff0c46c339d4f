// One way to write a screen or a panel.
//
// A screen is a class whose object exists only while it is shown: the
// module made by Screen::module<T>() builds a fresh T on showMenu (dropping
// any earlier one first) and drops it on remove, so no state survives from
// one showing to the next. T offers
//     void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra& extra);
//     void remove();
// and is reached while shown through Screen::Slot<T>::current().
//
// Callbacks that must run at most once (a screen's back, a panel's answer,
// a card's result) are held in a Once: the first call forgets the target,
// so a second tap, or a tap after the screen has left, does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/MenuManager.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

namespace Screen {

template <class... A>
class Once {
public:
    Once() = default;
    Once(std::function<void(A...)> fn) : fn_(std::move(fn)) {}  // NOLINT: converts on purpose
    // Runs the callback if it is still pending; true when it ran.
    bool operator()(A... args) {
        auto fn = std::move(fn_);
        fn_ = nullptr;
        if (!fn) return false;
        fn(args...);
        return true;
    }
    bool pending() const { return static_cast<bool>(fn_); }
    void drop() { fn_ = nullptr; }

private:
    std::function<void(A...)> fn_;
};

// back(command, ownId), as the menu manager hands it to a screen.
using Back = Once<const std::string&, const std::string&>;
// A result panel's answer word.
using Answer = Once<const std::string&>;

// The one object of T that is shown now.
template <class T>
class Slot {
public:
    static std::shared_ptr<T> current() { return holder(); }
    // A fresh object in the slot; the earlier one is removed first.
    static std::shared_ptr<T> make() {
        drop();
        holder() = std::make_shared<T>();
        return holder();
    }
    // Takes the shown object down and forgets it; safe when none is shown.
    static void drop() {
        std::shared_ptr<T> t = std::move(holder());
        holder().reset();
        if (t) t->remove();
    }
    // Takes the once-only callback out of the shown object, drops the object,
    // then runs the callback, so whatever it shows next is not taken down with
    // this one. False, and nothing run, when none is shown.
    template <class... A>
    static bool dropThenCall(Once<A...> T::*callback, std::type_identity_t<A>... args) {
        std::shared_ptr<T> t = current();
        if (!t) return false;
        Once<A...> fn = std::move((*t).*callback);
        ((*t).*callback).drop();
        drop();
        fn(args...);
        return true;
    }

private:
    static std::shared_ptr<T>& holder() {
        static std::shared_ptr<T> p;
        return p;
    }
};

template <class T>
MenuManager::ScreenModule module() {
    return {[](const plat::GroupPtr& parent, const MenuManager::BackFn& back, const MenuManager::ScreenExtra& extra) {
                Slot<T>::make()->show(parent, Back(back), extra);
            },
            [] { Slot<T>::drop(); }};
}

// The transitions and timers a screen has started, all cancelled in its
// remove so nothing of it runs after it has gone.
class Pending {
public:
    plat::TransitionHandle add(plat::TransitionHandle h) {
        transitions_.push_back(h);
        return h;
    }
    plat::TimerHandle add(plat::TimerHandle h) {
        timers_.push_back(h);
        return h;
    }
    // A transition of obj with these fields, kept.
    plat::TransitionHandle tween(const plat::ObjectPtr& obj, plat::Tween t) { return add(plat::transitionTo(obj, std::move(t))); }
    // fn after ms on the platform clock, kept.
    plat::TimerHandle after(double ms, std::function<void()> fn) {
        return add(plat::performWithDelay(ms, [fn = std::move(fn)](int) { fn(); }));
    }
    void cancelAll() {
        for (auto& h : transitions_) plat::cancelTransition(h);
        for (auto& h : timers_) plat::cancelTimer(h);
        transitions_.clear();
        timers_.clear();
    }

private:
    std::vector<plat::TransitionHandle> transitions_;
    std::vector<plat::TimerHandle> timers_;
};

// The modal dimmer of a card or panel: w by h centred on the screen, dark
// grey at the given alpha, taking every touch that reaches it.
std::shared_ptr<plat::Rect> dimmer(const plat::GroupPtr& parent, double w, double h, double alpha = 0.549,
                                   plat::Color colour = {0.2, 0.2, 0.2, 1});

// The usual opening of a modal: the dimmer fades in from 0.1 of its alpha
// over 300 ms, then the panel from 0 to 1 over 300 ms (exponential ease-in);
// then runs after it, when given.
void fadeInModal(Pending& pending, const std::shared_ptr<plat::Rect>& dim, const plat::GroupPtr& panel,
                 std::function<void()> then = {});

inline constexpr double kFadeMs = 300;

}  // namespace Screen
