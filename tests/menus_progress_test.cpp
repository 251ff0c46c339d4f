// The progression screens: the skill tree's purchases, locks and refund;
// the item shop's prices, stock and battle bag; the hero room's choice and
// training; the gold shop through the purchase client; the daily gift's 24
// hours; the awards' pages and progress; the help book's locks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "combat/Tower.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "core/PurchaseManager.h"
#include "core/SoundManager.h"
#include "core/UnitsLoader.h"
#include "headless_fixture.h"
#include "menus/AwardsMenu.h"
#include "heroes/Hero.h"
#include "menus/BonusTimer.h"
#include "menus/BuyGoldMenu.h"
#include "menus/GradeMenu.h"
#include "menus/HelpMenu.h"
#include "menus/HeroRoom.h"
#include "menus/ProgressData.h"
#include "menus/ShopMenu.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"
#include "platform/System.h"
#include "widgets/Button.h"

namespace GC = GameConstants;

namespace {

// Each test runs headless over save slot 1 in a temporary folder. It opens a screen with show(),
// drives it through the screen's own static functions, then checks GameData and the exits gathered
// in left_. One screen is open at a time, so a test that shows a second one calls module_.remove()
// first.
class Progress : public tv_test::HeadlessTest {
protected:
    Progress() : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_progress_", tv_test::SaveDir::TempDir) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        // The daily gift's reload test reads slot 1 back with getSlotData(1), so the slot chosen
        // here and the one read there must stay the same.
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        layer_ = plat::newGroup(plat::stage().get());
    }
    // The gift tests never call show(), which leaves remove empty, hence the check. A screen's
    // remove has to bear being called after its done(), since several tests end that way. The
    // screen goes before the layer it was shown on.
    void TearDown() override {
        if (module_.remove) module_.remove();
        layer_->removeSelf();
        HeadlessTest::TearDown();
    }
    // Stands in for the menu manager: no other screen opens when one asks to leave, the request is
    // only written down as target<owner, such as "LEVELS_MENU<GradeMenu". It overwrites module_
    // without removing the screen held there.
    void show(MenuManager::ScreenModule m) {
        module_ = std::move(m);
        module_.showMenu(layer_, [this](const std::string& c, const std::string& own) { left_.push_back(c + "<" + own); },
                         {});
    }
    // Writes 3 for the first levels, 0 for the one after them and 6 for the rest: complete(15)
    // gives indices 0 to 14 a 3, index 15 a 0 and the later ones a 6. With kLevels every entry is
    // 3. It changes only the data, so call it before show().
    static void complete(int levels) {
        auto& a = GameData::get().LevelsArray;
        for (int i = 0; i < GameData::kLevels; ++i) a[static_cast<size_t>(i)] = i < levels ? 3 : i == levels ? 0 : 6;
    }

    plat::GroupPtr layer_;
    MenuManager::ScreenModule module_;
    // Exits in the order they were asked for. Comparing the whole list also catches a screen that
    // leaves twice.
    std::vector<std::string> left_;
};

// ---- skill tree ----------------------------------------------------------------

