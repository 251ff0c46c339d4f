// The tombstone of level 9: it counts the deaths of the player's units down
// from 50 and, at 0, raises a hostile unit on its spot (which costs the
// level's medal). Later deaths change nothing.
#pragma once

#include <memory>

#include "platform/Display.h"

class LevelGrave {
public:
    static constexpr int kStart = 50;
    static constexpr int kRisenType = 75;
    LevelGrave(const plat::GroupPtr& layer, double x, double y);
    void manDie(int team);
    void unLoadAnimation();
    void loadAnimation();
    void remove();
    int counter() const { return counter_; }
    bool risen() const { return counter_ <= 0; }

private:
    plat::GroupPtr group_;
    std::shared_ptr<plat::Image> image_;
    std::shared_ptr<plat::Text> text_;
    double x_, y_;
    int counter_ = kStart;
};
