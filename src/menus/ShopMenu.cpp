/*
 * Runs the item shop: it lays out the offers and the owned items, and exchanges gold for items or
 * a crystal in GameData. One Shop sits in the screen slot while shown, and the button callbacks
 * reach it through the free functions, which do nothing once it has gone. A purchase applies to
 * the offer last selected, then buildOwned and tintOffers bring the display back in line with the
 * changed counts. Both ways out share the once-only back callback, but only done rebuilds the
 * battle bag.
 */
#include "menus/ShopMenu.h"

#include <algorithm>

#include "core/Config.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"

namespace ShopMenu {

namespace GC = GameConstants;
using namespace ProgressKit;

namespace {

// Indexed by offer number minus 1, so offer 8 costs 1500 and offer 9, the crystal, 200.
constexpr int kPrices[kOffers] = {200, 1000, 500, 400, 300, 500, 400, 1500, 200};
const plat::Color kBlack{0, 0, 0, 1}, kDarkRed{0.55, 0, 0, 1}, kGold{1, 0.85, 0.3, 1};

struct Offer {
    int number = 0;
    ButtonPtr button;
    EffectSpritePtr priceBack;
    std::shared_ptr<plat::Text> priceText;
};

// One cell of the owned grid. The count is a copy taken by buildOwned, so it goes stale until the
// next rebuild.
struct Owned {
    int id = 0, count = 0;
    plat::GroupPtr group;
    EffectSpritePtr icon, countBack;
};

class Shop {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void select(int offer);
    void buy();
    void done();
    void moreCoins();

    Screen::Back back;
    plat::GroupPtr group, ownedGroup, help;
    std::vector<Offer> offersShown;
    std::vector<Owned> ownedShown;
    // 0 matches no offer, so buy does nothing until something is selected.
    int selectedOffer = 0;
    std::shared_ptr<plat::Text> gold, crystals, name, description;
    ButtonPtr buyButton, doneButton, coinsButton;
    EffectSpritePtr goblinHand, needMoreGold;
    // True from a refused purchase until the need-more-gold animation reaches its last frame.
    bool needPlaying = false;

private:
    void buildOwned();
    void tintOffers();
    // Null for a number not on show, such as the gun offer before it opens. The pointer leads into
    // offersShown and holds only while that vector is unchanged.
    Offer* offer(int number) {
        for (auto& o : offersShown)
            if (o.number == number) return &o;
        return nullptr;
    }
};

using Slot = Screen::Slot<Shop>;

void Shop::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    GameData& gd = GameData::get();
    const bool gun = gd.getLevelsComplette() >= kGunLevels;
    // The check keeps later visits from adding the mark again.
    if (gun && !gd.hasHelpMark(GC::HELP_SHOP_GUN)) gd.HelpShowerArray.push_back(GC::HELP_SHOP_GUN);

    group = plat::newGroup(parent.get());
    group->name = "ShopMenu";
    fullBack(group, "images/menu/shopMenu/ShopBack.jpg");
    // The gold ends left of the crystal, however many digits it grows to.
    plat::newImage(group.get(), "images/menu/shopMenu/Crystal.png", 790, 60, 40, 40);
    crystals = text(group, "", 820, 60, "Baldur", 30, kGold, plat::TextAlign::Left);
    gold = text(group, "", 750, 60, "Baldur", 30, kGold, plat::TextAlign::Right);
    name = text(group, "", 560, 612, "DigitalStrip", 24, kGold);
    description = text(group, "", 560, 640, "DigitalStrip", 16, {1, 0.95, 0.8, 1}, plat::TextAlign::Center, 540);
    description->anchorY = 0;
    ownedGroup = plat::newGroup(group.get());