TEST_F(Progress, SkillTreeBuysOpensTheTierBelowAndRefundsEverything) {
    GameData& gd = GameData::get();
    show(GradeMenu::module());
    EXPECT_EQ(GradeMenu::iconNumberFrame(1), 2);  // level 0, cost 1 above the 0 crystals
    EXPECT_EQ(GradeMenu::iconNumberFrame(5), 1);
    EXPECT_TRUE(GradeMenu::iconGrey(5));
    EXPECT_FALSE(GradeMenu::iconGrey(1));
    EXPECT_FALSE(GradeMenu::buyEnabled());
    EXPECT_FALSE(GradeMenu::resetEnabled());

    // The next level costs its own number: 1, 2, then 3 crystals. The test hands over just the
    // price each time, so a wrong price shows up as a refused purchase or as crystals left over.
    gd.skillPoints = 1;
    GradeMenu::select(1);
    EXPECT_TRUE(GradeMenu::buyEnabled());
    GradeMenu::buy();
    EXPECT_EQ(gd.skillPoints, 0);
    EXPECT_EQ(gd.skillLevel(1), 1);
    EXPECT_EQ(GradeMenu::iconNumberFrame(1), 3);
    EXPECT_FALSE(GradeMenu::buyEnabled());
    EXPECT_TRUE(GradeMenu::resetEnabled());
    EXPECT_EQ(GradeMenu::level(5), -1) << "level 1 opens nothing";

    gd.skillPoints = 2;
    // The frame depends on both the level and the crystals in hand: level 1 gave frame 3 with no
    // crystals and gives 7 now that the 2 for the next level are there.
    EXPECT_EQ(GradeMenu::numberFrame(1), 7);  // level 1 with 2 crystals
    EXPECT_TRUE(GradeMenu::buySkill(1));
    EXPECT_EQ(GradeMenu::level(5), 0) << "level 2 opens the tier below";
    gd.skillPoints = 3;
    EXPECT_TRUE(GradeMenu::buySkill(1));
    EXPECT_EQ(GradeMenu::numberFrame(1), 1);
    // Plenty of crystals, so the two refusals below can only come from the top level and the
    // closed tier, not from the price.
    gd.skillPoints = 99;
    EXPECT_FALSE(GradeMenu::buySkill(1)) << "level 3 is the top";
    EXPECT_FALSE(GradeMenu::buySkill(9)) << "a closed tier cannot be bought";

    // Levels 3, 2 and 1 refund 6 + 3 + 1 crystals.
    gd.skillPoints = 3;
    // Two levels of skill 2 take 1 + 2 = 3 crystals. Skill 5 then takes 1, and can be bought only
    // because skill 1 stands at level 2 or more.
    EXPECT_TRUE(GradeMenu::buySkill(2));
    EXPECT_TRUE(GradeMenu::buySkill(2));
    gd.skillPoints = 1;
    EXPECT_TRUE(GradeMenu::buySkill(5));
    // Emptied so that the 10 found after the reset is the refund alone.
    gd.skillPoints = 0;
    GradeMenu::reset();
    EXPECT_EQ(gd.skillPoints, 10);
    EXPECT_EQ(gd.SkillsBooleanArray, std::vector<int>(16, 0));
    // Losing skill 1's levels closes the tier below again (-1), while skill 4 in the first tier
    // stays open at level 0.
    EXPECT_EQ(GradeMenu::level(5), -1);
    EXPECT_EQ(GradeMenu::level(4), 0);
    EXPECT_FALSE(GradeMenu::resetEnabled());
    // The second call must not ask to leave again: left_ holds a single exit.
    GradeMenu::done();
    GradeMenu::done();
    EXPECT_EQ(left_, (std::vector<std::string>{"LEVELS_MENU<GradeMenu"}));
}

// Pins the two ends of the skill: the share is 0.75 at level 0 and 0.9 at level 3. The level is
// written straight into the data, so the share has to be read from there at each call.
TEST_F(Progress, SkillEightRaisesWhatSellingATowerReturns) {
    EXPECT_DOUBLE_EQ(Tower::sellShare(), 0.75);
    GameData::get().skillLevel(8) = 3;
    EXPECT_DOUBLE_EQ(Tower::sellShare(), 0.9);
}

// ---- item shop -------------------------------------------------------------------

// What cannot be had now is the picture at 0.39 of its brightness in every
// channel, never a fade: a closed skill and an offer above the gold.
TEST_F(Progress, AClosedSkillAndAnOfferAboveTheGoldAreTintedGreyNotFaded) {
    // The ASSERT returns from this lambda only, so a missing sprite is reported and not
    // dereferenced, and the remaining sprites are still checked. Tint alpha and sprite alpha are
    // tested apart because either one could fade the picture.
    auto expectTint = [](const plat::SpritePtr& s, double level, const char* what) {
        ASSERT_TRUE(s) << what;
        EXPECT_DOUBLE_EQ(s->tint.r, level) << what;
        EXPECT_DOUBLE_EQ(s->tint.g, level) << what;
        EXPECT_DOUBLE_EQ(s->tint.b, level) << what;
        EXPECT_DOUBLE_EQ(s->tint.a, 1) << what;
        EXPECT_DOUBLE_EQ(s->alpha, 1) << what;
    };
    // Exactly the price of offer 5, to pin the border: gold equal to the price is enough.
    GameData::get().goldPoints = 300;
    show(GradeMenu::module());
    expectTint(GradeMenu::iconSprite(5), 0.39, "tier 2, closed");
    expectTint(GradeMenu::iconSprite(16), 0.39, "tier 4, closed");
    expectTint(GradeMenu::iconSprite(1), 1, "tier 1, open");
    module_.remove();

    show(ShopMenu::module());
    // Gives null for an offer that has no button, which expectTint then reports under the offer's
    // name.
    auto skin = [](int offer) {
        auto b = ShopMenu::offerButton(offer);
        return b ? b->skin : nullptr;
    };
    expectTint(skin(3), 0.39, "offer 3 at 500 gold");
    expectTint(skin(8), 0.39, "offer 8 at 1500 gold");
    expectTint(skin(5), 1, "offer 5 at exactly the gold");
    expectTint(skin(1), 1, "offer 1 below the gold");
}


