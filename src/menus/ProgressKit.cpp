/*
 * Supplies small building blocks for screens: a touch-blocking background, placed texts and
 * buttons, a dismissable help layer, grey tints and removal helpers. The functions keep no state
 * between calls; what they create hangs under the parent passed in and is handed back to the
 * caller. The drop() overloads also clear the caller's pointer, so dropping twice does nothing.
 */
#include "menus/ProgressKit.h"

#include <cstdio>

#include "core/pinchlib.h"

namespace ProgressKit {

std::shared_ptr<plat::Image> fullBack(const plat::GroupPtr& parent, const std::string& path) {
    auto back = plat::newImage(parent.get(), path, GW() / 2, GH() / 2, GW() * defaultScale(), GH() * defaultScaleY());
    back->isHitTestable = true;
    back->addTouchListener([](const plat::TouchEvent&) { return true; });
    return back;
}

std::shared_ptr<plat::Text> text(const plat::GroupPtr& parent, const std::string& s, double x, double y,
                                 const std::string& font, double size, plat::Color colour, plat::TextAlign align,
                                 double wrap) {
    auto t = plat::newText(parent.get(), s, x, y, font, size);
    t->color = colour;
    t->align = align;
    t->wrapWidth = wrap;
    // Moves the anchor to the aligned side, so x marks the left or right edge of the text instead
    // of its middle.
    if (align == plat::TextAlign::Left) t->anchorX = 0;
    if (align == plat::TextAlign::Right) t->anchorX = 1;
    return t;
}

ButtonPtr button(const std::string& skin, Button::ClickFn onClick, const plat::GroupPtr& parent, ButtonId id,
                 double x, double y, double scale) {
    auto b = Button::create(skin, std::move(onClick), parent, std::move(id), x, y);
    b->model->xScale = b->model->yScale = scale;
    return b;
}

plat::GroupPtr firstVisitHelp(const plat::GroupPtr& parent, const std::vector<std::string>& pictures,
                              std::function<void()> gone) {
    auto g = plat::newGroup(parent.get());
    g->name = "firstVisitHelp";
    auto dim = plat::newRect(g.get(), GW() / 2, GH() / 2, GWS(), GH());
    dim->fill = {0, 0, 0, 0.5};
    dim->isHitTestable = true;
    // The listener belongs to a child of this group, so a strong pointer here would form a cycle
    // and keep the layer alive.
    std::weak_ptr<plat::Group> weak = g;
    dim->addTouchListener([weak, gone = std::move(gone)](const plat::TouchEvent& e) {
        if (e.phase == plat::TouchPhase::Ended) {
            // The removed() test makes a second touch end harmless, so gone runs at most once. It
            // runs after the removal and may put up something new.
            if (auto layer = weak.lock(); layer && !layer->removed()) {
                layer->removeSelf();
                if (gone) gone();
            }
        }
        return true;
    });
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A single picture counts as centred, not last. With three, the first sits at GH() / 2,
        // the second 40 higher and the third at GH() - 80.
        const bool last = i + 1 == pictures.size() && pictures.size() > 1;
        plat::newImage(g.get(), pictures[i], GW() / 2, last ? GH() - 80 : GH() / 2 - 40.0 * static_cast<double>(i));
    }
    return g;
}

plat::Color greyTint(bool on) { return on ? plat::Color{kGrey, kGrey, kGrey, 1} : plat::Color{1, 1, 1, 1}; }

void grey(const plat::SpritePtr& sprite, bool on) {
    if (sprite) sprite->tint = greyTint(on);
}

void grey(const std::shared_ptr<plat::Image>& image, bool on) {
    if (image) image->tint = greyTint(on);
}

std::string fourDigits(int n) {
    char buf[16];
    // The width is a minimum: 7 becomes "0007" and 12345 stays "12345". The buffer holds any
    // 32-bit int with its sign.
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

void drop(EffectSpritePtr& sprite) {
    if (sprite) EffectsEngine::removeAnimation(sprite);
    sprite.reset();
}

void drop(ButtonPtr& button) {
    if (button) button->removeSelf();
    button.reset();
}

}  // namespace ProgressKit