    // Offers in a grid of three by three; a hidden offer leaves its place empty.
    for (int n = 1; n <= kOffers; ++n) {
        if (n == kGunOffer && !gun) continue;
        const int k = n - 1;
        // Integer division gives the row: offer 6 has k = 5, so column 2 and row 1, at x 720, y
        // 315.
        const double x = 420 + 150.0 * (k % 3), y = 175 + 140.0 * (k / 3);
        Offer o;
        o.number = n;
        // The offer number is the button's id, so one callback without captures serves the whole
        // grid.
        o.button = button("buttons/shopMenu/btnItemMarket" + std::to_string(n),
                          [](const ButtonPtr& btn) { ShopMenu::selectOffer(btn->idInt()); }, group, n, x, y,
                          n == kCrystalOffer ? 0.5 : 0.3);
        o.priceBack = EffectsEngine::createSprite(x, y + 60, "shopMenu/ShopPriceBack", group, 1, {}, 0.8, 0.8);
        o.priceText = text(group, std::to_string(price(n)), x, y + 60, "Baldur", 22, kBlack);
        offersShown.push_back(std::move(o));
    }
    buyButton = button("buttons/shopMenu/btnShopBuy", [](const ButtonPtr&) { ShopMenu::buy(); }, group,
                       std::string("buy"), 900, 520, 0.6);
    needMoreGold = EffectsEngine::createSprite(900, 420, "shopMenu/NeedMoreGoldAnimation", group, 1, {}, 0.6, 0.6);
    doneButton = button("buttons/btnDoneRound", [](const ButtonPtr&) { ShopMenu::done(); }, group, std::string("done"),
                        736 * S, 544 * S, 0.6);
    plat::newImage(group.get(), "images/menu/shopMenu/GoblinImage.png", 170, 250, 260, 250);
    goblinHand = EffectsEngine::createAnimation(250, 300, "shopMenu/mcGoblinHand", group, {}, 0.5, 0.5);
    coinsButton = button("buttons/shopMenu/btnGetMoreCoins", [](const ButtonPtr&) { ShopMenu::moreCoins(); }, group,
                         std::string("coins"), 170, 420, 0.5);
    // Hidden rather than left out, so the button still exists for moreCoinsShown and remove.
    if (isWin()) coinsButton->hide();
    buildOwned();
    tintOffers();
    if (!gd.hasHelpMark(GC::HELP_SHOP_FIRST)) {
        gd.HelpShowerArray.push_back(GC::HELP_SHOP_FIRST);
        help = firstVisitHelp(group, {"images/menu/shopMenu/ShopFirstHelp.png", "images/TapToContinue.png"});
    }
    // Comes last because it needs the offers and both texts in place. Offer 1 is never the hidden
    // one, so the shop opens with a selection.
    select(1);
}

// An id outside the array counts as 0, so a short array reads as items not owned.
int ownedCount(int id) {
    const auto& v = GameData::get().shopArray;
    return id >= 1 && static_cast<size_t>(id) <= v.size() ? v[static_cast<size_t>(id - 1)] : 0;
}

// Takes the old cells down and builds new ones from GameData, so it can be called after each
// purchase.
void Shop::buildOwned() {
    for (auto& o : ownedShown) {
        drop(o.icon);
        drop(o.countBack);
        if (o.group) o.group->removeSelf();
    }
    ownedShown.clear();
    // Stops at eight cells, the lowest item ids first.
    for (int id = 1; id <= GameData::kShopItems && ownedShown.size() < 8; ++id) {
        const int count = ownedCount(id);
        if (count <= 0) continue;
        const size_t place = ownedShown.size();
        Owned o;
        o.id = id;
        o.count = count;
        o.group = plat::newGroup(ownedGroup.get());
        // The place counts only owned items, so the two columns have no gaps: the fourth cell,
        // place 3, sits at x 190, y 540.
        o.group->x = 80 + 110.0 * static_cast<double>(place % 2);
        o.group->y = 470 + 70.0 * static_cast<double>(place / 2);
        o.icon = EffectsEngine::createSprite(0, 0, "shopMenu/ItemsSmallShop", o.group, id, {}, 0.6, 0.6);
        o.countBack = EffectsEngine::createSprite(30, 20, "shopMenu/ShopCountBack", o.group, 1, {}, 0.5, 0.5);
        text(o.group, std::to_string(count), 30, 20, "Baldur", 20);  // on its count back
        ownedShown.push_back(std::move(o));
    }
}

void Shop::tintOffers() {
    const GameData& gd = GameData::get();
    gold->text = std::to_string(gd.goldPoints) + " Gold";
    crystals->text = std::to_string(gd.skillPoints);
    for (auto& o : offersShown) {
        // Matches the test in buy: with 500 gold an offer of 500 stays plain and one of 1000 turns
        // grey. The tint is only a look; a grey offer can still be selected.
        const bool tooDear = price(o.number) > gd.goldPoints;
        grey(o.button->skin, tooDear);
        o.priceText->color = tooDear ? kDarkRed : kBlack;
    }
}

void Shop::select(int number) {
    Offer* chosen = offer(number);
    if (!chosen) return;
    // All buttons are cleared before the chosen one is set, so one at most is active. An offer not
    // on show returns earlier and leaves the old selection standing.
    for (auto& o : offersShown) o.button->setUnActiv();
    chosen->button->setActiv();
    selectedOffer = number;
    name->text = GC::shopName(number);
    description->text = GC::shopDescription(number);
    SoundManager::playSound("sndButtonOwer");
}

// Too little gold plays the refusal effects and returns before any count changes. Otherwise the
// goods are added, the gold is taken and the display is rebuilt.
void Shop::buy() {
    GameData& gd = GameData::get();
    Offer* o = offer(selectedOffer);
    if (!o) return;
    const int cost = price(selectedOffer);
    if (gd.goldPoints < cost) {
        if (needMoreGold) {
            needPlaying = true;
            // The listener is kept by the sprite itself, so a strong pointer here would make the
            // sprite hold itself alive.
            std::weak_ptr<EffectSprite> weak = needMoreGold;
            needMoreGold->setFrame(1);
            needMoreGold->addSpriteListener([weak](const plat::SpriteEvent&) {
                auto s = weak.lock();
                if (!s || s->frame() < s->numFrames()) return;
                s->pause();
                s->setFrame(1);
                if (auto shop = Slot::current()) shop->needPlaying = false;
            });
            needMoreGold->play();
        }
        EffectsEngine::createEffect(gold->x - 60, gold->y, "towers/TowerCreateEffect", {}, 0.5, 0.5, group);
        SoundManager::playSound("sndButtonClick");
        return;
    }
    EffectsEngine::createEffect(o->button->model->x, o->button->model->y, "towers/TowerCreateEffect", {}, {}, {},
                                group);
    if (selectedOffer == kCrystalOffer) {
        SavedCount::add(gd.skillPoints, 1);
        EffectsEngine::createEffect(crystals->x + 15, crystals->y, "towers/TowerCreateEffect", {}, 0.5, 0.5, group);
        MedalManager::addOne(MedalId::CRYSTAL_GATHERER);
        MedalManager::addOne(MedalId::CRYSTAL_HOARD);
    } else {
        // The offer number is also the item number: buying offer 4 adds 3 to item 4's count.
        SavedCount::add(gd.shopCount(selectedOffer), gain(selectedOffer));
    }
    // The cost was checked above, so the gold cannot fall below zero here: 500 gold and a price of
    // 500 leave 0.
    SavedCount::add(gd.goldPoints, -static_cast<long long>(cost));
    buildOwned();
    tintOffers();
    SoundManager::playSound("sndBuyMagic");
    // Counted by purchase, not by item: one buy of offer 4 adds three items but one step to the
    // medal.
    if (selectedOffer == 4) MedalManager::addOne(MedalId::GOOD_HOUND);
    if (selectedOffer == 8) MedalManager::addOne(MedalId::SWORN_TO_SERVE);
}

void Shop::done() {
    // Checked first, so a second tap neither rebuilds the bag nor plays the sound.
    if (!back.pending()) return;
    // Must come before back, so that whatever opens next finds the bag matching the items bought.
    loadItems();
    back(GC::LEVELS_MENU, GC::SHOP_MENU);
    SoundManager::playSound("sndButtonClick");
}

void Shop::moreCoins() {
    // The sound depends on back having run, so a repeated tap stays silent.
    if (back(GC::BUY_GOLD_MENU, GC::SHOP_MENU)) SoundManager::playSound("sndButtonClick");
}

// Buttons and effect sprites are dropped one by one; the texts and plain images were made inside
// group and leave with it. Dropping back at the end makes any late tap a no-op.
void Shop::remove() {
    for (auto& o : offersShown) {
        drop(o.button);
        drop(o.priceBack);
    }
    offersShown.clear();
    for (auto& o : ownedShown) {
        drop(o.icon);
        drop(o.countBack);
    }
    ownedShown.clear();
    for (auto* b : {&buyButton, &doneButton, &coinsButton}) drop(*b);
    drop(goblinHand);
    drop(needMoreGold);
    if (group) group->removeSelf();
    back.drop();
}

}  // namespace

