// A floating label over the battlefield (a number or a short text, with an
// optional small looping icon beside it) that fades in, rises one unit a
// game step, fades out and goes after 61 steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/EffectsEngine.h"
#include "platform/Display.h"

class HpOut;
using HpOutPtr = std::shared_ptr<HpOut>;

class HpOut {
public:
    static constexpr int kLifetime = 60;

    // rgb: three values 0..255 (white when empty); iconSheet may be empty.
    // A null parent means the effects service's default parent.
    static HpOutPtr create(double x, double y, const std::string& text, const plat::GroupPtr& parent,
                           const std::string& iconSheet = "", const std::vector<double>& rgb = {});

    // One game step; true on the step at which the label has removed itself
    // (and on every call after its removal).
    bool doSome();
    // Takes the label down (icon, text, group). Safe to repeat.
    void remove();

    plat::GroupPtr group;
    std::shared_ptr<plat::Text> text;
    EffectSpritePtr icon;
    int counter = 0;
    bool removed = false;
};
