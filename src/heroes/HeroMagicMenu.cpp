/*
 * Builds and runs one hero's bottom bar and settles what its icons report. init lays out the
 * panel, the magic icons, the passive item buttons and the shop button, while the bag items are
 * rebuilt from the saved bag by showMenu. A cast reaches eventDoMagic, which pays the mana, and a
 * used item reaches eventDoItem, which takes it out of the saved data; both then end the hero's
 * selection. The shop path runs from eventShopClick to eventBackFromShop, with shopSnapshot_ kept
 * between them so new purchases can be told from old ones.
 */
#include "heroes/HeroMagicMenu.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/MenuManager.h"
#include "heroes/Hero.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroWorld.h"
#include "heroes/MagicTables.h"

namespace {

constexpr double S = GameData::SCALE_CONST;
constexpr int kCastMark = 223;

// A mark joins the saved list once; repeating it would only grow the save.
void addMark(int mark) {
    auto& marks = GameData::get().HelpShowerArray;
    if (std::find(marks.begin(), marks.end(), mark) == marks.end()) marks.push_back(mark);
}

void hideHelps() {
    if (HeroWorld::calls().hideSmallHelp) HeroWorld::calls().hideSmallHelp(6);
}

}  // namespace

// init runs after make_shared, not in a constructor, because shared_from_this and weak_from_this
// need an owning shared_ptr.
std::shared_ptr<HeroMagicMenu> HeroMagicMenu::create(const std::shared_ptr<Hero>& hero) {
    auto m = std::make_shared<HeroMagicMenu>();
    m->hero_ = hero;
    m->init();
    return m;
}

void HeroMagicMenu::init() {
    // Without a battle the menu stays empty: group_ is null, and showMenu and hideMenu then do
    // nothing.
    if (!GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    livesSeen_ = b.monstersLeft;
    group_ = plat::newGroup(b.mcMenuContainer.get());
    group_->name = "heroMagicMenu";
    const std::string back = "images/Hero/PanelBottom.png";
    const auto size = plat::imageSize(back);
    const double h = size ? size->y : 0;
    // With the top-left anchor set below, y = 600 * S - h puts the panel's lower edge at 600 * S
    // for an image of height h.
    auto img = plat::newImage(group_.get(), back, 0, 600 * S - h);
    img->anchorX = img->anchorY = 0;
    if (size) {
        img->w = size->x;
        img->h = size->y;
    }
    group_->toBack();
    createIcons();
    createPasivIcons();
    group_->isVisible = false;
    std::weak_ptr<HeroMagicMenu> weak = weak_from_this();
    shop_ = Button::create(
        "buttons/btnGoblinMarket",
        [weak](const ButtonPtr&) {
            if (auto self = weak.lock()) self->eventShopClick();
        },
        group_, {}, 1024.0 - 57, 768.0 - 47);
}

std::vector<int> HeroMagicMenu::getMagicArray() const {
    std::vector<int> out;
    auto hero = hero_.lock();
    if (!hero) return out;
    // Slots count from 1, and slot order becomes icon order. A magic gets an icon when it is
    // learned, not passive, and active according to MagicTables.
    for (int slot = 1; slot <= GameData::kMagicSlots; ++slot) {
        const int magic = GameData::heroTypeMagic(hero->type, slot);
        if (Hero::learnedLevel(hero->type, slot) > 0 && !GameData::isPassiveMagic(magic) &&
            MagicTables::isActive(magic))
            out.push_back(magic);
    }
    return out;
}

void HeroMagicMenu::createIcons() {
    auto hero = hero_.lock();
    int i = 0;
    std::weak_ptr<HeroMagicMenu> weak = weak_from_this();
    for (int magic : getMagicArray()) {
        // Raised before use, so the first icon has index 1 at x = 92 * S and the second has index
        // 2 at 144 * S.
        ++i;
        icons_.push_back(HeroMagicIcon::create(
            (40 + 52 * i) * S, 570 * S, magic, group_,
            [weak](int cost) {
                if (auto self = weak.lock()) self->eventDoMagic(cost);
            },
            i, hero, shared_from_this()));
    }
}

void HeroMagicMenu::createPasivIcons() {
    const auto& shop = GameData::get().shopArray;
    // The counter moves on for passive items alone, so they sit without gaps: the first gets
    // number 4 at x = (210 + 52 * 2) * S = 314 * S, the next number 5 at 366 * S. The number also
    // picks the button's sheet, so the order of shopArray matters here.
    int counter = 3;
    for (size_t i = 1; i <= shop.size(); ++i) {
        if (std::find(GameConstants::activItems.begin(), GameConstants::activItems.end(), static_cast<int>(i)) !=
            GameConstants::activItems.end())
            continue;
        ++counter;
        auto b = Button::create("buttons/magicItems/btnHeroItem" + std::to_string(counter), [](const ButtonPtr&) {},
                                group_, counter, (210 + 52 * (counter - 2)) * S, 570 * S);
        // Passive items that are not owned still show, but locked.
        if (shop[i - 1] == 0) b->lock();
        pasiv_.push_back(b);
    }
}

void HeroMagicMenu::removePasivItems() {
    for (auto it = pasiv_.rbegin(); it != pasiv_.rend(); ++it) (*it)->removeSelf();
    pasiv_.clear();
}

// Starts from an empty list, so repeated calls do not stack buttons. The first bag entry lands at
// x = 580 * S, the second at 634 * S.
void HeroMagicMenu::createItems() {
    removeItems();
    auto hero = hero_.lock();
    std::weak_ptr<HeroMagicMenu> weak = weak_from_this();
    const auto bag = GameData::get().bagArray;
    for (size_t i = 0; i < bag.size(); ++i)
        items_.push_back(HeroMagicItem::create(
            (526 + 54 * static_cast<double>(i + 1)) * S, 570 * S, bag[i].id, group_,
            [weak](int id) {
                if (auto self = weak.lock()) self->eventDoItem(id);
            },
            bag[i].count, hero));
}

void HeroMagicMenu::removeItems() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) (*it)->remove();
    items_.clear();
}

