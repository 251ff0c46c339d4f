// A machine gun that swings onto the field from beyond its lower-right
// corner, fires bursts at the last battlefield touch for a number of display
// frames of the unpaused battle, runs dry and swings out again. Each shot is a
// small blast that hurts every unit near the impact, the player's included.
#pragma once

#include <memory>
#include <vector>

#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

class Gutling : public std::enable_shared_from_this<Gutling> {
public:
    static constexpr double DEMAGE = 70, SPLASH_RANGE = 40;

    static std::shared_ptr<Gutling> create(const plat::GroupPtr& parent, int frames);
    // Every live gun, with all its listeners (the battle's end).
    static void removeAll();
    static const std::vector<std::shared_ptr<Gutling>>& guns();

    // The gun's place and turn for an aim.
    static plat::Point placeFor(double ax, double ay);
    static double rotationFor(double ax, double ay);

    void remove();
    void startFiring();  // the end of the spin-up
    void eventFrame();
    void setAim(double x, double y) { aimX_ = x, aimY_ = y; }
    int frameCount() const { return count_; }
    int shots() const { return shots_; }
    int clicks() const { return clicks_; }
    bool firing() const { return frameListener_ != 0; }
    const plat::GroupPtr& group() const { return group_; }

private:
    void shot();
    void spinDown();
    int duration_ = 0, count_ = 0, shots_ = 0, clicks_ = 0;
    double aimX_ = 512, aimY_ = 384;
    bool loopStopped_ = false, removed_ = false;
    plat::GroupPtr group_;
    EffectSpritePtr body_, fire_;
    std::shared_ptr<plat::Image> wood_;
    int frameListener_ = 0, touchId_ = 0, spriteListener_ = 0;
    plat::GroupPtr touchTarget_;
    plat::TransitionHandle move_;
};
using GutlingPtr = std::shared_ptr<Gutling>;
