// Pieces the progression screens share: the full-screen background, the
// first-visit help layer, texts placed in one call, the grey look of what
// cannot be had, and the buttons' scaled placing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "widgets/Button.h"

namespace ProgressKit {

inline constexpr double S = 1.28;  // design grid to screen

// The picture stretched over the whole visible screen, swallowing touches.
std::shared_ptr<plat::Image> fullBack(const plat::GroupPtr& parent, const std::string& path);

// A text in the parent, aligned and coloured in one call.
std::shared_ptr<plat::Text> text(const plat::GroupPtr& parent, const std::string& s, double x, double y,
                                 const std::string& font, double size, plat::Color colour = {1, 1, 1, 1},
                                 plat::TextAlign align = plat::TextAlign::Center, double wrap = 0);

// A button at (x, y) drawn at the given scale.
ButtonPtr button(const std::string& skin, Button::ClickFn onClick, const plat::GroupPtr& parent, ButtonId id,
                 double x, double y, double scale);

// The first-visit help: black at half opacity over the whole visible screen
// with the pictures given (centred, the last one near the bottom); it takes
// every touch and the end of a touch on it removes it (then gone runs).
plat::GroupPtr firstVisitHelp(const plat::GroupPtr& parent, const std::vector<std::string>& pictures,
                              std::function<void()> gone = {});

// The grey look of what cannot be had now: the picture multiplied by 0.39
// in every colour channel, its opacity left as it is.
inline constexpr double kGrey = 0.39;
plat::Color greyTint(bool on);
void grey(const plat::SpritePtr& sprite, bool on);
void grey(const std::shared_ptr<plat::Image>& image, bool on);

// Four digits with leading zeros, as the art's file names count.
std::string fourDigits(int n);

// Removes a sprite made by the effects service, when there is one.
void drop(EffectSpritePtr& sprite);
void drop(ButtonPtr& button);

}  // namespace ProgressKit