void HeroMagicMenu::showMenu() {
    if (removed_ || !group_) return;
    // Rebuilt at each showing because the bag may have changed while the bar was hidden.
    createItems();
    group_->isVisible = true;
    showHelps();
}

void HeroMagicMenu::hideMenu() {
    if (!group_) return;
    group_->isVisible = false;
    // The magic icons outlive hiding and are only told of it; the bag items are dropped and made
    // anew by showMenu.
    for (const auto& i : icons_) i->eventHide();
    removeItems();
    hideHelps();
}

void HeroMagicMenu::showHelps() {
    const HeroWorld::Calls& w = HeroWorld::calls();
    if (!w.showSmallHelp || !GameEngine::active()) return;
    // Leaving here also skips the livesSeen_ update, so lives lost meanwhile still count at a
    // later showing.
    if (w.isSmallHelpShowed && w.isSmallHelpShowed(6)) return;
    GameData& g = GameData::get();
    if (!icons_.empty() && !g.hasHelpMark(kCastMark))
        w.showSmallHelp(6, icons_.front()->model, "smallHelps/UseMagic", "up");
    if (!g.hasHelpMark(GameConstants::BUY_ITEMS_LEVEL) && g.goldPoints > 300 && shop_)
        w.showSmallHelp(6, shop_->model, "smallHelps/GetItemsHere", "up");
    const int lives = GameEngine::current().monstersLeft;
    // Lives fell since the last look: with livesSeen_ at 20, 18 left and 301 gold the shop is
    // pointed out; with 300 gold it is not.
    if (livesSeen_ > lives && g.goldPoints > 300 && shop_)
        w.showSmallHelp(6, shop_->model, "smallHelps/GetItemsHere", "up");
    livesSeen_ = lives;
}

void HeroMagicMenu::doSome() {
    for (size_t i = 0; i < icons_.size(); ++i) icons_[i]->doSome();
}

