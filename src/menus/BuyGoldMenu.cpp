/*
 * Lays out the gold packs as buttons and runs one purchase at a time. A tap goes through buyPack
 * to the shown GoldShop, which puts up a waiting layer and asks the store; the answer credits the
 * gold first and then reaches result, which lifts the layer and, after a success, leaves the shop.
 * Callbacks look the shop up through Slot when they run instead of capturing it, so an answer that
 * arrives after the screen has closed can still credit the pack.
 */
#include "menus/BuyGoldMenu.h"

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/PurchaseManager.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/ProgressKit.h"
#include "menus/Screen.h"
#include "platform/System.h"

namespace BuyGoldMenu {

namespace GC = GameConstants;
using namespace ProgressKit;

namespace {

// Indexed by pack - 1, like the prices below: pack 2 reads entry 1.
constexpr const char* kBonus[kPacks] = {"", "you get 1000 free", "you get 3000 free",
                                        "you get 6000 free", "you get 10000 free", "you get 30000 free"};
constexpr const char* kPrice[kPacks] = {"$2.99", "$5.99", "$8.99", "11.99", "14.99", "29.99"};

class GoldShop {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra&);
    void remove();
    void buy(int pack);
    void done();
    void result(int r);
    void hideWaiting();

    Screen::Back back;
    Screen::Pending pending;
    // waitLayer doubles as the purchase-in-progress flag: buy refuses while it is set, and
    // hideWaiting clears it.
    plat::GroupPtr group, waitLayer;
    EffectSpritePtr loader;
    std::vector<ButtonPtr> packs;
    ButtonPtr doneButton;
};

using Slot = Screen::Slot<GoldShop>;

void GoldShop::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra&) {
    back = std::move(b);
    group = plat::newGroup(parent.get());
    group->name = "BuyGoldMenu";
    fullBack(group, "images/menu/shopMenu/GoldMenuBack.jpg");
    doneButton = button("buttons/btnDoneRound", [](const ButtonPtr&) { BuyGoldMenu::done(); }, group,
                        std::string("done"), 736 * S, 544 * S, 0.6);
    const plat::Color gold{1, 0.85, 0.3, 1};
    for (int k = 1; k <= kPacks; ++k) {
        // Three packs to a row: pack 1 stands at (262, 280), pack 4 opens the second row at (262,
        // 500) and pack 6 ends it at (762, 500).
        const double x = 262 + 250.0 * ((k - 1) % 3), y = 280 + 220.0 * ((k - 1) / 3);
        packs.push_back(button("buttons/shopMenu/btnGetGold", [](const ButtonPtr& btn) { BuyGoldMenu::buyPack(btn->idInt()); },
                               group, k, x, y, 1));
        text(group, amountLine(k), x, y - 62, "Baldur", 34, gold);
        text(group, priceLabel(k), x, y, "Baldur", 26);
        text(group, bonusLine(k), x, y + 56, "Baldur", 18, gold);
    }
    // The sale prices change nothing on this screen.
    GameStore::eventLoadMenu([](const std::map<int, double>&) {});
}

// Called by the answer, the timeout and remove, so it must also work when the layer is already
// gone.
void GoldShop::hideWaiting() {
    drop(loader);
    if (waitLayer) waitLayer->removeSelf();
    waitLayer.reset();
}

void GoldShop::buy(int pack) {
    if (waitLayer || pack < 1 || pack > kPacks) return;
    waitLayer = plat::newGroup(group.get());
    auto dim = plat::newRect(waitLayer.get(), GW() / 2, GH() / 2, 800 * S, 600 * S);
    dim->fill = {0, 0, 0, 0.6};
    dim->isHitTestable = true;
    // Swallows touches, so the buttons under the layer stay out of reach while the store is asked.
    dim->addTouchListener([](const plat::TouchEvent&) { return true; });
    plat::newImage(waitLayer.get(), "images/menu/shopMenu/LoaderBack.png", GW() / 2, GH() / 2);
    loader = EffectsEngine::createAnimation(GW() / 2, GH() / 2, "shopMenu/LoaderAnimation", waitLayer);
    // The pack is credited whenever the store says it was bought, even when
    // the shop has gone by then: the client leaves a waited-for pack to us.
    GameStore::doBuy(pack, [](int r) {
        if (r >= 1 && r <= GameStore::kProducts) SavedCount::add(GameData::get().goldPoints, GameStore::packGold(r));
        if (auto s = Slot::current()) s->result(r);
    });
    SoundManager::playSound("sndButtonClick");
    // The timeout only lifts the layer; it does not cancel the purchase, and a later answer is
    // still credited.
    pending.after(kWaitMs, [] {
        if (auto s = Slot::current()) s->hideWaiting();
    });
}

// Zero just lifts the layer, a negative answer shows the notice and keeps the shop open, and a
// positive one leaves for the item shop.
void GoldShop::result(int r) {
    hideWaiting();
    if (r == 0) return;
    if (r < 0) {
        plat::sys::showAlert(kNoticeTitle, kNoticeText, {"OK"}, {});
        return;
    }
    SoundManager::playSound("sndBuyMagic");
    done();
}

void GoldShop::done() {
    if (back(GC::SHOP_MENU, GC::BUY_GOLD_MENU)) SoundManager::playSound("sndButtonClick");
}

void GoldShop::remove() {
    // Timers go first, so the timeout cannot fire on a shop being torn down.
    pending.cancelAll();
    hideWaiting();
    for (auto& b : packs) drop(b);
    packs.clear();
    drop(doneButton);
    if (group) group->removeSelf();
    back.drop();
}

}  // namespace

std::string amountLine(int pack) { return std::to_string(GameStore::packGold(pack)) + " Gold"; }
std::string bonusLine(int pack) { return pack >= 1 && pack <= kPacks ? kBonus[pack - 1] : ""; }
std::string priceLabel(int pack) { return pack >= 1 && pack <= kPacks ? kPrice[pack - 1] : ""; }

MenuManager::ScreenModule module() { return Screen::module<GoldShop>(); }

bool shown() { return Slot::current() != nullptr; }
bool waiting() { return Slot::current() && Slot::current()->waitLayer != nullptr; }
void buyPack(int pack) {
    if (auto s = Slot::current()) s->buy(pack);
}
void done() {
    if (auto s = Slot::current()) s->done();
}

}  // namespace BuyGoldMenu
