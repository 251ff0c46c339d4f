// One shown hint bubble: a corner bubble that opens from an anchor point
// towards the middle of the screen (the defender stat card is one), or a
// static animation at an edge of its target. It grows in and shrinks back
// into its anchor on the display clock, so it animates over a paused battle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

class SmallHelp : public std::enable_shared_from_this<SmallHelp> {
public:
    static constexpr int TOP_LEFT = 1, TOP_RIGHT = 2, DOWN_RIGHT = 3, DOWN_LEFT = 4;
    static constexpr double stepUp = 0;
    static bool isMelleDefender(int unitType);

    void showHelp(const plat::GroupPtr& parent, int id, plat::Point anchor, int corner, const std::string& sheet);
    void showStaticHelp(const plat::GroupPtr& parent, int id, plat::Point anchor, const std::string& sheet);
    void hide();
    void remove();
    static plat::Color getColor(int) { return {0, 1, 1, 1}; }

    int type = 0;
    int corner = 0;
    int signX = 0, signY = 0;
    double scale = 1;
    std::string sheet;
    plat::GroupPtr group;
    EffectSpritePtr sprite;
    std::vector<std::shared_ptr<plat::Text>> texts;
    // Where the bubble rests once grown.
    plat::Point resting;

private:
    void addTextFields(int unitType, const plat::GroupPtr& into);
    plat::Point anchorPoint() const;
    plat::TransitionHandle tween_;
};
using SmallHelpPtr = std::shared_ptr<SmallHelp>;