void HeroMagicMenu::eventManaChanged(double mana) {
    // The comparison is strict, so a hero with exactly the cost, say 40 mana for a cost of 40,
    // keeps the icon unlocked.
    for (const auto& i : icons_) i->lock(mana < i->manaCost);
}

void HeroMagicMenu::eventDoMagic(int manaCost) {
    auto self = shared_from_this();
    if (auto hero = hero_.lock()) hero->addMana(-manaCost);
    HeroManager::unselect();
    addMark(kCastMark);
}

void HeroMagicMenu::eventDoItem(int itemId) {
    auto self = shared_from_this();
    GameData& g = GameData::get();
    auto& bag = g.bagArray;
    for (size_t i = 0; i < bag.size(); ++i) {
        if (bag[i].id != itemId) continue;
        // The saved stock is indexed by id minus 1 and does not go below 0 here. Using item 1 with
        // 3 in the bag lowers shopArray[0] by one and leaves 2 in the bag; using the last one
        // erases the bag entry.
        if (itemId >= 1 && static_cast<size_t>(itemId) <= g.shopArray.size())
            g.shopArray[static_cast<size_t>(itemId - 1)] = std::max(0, g.shopArray[static_cast<size_t>(itemId - 1)] - 1);
        if (bag[i].count > 1) --bag[i].count;
        else bag.erase(bag.begin() + static_cast<long>(i));
        // One tap uses one item, and after an erase the indexes have shifted, so the walk stops
        // here.
        break;
    }
    // The icon that was tapped is among those rebuilt: let the tap finish first.
    auto old = std::move(items_);
    // Emptied before the removals, so a removeItems reached from here finds nothing to remove a
    // second time.
    items_.clear();
    for (auto it = old.rbegin(); it != old.rend(); ++it) (*it)->remove();
    HeroManager::unselect();
}

void HeroMagicMenu::unselectIcons() {
    for (const auto& i : icons_) i->unselectIt();
}

void HeroMagicMenu::eventShopClick() {
    if (!GameEngine::active()) return;
    auto self = shared_from_this();
    hideHelps();
    // Lives lost up to now count as seen, so they do not bring up the shop hint again after the
    // visit.
    livesSeen_ = GameEngine::current().monstersLeft;
    std::weak_ptr<HeroMagicMenu> weak = weak_from_this();
    // The menu may be gone by the time the shop closes, hence the weak pointer.
    auto back = [weak] {
        if (auto s = weak.lock()) s->eventBackFromShop();
    };
    if (HeroWorld::calls().openShop) HeroWorld::calls().openShop(back);
    else MenuManager::addMenu("ShopMenu", back);
    GameEngine::pauseGame(true);
    // Copied in the same tap that opens the shop, as the baseline that addFriends compares with
    // the stock after the visit.
    shopSnapshot_ = GameData::get().shopArray;
    addMark(GameConstants::BUY_ITEMS_LEVEL);
}

void HeroMagicMenu::eventBackFromShop() {
    if (removed_ || !GameEngine::active()) return;
    auto self = shared_from_this();
    GameEngine::pauseGame(false);
    HeroManager::selectHero(HeroManager::getFirstHero());
    // The stock may have changed in the shop, so the passive buttons are rebuilt to get their
    // locks right.
    removePasivItems();
    createPasivIcons();
    addFriends();
}

void HeroMagicMenu::addFriends() { HeroManager::addShopCompanions(shopSnapshot_); }

// Does its work once; removed_ then also keeps showMenu and a late return from the shop away from
// the dismantled bar. The group goes last, after the children it holds.
void HeroMagicMenu::remove() {
    if (removed_) return;
    removed_ = true;
    if (shop_) shop_->removeSelf();
    shop_.reset();
    for (auto it = icons_.rbegin(); it != icons_.rend(); ++it) (*it)->remove();
    icons_.clear();
    removeItems();
    removePasivItems();
    if (group_) group_->removeSelf();
    group_.reset();
}
