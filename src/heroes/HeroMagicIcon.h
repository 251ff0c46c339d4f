// One button of a hero's magic panel: one trained active magic. It owns the
// magic's mana cost and cooldown (a fader over the button), locks itself
// while the hero lacks the mana, arms a touch catcher for aimed magics,
// checks the tap, and starts the cast; the effect follows on the cast
// animation's hit frame through the dispatch.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "battle/PlayerActions.h"
#include "combat/GameUnit.h"
#include "heroes/MagicTables.h"
#include "platform/Display.h"
#include "widgets/Button.h"

class Hero;
class HeroMagicMenu;

class HeroMagicIcon : public std::enable_shared_from_this<HeroMagicIcon> {
public:
    using CastFn = std::function<void(int manaCost)>;
    static std::shared_ptr<HeroMagicIcon> create(double x, double y, int magicType, const plat::GroupPtr& parent,
                                                 CastFn onCast, int index, const std::shared_ptr<Hero>& hero,
                                                 const std::shared_ptr<HeroMagicMenu>& menu);

    plat::GroupPtr model;
    int type = 0;
    int manaCost = 0;
    ButtonPtr button;
    EffectSpritePtr fader;

    void lock(bool flag);
    void eventButtonClick();
    void doMagic();
    void unselectIt();
    void eventHide();
    void tryToDo(double x, double y);
    // The cast as the player's action (PlayerActions::CastMagic): what stops
    // it, first the hero and the icon (dead, frozen, mana, cooldown), then
    // the aim at (x, y), then the mine's placing; its cost is the mana.
    PlayerActions::Result castQuery(double x, double y) const;
    // Runs castQuery and, unless refused, the cast; a refused mine is said.
    PlayerActions::Result cast(double x, double y);
    void showFader(int steps);
    void doSome();
    void resetButton();
    void addHideRect();
    void removeHideRect();
    bool eventStageClick(const plat::TouchEvent& ev);
    bool isButtonActiv() const { return armed_; }
    void remove();

    static bool isOnRoad(double x, double y);
    static int getMineCount();
    static int getMagicPower(int magicType);

    MagicTables::Aim aim() const { return aim_; }
    int coolLength() const { return coolLength_; }
    int coolLeft() const { return coolLeft_; }
    bool cooling() const { return cooling_; }
    bool manaLocked() const { return manaLocked_; }

private:
    void applyLock();
    std::string readyRefusal() const;
    std::string aimRefusal(double x, double y) const;
    std::string placeRefusal() const;
    GameUnitPtr heroBody() const;
    MagicTables::Aim aim_ = MagicTables::Aim::Instant;
    int coolLength_ = 0, coolLeft_ = 0;
    bool manaLocked_ = false, cooling_ = false, armed_ = false, removed_ = false;
    std::shared_ptr<plat::Rect> catcher_;
    plat::GroupPtr listenTarget_;
    int listenId_ = 0;
    CastFn onCast_;
    std::weak_ptr<Hero> hero_;
    std::weak_ptr<HeroMagicMenu> menu_;
};
using HeroMagicIconPtr = std::shared_ptr<HeroMagicIcon>;
