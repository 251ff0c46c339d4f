// One button of the magic panel for an active shop item carried in the
// battle bag: a tap uses one at once (healing draught, machine gun, lives).
#pragma once

#include <functional>
#include <memory>

#include "platform/Display.h"
#include "widgets/Button.h"

class Hero;

class HeroMagicItem : public std::enable_shared_from_this<HeroMagicItem> {
public:
    using UseFn = std::function<void(int itemId)>;
    static std::shared_ptr<HeroMagicItem> create(double x, double y, int itemId, const plat::GroupPtr& parent,
                                                 UseFn onUse, int count, const std::shared_ptr<Hero>& hero);
    void eventButtonClick();
    void tryToDo(double x, double y);
    void eventHide();
    void remove();

    int id = 0;
    int count = 0;
    plat::GroupPtr group;
    ButtonPtr button;
    bool hasBadge() const { return static_cast<bool>(badge_); }

private:
    UseFn onUse_;
    std::weak_ptr<Hero> hero_;
    std::shared_ptr<plat::Image> badge_;
    std::shared_ptr<plat::Text> text_;
};
using HeroMagicItemPtr = std::shared_ptr<HeroMagicItem>;
