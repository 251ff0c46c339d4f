/*
 * Builds a simple full-screen menu from a list of exits and carries out the one chosen. showMenu()
 * clears any earlier showing, lays out the buttons, runs onShow and then fills the status line. A
 * tap goes through takeExit(), which either opens an overlay and stays, or hands the command to
 * the back callback. The object must be owned by a shared_ptr: the buttons reach it through a weak
 * pointer and module() needs a shared one.
 */
#include "menus/PlaceholderMenu.h"

#include "core/pinchlib.h"
#include "platform/Runtime.h"

PlaceholderMenu::PlaceholderMenu(std::string moduleName, std::string ownId, std::string what, std::vector<Exit> exits,
                                 std::function<void(const MenuManager::ScreenExtra&)> onShow,
                                 std::function<std::string(const MenuManager::ScreenExtra&)> info)
    : moduleName_(std::move(moduleName)),
      ownId_(std::move(ownId)),
      what_(std::move(what)),
      exits_(std::move(exits)),
      onShow_(std::move(onShow)),
      info_(std::move(info)) {}

// Two columns, filled row by row. Index 3 gives column 1, row 1, so (352 + 320, 340 + 84) = (672,
// 424). The steps leave 20 units between buttons of 300 by 64.
plat::Point PlaceholderMenu::buttonPosition(size_t index) {
    const double col = static_cast<double>(index % 2), row = static_cast<double>(index / 2);
    return {352 + 320 * col, 340 + 84 * row};
}

void PlaceholderMenu::showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back,
                               const MenuManager::ScreenExtra& extra) {
    // Showing twice replaces the first group and drops its back callback.
    remove();
    back_ = Screen::Back(back);
    // Kept because refreshInfo() needs it again each time an overlay returns.
    extra_ = extra;
    group_ = plat::newGroup(parent.get());
    group_->name = moduleName_;

    // Opaque and touch-proof, so that as an overlay it hides what lies beneath.
    auto bg = plat::newRect(group_.get(), GW() / 2, GH() / 2, GWS(), GH());
    bg->fill = {0.10, 0.12, 0.18, 1};
    bg->addTouchListener([](const plat::TouchEvent&) { return true; });

    auto title = plat::newText(group_.get(), ownId_, GW() / 2, 130, "Baldur", 72);
    title->name = "screenTitle";
    title->color = {1, 0.85, 0.3, 1};
    auto sub = plat::newText(group_.get(), "placeholder: " + what_ + " (" + moduleName_ + ")", GW() / 2, 205,
                             "Baldur", 28);
    sub->color = {0.8, 0.8, 0.85, 1};
    infoText_ = plat::newText(group_.get(), "", GW() / 2, 255, "Baldur", 24);
    infoText_->color = {0.7, 0.9, 0.7, 1};

    std::weak_ptr<PlaceholderMenu> weak = weak_from_this();
    for (size_t i = 0; i < exits_.size(); ++i) {
        const plat::Point p = buttonPosition(i);
        auto box = plat::newRect(group_.get(), p.x, p.y, kButtonW, kButtonH);
        box->name = "exit:" + exits_[i].label;
        box->fill = exits_[i].overlay ? plat::Color{0.25, 0.30, 0.45, 1} : plat::Color{0.30, 0.22, 0.14, 1};
        box->stroke = {0.9, 0.75, 0.4, 1};
        box->strokeWidth = 3;
        // Acts only when the touch ends but returns true for every phase, so nothing beneath
        // reacts.
        box->addTouchListener([weak, i](const plat::TouchEvent& e) {
            if (e.phase == plat::TouchPhase::Ended) {
                if (auto self = weak.lock()) self->takeExit(i);
            }
            return true;
        });
        auto label = plat::newText(group_.get(), exits_[i].label, p.x, p.y, "Baldur", 30);
        label->name = "label:" + exits_[i].label;
    }

    plat::log("PlaceholderMenu: " + ownId_ + " shown (" + moduleName_ + " placeholder)");
    // onShow comes before the status line, so info sees whatever onShow has changed.
    if (onShow_) onShow_(extra_);
    refreshInfo();
}

void PlaceholderMenu::refreshInfo() {
    // Does nothing without an info function, or after remove() has reset the text, so an overlay
    // may return late.
    if (infoText_ && info_) infoText_->text = info_(extra_);
}

void PlaceholderMenu::takeExit(size_t index) {
    if (!group_ || index >= exits_.size()) return;
    const Exit& exit = exits_[index];
    if (exit.overlay) {
        std::weak_ptr<PlaceholderMenu> weak = weak_from_this();
        if (exit.before) exit.before();
        MenuManager::addMenu(exit.command, [weak] {
            if (auto self = weak.lock()) self->refreshInfo();
        });
        return;
    }
    // Tested before the hook runs, so that a repeated tap on a leaving exit does not run its side
    // effects twice.
    if (!back_.pending()) return;
    if (exit.before) exit.before();
    back_(exit.command, ownId_);
}

void PlaceholderMenu::remove() {
    if (group_) group_->removeSelf();
    group_.reset();
    infoText_.reset();
    back_.drop();
}

MenuManager::ScreenModule PlaceholderMenu::module() {
    // Both callbacks hold a strong pointer, so the screen lives as long as the module table entry
    // that holds them.
    auto self = shared_from_this();
    return {[self](const plat::GroupPtr& parent, const MenuManager::BackFn& back,
                   const MenuManager::ScreenExtra& extra) { self->showMenu(parent, back, extra); },
            [self] { self->remove(); }};
}
