// A level device the player fires with a button on the battlefield: the
// ship cannon (101), aimed at a point of the map, or the stun machine
// (102), which cracks the ground around itself at once. Either then
// recharges for 3600 game steps behind a progress line. A touch that is
// cancelled while aiming ends the aim without firing.
#pragma once

#include <memory>

#include "battle/TrapEntry.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "widgets/Button.h"

class MagicItem : public TrapEntry, public std::enable_shared_from_this<MagicItem> {
public:
    static constexpr int TYPE_FIRE_BUTTON = 101, TYPE_STUN_ROUND_BUTTON = 102;
    static constexpr int kRecharge = 3600;

    static std::shared_ptr<MagicItem> create(double x, double y, int type, const plat::GroupPtr& layer);

    void eventButtonClick();
    void doMagic();
    void addHideRect();
    void removeHideRect();
    bool eventStageClick(const plat::TouchEvent& ev);
    void eventHide();
    void tryToDo(double x, double y);
    void eventTimeToAttack(double x, double y);
    void showFader(int steps);
    bool doSome() override;
    void resetButton();
    UnitPoint getPoint() const override { return {x_, y_}; }
    int getType() const override { return type_; }
    void clearIt() override;

    // What tests read.
    bool aiming() const { return catcher_ != nullptr; }
    bool recharging() const { return recharging_; }
    int remaining() const { return remaining_; }
    ButtonPtr button() const { return button_; }
    EffectSpritePtr progressLine() const { return progress_; }
    EffectSpritePtr machine() const { return machine_; }
    EffectSpritePtr marker() const { return marker_; }

private:
    void init();
    double x_ = 0, y_ = 0;
    int type_ = 0;
    plat::GroupPtr layer_, model_;
    ButtonPtr button_;
    EffectSpritePtr progress_, machine_, marker_;
    std::shared_ptr<plat::Rect> catcher_;
    int remaining_ = 0;
    bool recharging_ = false;
    bool cleared_ = false;
};
using MagicItemPtr = std::shared_ptr<MagicItem>;

namespace GameEngine {
std::shared_ptr<MagicItem> createMagicItem(int type, double x, double y, const plat::GroupPtr& layer);
// The casts the devices start (their own small commands).
void sheepFire(double x, double y);
void stunDemage(double x, double y, double radius, int stunSteps, double damage, int team);
}  // namespace GameEngine