int price(int offer) { return offer >= 1 && offer <= kOffers ? kPrices[offer - 1] : 0; }
// Offers 1 to 3 add one item, 4 to 8 add three, the crystal adds one, and any other number adds 0.
int gain(int offer) { return offer >= 1 && offer <= 3 ? 1 : offer >= 4 && offer <= 8 ? 3 : offer == 9 ? 1 : 0; }

void loadItems() { GameData::get().rebuildBag(); }

MenuManager::ScreenModule module() { return Screen::module<Shop>(); }

bool shown() { return Slot::current() != nullptr; }
// Before the gun offer opens this gives 1, 3, 4 and so on to 9; with no shop shown it is empty.
std::vector<int> offers() {
    std::vector<int> v;
    if (auto s = Slot::current())
        for (const auto& o : s->offersShown) v.push_back(o.number);
    return v;
}
int selected() { return Slot::current() ? Slot::current()->selectedOffer : 0; }
ButtonPtr offerButton(int offer) {
    if (auto s = Slot::current())
        for (const auto& o : s->offersShown)
            if (o.number == offer) return o.button;
    return nullptr;
}
bool offerGrey(int offer) {
    auto b = offerButton(offer);
    // Reads the grey back from the skin's red tint, so an offer not on show reports false.
    return b && b->skin && b->skin->tint.r < 1;
}
std::vector<std::pair<int, int>> owned() {
    std::vector<std::pair<int, int>> v;
    if (auto s = Slot::current())
        for (const auto& o : s->ownedShown) v.emplace_back(o.id, o.count);
    return v;
}
std::string goldText() { return Slot::current() ? Slot::current()->gold->text : ""; }
std::string crystalText() { return Slot::current() ? Slot::current()->crystals->text : ""; }
bool helpShown() {
    auto s = Slot::current();
    // The pointer outlives the overlay on screen, so removed() must be asked as well.
    return s && s->help && !s->help->removed();
}
bool moreCoinsShown() {
    auto s = Slot::current();
    return s && s->coinsButton && s->coinsButton->model->isVisible;
}
bool needMoreGoldPlaying() { return Slot::current() && Slot::current()->needPlaying; }
void selectOffer(int offer) {
    if (auto s = Slot::current()) s->select(offer);
}
void buy() {
    if (auto s = Slot::current()) s->buy();
}
void done() {
    if (auto s = Slot::current()) s->done();
}
void moreCoins() {
    if (auto s = Slot::current()) s->moreCoins();
}
void dismissHelp() {
    auto s = Slot::current();
    if (s && s->help) s->help->removeSelf();
}

}  // namespace ShopMenu
