// A hero's portrait on the battle screen: its face with health and mana bars,
// and a fader that covers the face while the hero is dead or hidden and
// uncovers it as the respawn countdown runs. A tap on an unlocked portrait
// calls back with the portrait's index.
#pragma once

#include <functional>
#include <memory>

#include "core/EffectsEngine.h"
#include "platform/Display.h"

class HeroIcon {
public:
    using TapFn = std::function<void(int index)>;
    static std::shared_ptr<HeroIcon> create(double x, double y, const plat::GroupPtr& parent, int index,
                                            TapFn onTap, int face);
    plat::Point getPosition() const;
    void setHpMana(double hp, double maxHp, double mana, double maxMana);
    void lockIcon(bool locked);
    void setRestoreProgress(double left, double total);
    void remove();

    bool locked() const { return locked_; }
    // Frames shown (tests and screenshots).
    int hpFrame() const;
    int manaFrame() const;
    int faderFrame() const;
    const plat::GroupPtr& group() const { return group_; }
    // What a touch on the face does (the listener calls it).
    bool eventTouch(const plat::TouchEvent& ev);

private:
    static int frameOf(const EffectSpritePtr& s);
    static int framesOf(const EffectSpritePtr& s);
    plat::GroupPtr group_;
    EffectSpritePtr back_, face_, hp_, mana_, fader_;
    TapFn onTap_;
    int index_ = 1;
    bool locked_ = true;
    int touchId_ = 0;
};
using HeroIconPtr = std::shared_ptr<HeroIcon>;
