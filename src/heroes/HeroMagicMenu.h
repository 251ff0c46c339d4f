// The bar at the bottom of the battle screen that belongs to one hero: its
// magic icons, the bag item icons, the passive shop items owned, the shop
// button and the first-use hints. Shown only while its hero is selected.
#pragma once

#include <memory>
#include <vector>

#include "heroes/HeroMagicIcon.h"
#include "heroes/HeroMagicItem.h"
#include "platform/Display.h"
#include "widgets/Button.h"

class Hero;

class HeroMagicMenu : public std::enable_shared_from_this<HeroMagicMenu> {
public:
    static std::shared_ptr<HeroMagicMenu> create(const std::shared_ptr<Hero>& hero);

    void showMenu();
    void hideMenu();
    void showHelps();
    void doSome();
    void eventManaChanged(double mana);
    void eventDoMagic(int manaCost);
    void eventDoItem(int itemId);
    void unselectIcons();
    void eventShopClick();
    void eventBackFromShop();
    void addFriends();
    void remove();

    std::vector<int> getMagicArray() const;
    int getIconsCount() const { return static_cast<int>(icons_.size()); }
    const std::vector<HeroMagicIconPtr>& icons() const { return icons_; }
    const std::vector<HeroMagicItemPtr>& items() const { return items_; }
    const std::vector<ButtonPtr>& pasivItems() const { return pasiv_; }
    const ButtonPtr& shopButton() const { return shop_; }
    const plat::GroupPtr& group() const { return group_; }
    bool shown() const { return group_ && group_->isVisible; }

private:
    void init();
    void createIcons();
    void createPasivIcons();
    void removePasivItems();
    void createItems();
    void removeItems();
    std::weak_ptr<Hero> hero_;
    plat::GroupPtr group_;
    std::vector<HeroMagicIconPtr> icons_;
    std::vector<HeroMagicItemPtr> items_;
    std::vector<ButtonPtr> pasiv_;
    ButtonPtr shop_;
    int livesSeen_ = 0;
    std::vector<int> shopSnapshot_;
    bool removed_ = false;
};
using HeroMagicMenuPtr = std::shared_ptr<HeroMagicMenu>;