// With 15 levels complete offer 2 is missing from the list; the sixteenth brings it in and sets
// its help mark. The gold of 350 lies between the prices, so both grey and open offers are seen.
TEST_F(Progress, ShopHidesTheGunUntilSixteenLevelsAndGreysWhatCostsTooMuch) {
    GameData& gd = GameData::get();
    complete(15);
    gd.goldPoints = 350;
    show(ShopMenu::module());
    EXPECT_EQ(ShopMenu::offers(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(gd.hasHelpMark(GC::HELP_SHOP_GUN));
    for (int offer : {1, 5, 9}) EXPECT_FALSE(ShopMenu::offerGrey(offer)) << offer;
    for (int offer : {3, 4, 6, 7, 8}) EXPECT_TRUE(ShopMenu::offerGrey(offer)) << offer;
    // Offer 5 costs 300 and adds three charges: 350 - 300 leaves 50, less than any offer on show,
    // so the whole shop turns grey.
    ShopMenu::selectOffer(5);
    ShopMenu::buy();
    EXPECT_EQ(gd.goldPoints, 50);
    EXPECT_EQ(gd.shopCount(5), 3);
    for (int offer : ShopMenu::offers()) EXPECT_TRUE(ShopMenu::offerGrey(offer)) << offer;
    ShopMenu::selectOffer(1);
    ShopMenu::buy();  // too little gold: nothing bought
    EXPECT_EQ(gd.goldPoints, 50);
    EXPECT_EQ(gd.shopCount(1), 0);
    EXPECT_TRUE(ShopMenu::needMoreGoldPlaying());
    module_.remove();

    complete(16);
    show(ShopMenu::module());
    EXPECT_EQ(ShopMenu::offers().size(), 9u);
    EXPECT_TRUE(gd.hasHelpMark(GC::HELP_SHOP_GUN));
    EXPECT_FALSE(ShopMenu::helpShown()) << "the first-visit help comes once a slot";
}

TEST_F(Progress, ShopPurchasesFillTheStockAndDoneRebuildsTheBag) {
    GameData& gd = GameData::get();
    gd.goldPoints = 800;
    // The config is shared by the whole program and is put back on the last line. The checks in
    // between are EXPECT, which carries on after a failure; an ASSERT here could return early and
    // leave the desktop setting to later tests.
    const Config::EngineConfig saved = Config::current();
    Config::EngineConfig desktop = saved;
    desktop.isWin = true;
    Config::setCurrent(desktop);
    show(ShopMenu::module());
    EXPECT_TRUE(ShopMenu::helpShown());
    EXPECT_TRUE(gd.hasHelpMark(GC::HELP_SHOP_FIRST));
    EXPECT_FALSE(ShopMenu::moreCoinsShown()) << "the desktop build sells no gold";
    // Two of offer 1 at 200 and one of offer 4 at 400 use up the 800 exactly. The stock counts
    // charges, not purchases: one purchase of offer 4 gives 3.
    ShopMenu::selectOffer(1);
    ShopMenu::buy();
    ShopMenu::buy();
    ShopMenu::selectOffer(4);
    ShopMenu::buy();
    EXPECT_EQ(gd.goldPoints, 0);
    EXPECT_EQ(ShopMenu::owned(), (std::vector<std::pair<int, int>>{{1, 2}, {4, 3}}));
    // Medal ids start at 1 and the array at 0, so medal 48 sits at index 47.
    EXPECT_EQ(MedalManager::medalsArray[47], 1) << "medal 48 at the first hound";
    EXPECT_TRUE(gd.bagArray.empty()) << "the bag waits for Done";
    ShopMenu::done();
    // Offer 4 is owned but does not enter the bag; the single entry is offer 1 with its two
    // charges.
    EXPECT_EQ(gd.bagArray, (std::vector<BagEntry>{{1, 2}}));
    EXPECT_EQ(left_, (std::vector<std::string>{"LEVELS_MENU<ShopMenu"}));
    module_.remove();

    // The crystal offer with exactly its price.
    gd.goldPoints = 200;
    show(ShopMenu::module());
    ShopMenu::selectOffer(9);
    ShopMenu::buy();
    EXPECT_EQ(gd.goldPoints, 0);
    EXPECT_EQ(gd.skillPoints, 1);
    EXPECT_EQ(MedalManager::countArray[32], 1);
    EXPECT_EQ(MedalManager::countArray[33], 1);
    // The crystal went to skillPoints, not to the stock, so the owned list keeps its two entries.
    EXPECT_EQ(ShopMenu::owned().size(), 2u);
    Config::setCurrent(saved);
}

// ---- hero room -------------------------------------------------------------------

TEST_F(Progress, HeroRoomNewGameTrainingRulesAndReset) {
    GameData& gd = GameData::get();
    show(HeroRoom::module());
    EXPECT_TRUE(HeroRoom::helpShown());
    EXPECT_EQ(HeroRoom::shownHero(), 1);
    EXPECT_FALSE(HeroRoom::selectVisible());
    EXPECT_TRUE(HeroRoom::trainLocked());
    EXPECT_FALSE(HeroRoom::resetLocked());
    EXPECT_EQ(HeroRoom::stats(1)[0], "112");
    EXPECT_EQ(HeroRoom::stats(1)[1], "112");
    EXPECT_EQ(HeroRoom::stats(1)[3], "4-6");
    EXPECT_EQ(HeroRoom::magicNameText(), "Chain Lightning II");

    // Hero 1 starts with the one point of level 1 already spent, which is why training was locked
    // above. The reset hands it back, and then there is nothing left to reset.
    HeroRoom::resetSkills();
    EXPECT_EQ(HeroRoom::freePointsText(), "Skill points: 1");
    // The counter's frame is the magic's level plus one: frame 1 at level 0 here, frame 2 after
    // the training below.
    EXPECT_EQ(HeroRoom::levelCounterFrame(1), 1);
    EXPECT_TRUE(HeroRoom::resetLocked());
    for (int slot : {1, 2, 3, 5}) {
        HeroRoom::selectSlot(slot);
        EXPECT_FALSE(HeroRoom::trainLocked()) << slot;
    }
    HeroRoom::selectSlot(4);
    EXPECT_TRUE(HeroRoom::trainLocked()) << "needs 2 points and level 7";
    EXPECT_EQ(HeroRoom::requirementText(), "Level 7 required");
    HeroRoom::selectSlot(2);
    HeroRoom::trainSelected();
    EXPECT_EQ(gd.heroMagic(1, 2), 1);
    EXPECT_EQ(HeroRoom::levelCounterFrame(2), 2);
    EXPECT_TRUE(HeroRoom::trainLocked());

    // Level 2 with a magic at 1 and points left: the next level needs 3.
    gd.heroLevel(1) = 2;
    // The level was changed behind the screen's back; showing the hero again makes the panel take
    // it up.
    HeroRoom::showHero(1);
    HeroRoom::selectSlot(2);
    EXPECT_TRUE(HeroRoom::trainLocked());
    EXPECT_EQ(HeroRoom::requirementText(), "Level 3 required");
    // Level 7 with one free point: the ultimate still waits.
    gd.heroLevel(1) = 7;
    // Free points are the hero's level less what is spent: 7 - (4 + 1 + 1) = 1, one short of the 2
    // that slot 4 costs, though level 7 itself is reached.
    gd.HerosMagicsArray[0] = {4, 1, 1, 0, 0};
    EXPECT_EQ(Hero::getHeroFreeSkills(1), 1);
    EXPECT_FALSE(HeroRoom::canTrain(1, 4));
    gd.HerosMagicsArray[0] = {4, 0, 0, 2, 0};
    HeroRoom::showHero(1);
    // A magic at 4 is at its top: no cost and no required level are shown, yet training stays
    // locked.
    HeroRoom::selectSlot(1);
    EXPECT_FALSE(HeroRoom::costShown(1));
    EXPECT_EQ(HeroRoom::requirementText(), "");
    EXPECT_TRUE(HeroRoom::trainLocked());
    HeroRoom::done();
    EXPECT_EQ(left_, (std::vector<std::string>{"LEVELS_MENU<HeroRoom"}));
    module_.remove();
    show(HeroRoom::module());
    EXPECT_FALSE(HeroRoom::helpShown()) << "the first-visit help comes once a slot";
}

// Five completed levels are too few for hero 2 and enough for hero 4, whose threshold is 3, so one
// setup shows both sides of the lock.
TEST_F(Progress, HeroesBecomeUsableByLevelsCompleteAndTrainingChoosesThem) {
    GameData& gd = GameData::get();
    complete(5);
    show(HeroRoom::module());
    HeroRoom::showHero(2);
    EXPECT_TRUE(HeroRoom::selectVisible());
    EXPECT_TRUE(HeroRoom::selectLocked());
    EXPECT_EQ(HeroRoom::selectNumber(), "7");
    EXPECT_TRUE(HeroRoom::trainLocked());
    // Choosing a locked hero does nothing: hero 1 stays the current one.
    HeroRoom::selectHero();
    EXPECT_EQ(gd.CurrentHero, 1);

    HeroRoom::showHero(4);  // threshold 3
    EXPECT_FALSE(HeroRoom::selectLocked());
    EXPECT_EQ(HeroRoom::selectNumber(), "");
    HeroRoom::selectSlot(3);
    ASSERT_FALSE(HeroRoom::trainLocked());
    HeroRoom::trainSelected();
    EXPECT_EQ(gd.CurrentHero, 4) << "training a hero makes it the current one";
    // Training redraws the room, and the selection goes from slot 3 back to the first slot.
    EXPECT_EQ(HeroRoom::selectedSlot(), 1);
    EXPECT_FALSE(HeroRoom::selectVisible());
    EXPECT_EQ(HeroRoom::stripOrder.size(), 8u);
}

// ---- gold shop ---------------------------------------------------------------------

TEST_F(Progress, GoldShopWithoutAStoreSaysSoAndCreditsNothing) {
    show(BuyGoldMenu::module());
    BuyGoldMenu::buyPack(2);
    EXPECT_FALSE(BuyGoldMenu::waiting()) << "the null store answers at once";
    EXPECT_TRUE(plat::sys::alertShown());
    plat::sys::pressAlertButton(0);
    EXPECT_EQ(GameData::get().goldPoints, 0);
    EXPECT_TRUE(left_.empty());
    // At 30 frames a second 3000 ms is 90 frames, so 100 frames carry the test past the timer. The
    // screen must still be up afterwards.
    plat::runFrames(100);  // the 3000 ms timer finds nothing to take down
    EXPECT_TRUE(BuyGoldMenu::shown());
}

TEST_F(Progress, GoldShopCreditsABoughtPackOnceAndACancelNothing) {
    auto store = std::make_shared<Store::FakeStore>();
    // The fake store has to be in place before init() and before the screen opens. It answers only
    // when the test calls sendTransaction, so the waiting state can be seen in between.
    GameStore::setService(store);
    GameStore::init();
    show(BuyGoldMenu::module());
    EXPECT_EQ(BuyGoldMenu::amountLine(4), "14000 Gold");
    // No road reaches this phone screen on the desktop; its picture comes from here.
    if (const char* dir = std::getenv("TV_ROAD_SHOTS"); dir && *dir) {
        plat::runFrames(2);
        EXPECT_TRUE(plat::screenshot(std::string(dir) + "/prog_gold_shop.png"));
    }
    BuyGoldMenu::buyPack(3);
    EXPECT_TRUE(BuyGoldMenu::waiting());
    // A cancel ends the waiting but keeps the player on this screen: no gold and no exit, unlike
    // the purchase below, which leads back to the shop.
    store->sendTransaction("cancelled", GameStore::productIdentifier(3));
    EXPECT_FALSE(BuyGoldMenu::waiting());
    EXPECT_EQ(GameData::get().goldPoints, 0);
    EXPECT_TRUE(left_.empty());

    BuyGoldMenu::buyPack(2);
    store->sendTransaction("purchased", GameStore::productIdentifier(2));
    EXPECT_EQ(GameData::get().goldPoints, 5000);
    EXPECT_EQ(left_, (std::vector<std::string>{"ShopMenu<BuyGoldMenu"}));
    store->sendTransaction("purchased", GameStore::productIdentifier(2));  // handed over again
    EXPECT_EQ(GameData::get().goldPoints, 10000) << "a second delivery is a second paid pack, credited by the client";
}

// ---- daily gift -------------------------------------------------------------------

TEST_F(Progress, DailyGiftIsDrawnOnceTakenAndDueAgainAfter24Hours) {
    GameData& gd = GameData::get();
    // The timer reads this variable through the lambda, so the test moves time by changing it;
    // running frames alone does not advance it.
    double clock = 1'000'000;
    BonusTimer::setClock([&] { return clock; });
    BonusTimer::create(0, 120, layer_);
    ASSERT_TRUE(BonusTimer::giftState());
    // bonusTimer holds two things by sign: below zero it is the drawn item, negated and not yet
    // taken (-4 means item 4); above zero it is the time, in seconds, when the gift was taken.
    ASSERT_LT(gd.bonusTimer, 0);
    const int item = static_cast<int>(-gd.bonusTimer);
    EXPECT_TRUE(BonusTimer::shuffling());
    // Twenty pictures at 10 ms take 200 ms; 8 frames at 30 a second are about 266 ms, enough to
    // end the shuffle.
    plat::runFrames(8);  // twenty pictures 10 ms apart
    EXPECT_FALSE(BonusTimer::shuffling());
    EXPECT_EQ(BonusTimer::itemShown(), item);

    // Leaving the map untaken keeps the same gift.
    BonusTimer::create(0, 120, layer_);
    EXPECT_EQ(-gd.bonusTimer, item);
    EXPECT_EQ(BonusTimer::itemShown(), item);

    // The gift was created at (0, 120), so this point lies just inside its corner.
    BonusTimer::touch(10, 130);
    EXPECT_EQ(gd.shopCount(item), 1) << "a gift is one charge";
    EXPECT_EQ(gd.bonusTimer, clock);
    EXPECT_FALSE(BonusTimer::giftState());
    EXPECT_EQ(BonusTimer::text(), "24 : 00 : 00");
    BonusTimer::touch(10, 130);
    EXPECT_EQ(gd.shopCount(item), 1);

    // One second short of the 86400 in a day. The 31 frames are just over a second, so the
    // countdown gets to redraw its text.
    clock += 86399;
    plat::runFrames(31);
    EXPECT_EQ(BonusTimer::text(), "00 : 00 : 01");
    // Four seconds past due: the gift has to come at zero or below, as a test for exactly zero
    // would miss it and never open.
    clock += 5;  // ticks that skip the second of 0
    plat::runFrames(31);
    EXPECT_TRUE(BonusTimer::giftState());
}

// A stock already at the most the save keeps loses nothing to a gift: it
// stays there, and the next start reads it back as it was.
TEST_F(Progress, DailyGiftOnAFullStockKeepsTheStockThroughAReload) {
    GameData& gd = GameData::get();
    double clock = 1'000'000;
    BonusTimer::setClock([&] { return clock; });
    // Every item is filled to the limit because the gift is drawn by chance; whichever comes out
    // meets a full stock.
    gd.shopArray.assign(GameData::kShopItems, SavedCount::kMaxSavedCount);
    BonusTimer::create(0, 120, layer_);
    ASSERT_TRUE(BonusTimer::giftState());
    plat::runFrames(8);
    BonusTimer::touch(10, 130);
    ASSERT_FALSE(BonusTimer::giftState());
    const std::vector<int> full(GameData::kShopItems, SavedCount::kMaxSavedCount);
    EXPECT_EQ(gd.shopArray, full);

    // Memory is cleared first and the slot then read again, in this order, so that the comparison
    // below is about what the save holds and not about values still in memory.
    LoadSave::reset();
    LoadSave::resetData();
    ASSERT_TRUE(LoadSave::loadData());
    auto rec = LoadSave::getSlotData(1);
    ASSERT_TRUE(rec);
    LoadSave::loadDataCookie(*rec);
    EXPECT_EQ(gd.shopArray, full);
    // The reload must not leave a file with .repaired- in its name, which would show that the save
    // was not accepted as it stood.
    for (const auto& e : std::filesystem::directory_iterator(plat::storage::documentsDir()))
        EXPECT_EQ(e.path().filename().string().find(".repaired-"), std::string::npos) << e.path();
}

TEST_F(Progress, DailyGiftNeverGivesTwiceADayNorLocksForGoodWhenTheClockIsWrong) {
    GameData& gd = GameData::get();
    double clock = 5'000'000;
    BonusTimer::setClock([&] { return clock; });
    // A save from a clock far ahead: counted as taken now.
    gd.bonusTimer = clock + 10 * 86400;
    BonusTimer::create(0, 120, layer_);
    EXPECT_FALSE(BonusTimer::giftState());
    EXPECT_EQ(BonusTimer::text(), "24 : 00 : 00");
    EXPECT_EQ(gd.bonusTimer, clock);
    // The clock set back an hour after a gift: still at most a day to wait.
    clock -= 3600;
    plat::runFrames(31);
    EXPECT_EQ(BonusTimer::text(), "24 : 00 : 00");
    // The taken time must have followed the clock back to 4,996,400, so a day later, at 5,082,800,
    // the gift is due. Counted from the old 5,000,000 an hour would still be missing.
    clock += 86400;
    plat::runFrames(31);
    EXPECT_TRUE(BonusTimer::giftState());
}

// ---- awards ---------------------------------------------------------------------

TEST_F(Progress, AwardsInPagesOf32WithProgressUntilEarned) {
    // Award 1 stands partway at 37 of 100, award 3 is earned by a single count and award 2 is
    // untouched: the three states the page has to tell apart.
    for (int i = 0; i < 37; ++i) MedalManager::addOne(1);
    MedalManager::addOne(3);
    show(AwardsMenu::module());
    EXPECT_EQ(AwardsMenu::page(), 1);
    EXPECT_EQ(AwardsMenu::selectedAward(), 1);
    // The button of the page on show is the locked one; it opens again once page 3 is shown.
    EXPECT_TRUE(AwardsMenu::pageLocked(1));
    EXPECT_EQ(AwardsMenu::shownProgress(), "(37/100)");
    EXPECT_EQ(AwardsMenu::descriptionText(), "Stop 100 enemies");
    AwardsMenu::selectAward(3);
    EXPECT_FALSE(AwardsMenu::iconGrey(3));
    EXPECT_TRUE(AwardsMenu::iconGrey(2));
    // The panel changes its text over some frames after a selection, so the test lets a second
    // pass before it reads the progress.
    plat::runFrames(30);
    EXPECT_EQ(AwardsMenu::shownProgress(), "");
    AwardsMenu::selectAward(2);
    plat::runFrames(30);
    EXPECT_EQ(AwardsMenu::shownProgress(), "(0/" + std::to_string(MedalManager::maxCountOf(2)) + ")");
    // Pages 1 and 2 take 64 awards, so the third starts at 65 and holds the last three. Opening a
    // page selects its first award.
    AwardsMenu::showPage(3);
    EXPECT_EQ(AwardsMenu::shownIds(), (std::vector<int>{65, 66, 67}));
    EXPECT_EQ(AwardsMenu::selectedAward(), 65);
    EXPECT_FALSE(AwardsMenu::pageLocked(1));
    AwardsMenu::selectAward(67);
    AwardsMenu::selectAward(64);  // not on this page
    plat::runFrames(60);
    EXPECT_EQ(AwardsMenu::selectedAward(), 67);
    EXPECT_EQ(AwardsMenu::descriptionText(), "Complete the Trap stage without any hero dieing");
    AwardsMenu::showPage(1);
    AwardsMenu::done();
    EXPECT_EQ(left_, (std::vector<std::string>{"LEVELS_MENU<AwardsMenu"}));
}

// ---- help book -------------------------------------------------------------------

TEST_F(Progress, HelpBookUnlocksByProgressAndOpensOnTheLastUnlocked) {
    GameData& gd = GameData::get();
    show(HelpMenu::module());
    EXPECT_EQ(HelpMenu::page(), 0);
    HelpMenu::openPage(1);
    EXPECT_EQ(HelpMenu::shownEntry(), 19);
    // On a new slot only portraits 1, 10 and 19 are open, and the page opened on the highest of
    // them. Pages 2 and 3 have no open entry yet and show 0.
    for (int t = 1; t <= 27; ++t) EXPECT_EQ(HelpMenu::portraitLocked(t), t != 1 && t != 10 && t != 19) << t;
    HelpMenu::tapPortrait(2);
    EXPECT_EQ(HelpMenu::shownEntry(), 19) << "a locked portrait does nothing";
    HelpMenu::tapPortrait(10);
    EXPECT_EQ(HelpMenu::shownEntry(), 10);
    EXPECT_NE(HelpMenu::entryText().find("Archer"), std::string::npos);
    HelpMenu::openPage(2);
    EXPECT_EQ(HelpMenu::shownEntry(), 0);
    HelpMenu::backToMain();
    HelpMenu::openPage(3);
    EXPECT_EQ(HelpMenu::shownEntry(), 0);
    module_.remove();

    complete(GameData::kLevels);
    gd.LevelsArray.assign(GameData::kLevels, 3);
    gd.HelpShowerArray = {91, 66};
    // firstShown works from the progress data alone, so it can be asked while no help screen is
    // open.
    EXPECT_EQ(HelpMenu::firstShown(1), 27);
    EXPECT_EQ(HelpMenu::firstShown(2), 89);
    EXPECT_EQ(HelpMenu::firstShown(4), 66);
    show(HelpMenu::module());
    // From the main page back() leaves the book, while backToMain() above only closes an entry
    // page.
    HelpMenu::back();
    EXPECT_EQ(left_, (std::vector<std::string>{"LEVELS_MENU<HelpMenu"}));
}

TEST_F(Progress, EveryHelpEntryHasALineAndBadTextFilesAreRefused) {
    std::string err;
    EXPECT_TRUE(ProgressData::validateData(err)) << err;
    for (int page = 1; page <= HelpMenu::kPages; ++page)
        for (int type : HelpMenu::pageEntries(page)) EXPECT_FALSE(ProgressData::helpLine(type).empty()) << type;
    // Both faults have to be named in one message, and the load is all or nothing: the texts
    // loaded before stay in use.
    EXPECT_FALSE(ProgressData::loadTexts(R"({"heroes": [], "help": {"x": "?"}})", err));
    EXPECT_NE(err.find("heroes"), std::string::npos) << err;
    EXPECT_NE(err.find("help.x"), std::string::npos) << err;
    EXPECT_FALSE(ProgressData::helpLine(19).empty()) << "a refused file leaves the loaded texts";
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The real program over a slot with progress, as the road scripts expect
// it: 16 levels won, gold, crystals and a few enemies met (the shots go to
// TV_ROAD_SHOTS when it is set).
class ProgressRoad : public ::testing::Test {
protected:
    // The first run makes a real save, which is then edited as JSON, so the file keeps the form
    // the program itself writes. The process id in the folder name keeps test processes running
    // side by side apart, and remove_all clears what an earlier process with the same id left.
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("tv_progress_road_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "shots");
        const char* env = std::getenv("TV_ROAD_SHOTS");
        // The fallback folder lies under base_ and goes with it in TearDown; pictures sent to
        // TV_ROAD_SHOTS are kept.
        shots_ = env && *env ? fs::path(env) : base_ / "shots";
        fs::create_directories(shots_);
        ASSERT_EQ(run("first_run.txt", 260), 0);
        nlohmann::json f = slot();
        ASSERT_TRUE(f.is_array() && f[0].is_object()) << f.dump();
        std::vector<int> levels(29, 6);
        for (int i = 0; i < 16; ++i) levels[static_cast<size_t>(i)] = 3;
        levels[16] = 0;
        f[0]["LevelsArray"] = levels;
        f[0]["goldPoints"] = 5000;
        f[0]["skillPoints"] = 10;
        f[0]["HelpShowerArray"] = {48, 53, 50, 34};
        // Neither a drawn item nor a taken time, so a gift is due when the map opens.
        f[0]["bonusTimer"] = 0;
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // written before the next run reads it.
        std::ofstream(base_ / "save" / "thornvale.dat") << f.dump();
    }
    void TearDown() override { fs::remove_all(base_); }

    // Changes into the shots folder first, so pictures a script names without a path land there.
    // The text in more goes straight after the frame count and needs its own leading space: 930
    // and " --seed 2" give "--frames 930 --seed 2". Each run overwrites the log; 0 means the
    // program ended well.
    int run(const char* script, int frames, const std::string& more = "") {
        const std::string cmd = "cd '" + shots_.string() + "' && '" + TV_THORNVALE_EXE + "' --headless --frames " +
                                std::to_string(frames) + more + " --input '" + TV_SOURCE_DIR + "/tests/road/" +
                                script + "' --save-dir '" + (base_ / "save").string() + "' >'" +
                                (base_ / "log").string() + "' 2>&1";
        return std::system(cmd.c_str());
    }
    // Reads the save afresh at each call and returns all slots; the tests take entry 0. A missing
    // or broken file makes the JSON parser throw.
    nlohmann::json slot() const {
        nlohmann::json f;
        std::ifstream(base_ / "save" / "thornvale.dat") >> f;
        return f;
    }
    // Checks only that the pictures were written, not what they show.
    void expectShots(std::initializer_list<const char*> pngs) const {
        for (const char* png : pngs) EXPECT_TRUE(fs::exists(shots_ / png)) << png;
    }

    fs::path base_, shots_;
};

TEST_F(ProgressRoad, EveryScreenFromTheMapAndBack) {
    ASSERT_EQ(run("progress_run.txt", 940), 0);
    expectShots({"prog_map.png", "prog_shop.png", "prog_skills.png", "prog_hero.png", "prog_awards.png",
                 "prog_help_enemy.png", "prog_map_again.png"});
    const nlohmann::json s = slot()[0];
    EXPECT_EQ(s["goldPoints"], 4800) << "one draught bought";
    EXPECT_EQ(s["skillPoints"], 9) << "one skill bought";
    EXPECT_EQ(s["SkillsBooleanArray"][0], 1);
    // At least one and not exactly one: the daily gift taken in the same run may add another
    // charge of the same item.
    EXPECT_GE(s["shopArray"][0].get<int>(), 1);
    EXPECT_GT(s["bonusTimer"].get<double>(), 0) << "the gift was taken";
}

// A battle: its help pages one at a time, the item shop over it from the
// shop page and from the hero's panel, then the help book over its pause
// panel, back to the battle and out to the map.
TEST_F(ProgressRoad, ShopAndHelpBookOverABattle) {
    // The seed is fixed so that the battle runs the same way each time and the script's timed
    // input meets the panels it expects.
    ASSERT_EQ(run("battle_shop_run.txt", 930, " --seed 2"), 0);
    expectShots({"bshop_page_shop.png", "bshop_shop.png", "bshop_page_again.png", "bshop_shop2.png",
                 "bshop_book_enemy.png", "bshop_battle.png", "bshop_map.png"});
    const nlohmann::json s = slot()[0];
    // From 5000, the hound takes 400 and the draught 200.
    EXPECT_EQ(s["goldPoints"], 4400) << "a hound and a draught bought over the battle";
    EXPECT_EQ(s["shopArray"][3], 3) << "three charges of the hound";
    EXPECT_EQ(s["shopArray"][0], 1);
    const std::vector<int> marks = s["HelpShowerArray"].get<std::vector<int>>();
    const auto has = [&](int id) { return std::find(marks.begin(), marks.end(), id) != marks.end(); };
    for (int id : {92, 5, 174}) EXPECT_TRUE(has(id)) << id << ": the pages read, the shop opened from a battle; marked "
                                               << s["HelpShowerArray"].dump();
    EXPECT_FALSE(has(193)) << "the shop page may come back";
    EXPECT_EQ(s["LevelsArray"][16], 0) << "a battle quit records nothing";
}

}  // namespace
