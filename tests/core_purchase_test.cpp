/*
 * Follows a purchase from GameStore::doBuy through a fake store to the buyer's callback or the
 * player's gold. doBuy passes the request on and keeps the callback; a transaction sent by the
 * fake then answers it once with the pack number, 0 or -1. A purchased pack that nobody waits for
 * is credited to GameData instead. The service must be set before init, and the shared reset
 * clears both around each fixture test. Price loading takes the same path with a callback of its
 * own.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/GameData.h"
#include "core/PurchaseManager.h"
#include "core/Store.h"
#include "core_reset.h"

namespace {

class PurchaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        tv_test::resetGameServices();
        store_ = std::make_shared<Store::FakeStore>("apple");
        GameStore::setService(store_);
        GameStore::init();
    }
    // The store service and the configuration are global, so without this reset the fake would
    // still be installed for the next test.
    void TearDown() override { tv_test::resetGameServices(); }
    // Switches the configuration first, so that init and the product identifiers see Android.
    // store_ is replaced as well; the Apple fake from SetUp gets no further calls.
    void useAndroid() {
        Config::DeviceInfo d;
        d.platformName = "Android";
        d.pixelWidth = 768;
        d.pixelHeight = 1024;
        Config::setCurrent(Config::evaluate(d));
        store_ = std::make_shared<Store::FakeStore>("google");
        GameStore::setService(store_);
        GameStore::init();
    }
    // The callback may run inside doBuy or much later, so it writes to a member and not to a local
    // of the test.
    GameStore::ResultCallback record() {
        return [this](int r) { results_.push_back(r); };
    }
    std::shared_ptr<Store::FakeStore> store_;
    std::vector<int> results_;
};

// Uses no fixture, so it resets by itself and leaves the service unset. The answer must come
// before doBuy returns, as no store will ever send a transaction.
TEST(PurchaseDesktop, NullStoreAnswersMinusOneAtOnceAndLoadsNoPrices) {
    GameStore::reset();
    GameStore::init();
    std::vector<int> results;
    GameStore::doBuy(2, [&](int r) { results.push_back(r); });
    EXPECT_EQ(results, std::vector<int>{-1});  // before doBuy returned
    EXPECT_FALSE(GameStore::hasPendingResult());
    bool saleCalled = false;
    GameStore::eventLoadMenu([&](const std::map<int, double>&) { saleCalled = true; });
    EXPECT_FALSE(saleCalled);
}

TEST_F(PurchaseTest, TransactionStatesGiveOneResultAndAreFinished) {
    struct Case {
        const char* state;
        int expected;
    };
    // A purchase answers with the number of the pack, here 3. Only a cancellation gives 0; failed
    // and restored both give -1.
    const Case cases[] = {{"purchased", 3}, {"cancelled", 0}, {"failed", -1}, {"restored", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        results_.clear();
        store_->finished.clear();
        GameStore::doBuy(3, record());
        ASSERT_EQ(store_->purchases.back(), GameStore::productIdentifier(3));
        // doBuy has only asked the store so far; the answer waits for the transaction.
        EXPECT_TRUE(results_.empty());
        store_->sendTransaction(c.state, GameStore::productIdentifier(3));
        EXPECT_EQ(results_, std::vector<int>{c.expected});
        // Failed and cancelled transactions have to be finished too, not just purchases.
        ASSERT_EQ(store_->finished.size(), 1u);
        EXPECT_EQ(store_->finished[0].state, c.state);
    }
    // The buyer credits its own pack; the client added nothing.
    EXPECT_EQ(GameData::get().goldPoints, 0);
}

TEST_F(PurchaseTest, ResultCallbackIsDroppedAfterUse) {
    GameStore::doBuy(1, record());
    store_->sendTransaction("purchased", GameStore::productIdentifier(1));
    EXPECT_FALSE(GameStore::hasPendingResult());
    // A late failure for the same purchase reaches nobody.
    store_->sendTransaction("failed", GameStore::productIdentifier(1));
    EXPECT_EQ(results_, std::vector<int>{1});
    // The late transaction is finished although no callback was left to hear it.
    EXPECT_EQ(store_->finished.size(), 2u);
}

TEST_F(PurchaseTest, PurchaseWithNobodyWaitingStillCreditsItsPack) {
    store_->sendTransaction("purchased", GameStore::productIdentifier(2));
    EXPECT_EQ(GameData::get().goldPoints, 5000);
    EXPECT_EQ(store_->finished.size(), 1u);

    // The store handing the pack over again after its buyer had the answer.
    GameStore::doBuy(6, record());
    store_->sendTransaction("purchased", GameStore::productIdentifier(6));
    store_->sendTransaction("purchased", GameStore::productIdentifier(6));
    EXPECT_EQ(results_, std::vector<int>{6});
    EXPECT_EQ(GameData::get().goldPoints, 5000 + 50000);

    // Nothing to credit for a cancellation or failure.
    store_->sendTransaction("cancelled", GameStore::productIdentifier(4));
    EXPECT_EQ(GameData::get().goldPoints, 55000);
}

TEST_F(PurchaseTest, UnknownProductAnswersMinusOne) {
    // Packs run from 1 to 6, so 7 and 0 are refused at once and the store is never asked.
    GameStore::doBuy(7, record());
    GameStore::doBuy(0, record());
    EXPECT_EQ(results_, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(store_->purchases.empty());

    results_.clear();
    GameStore::doBuy(1, record());
    // An identifier that belongs to no pack still ends the wait for pack 1, with -1 and no gold,
    // and is finished like the others.
    store_->sendTransaction("purchased", "com.example.other.pack");
    EXPECT_EQ(results_, std::vector<int>{-1});
    EXPECT_EQ(GameData::get().goldPoints, 0);
    EXPECT_EQ(store_->finished.size(), 1u);
}

TEST_F(PurchaseTest, StoreWithoutPurchasesAnswersBeforeReturning) {
    store_->purchasesPossible = false;
    GameStore::doBuy(1, record());
    EXPECT_EQ(results_, std::vector<int>{-1});
    EXPECT_TRUE(store_->purchases.empty());
}

TEST_F(PurchaseTest, AndroidConsumesEveryPackAndIgnoresTheConsumedEvents) {
    useAndroid();
    EXPECT_EQ(GameStore::productIdentifier(1), std::string(GameStore::kProductPrefix) + "k2");
    GameStore::doBuy(1, record());
    store_->sendTransaction("purchased", GameStore::productIdentifier(1));
    ASSERT_EQ(store_->consumeRequests.size(), 1u);
    // One request names all six packs, though only one was bought.
    EXPECT_EQ(store_->consumeRequests[0].size(), 6u);
    // The consumed events must neither answer a second time nor add gold, which the two checks
    // below confirm.
    for (int i = 0; i < 6; ++i) store_->sendConsumed(GameStore::productIdentifier(i + 1));
    EXPECT_EQ(results_, std::vector<int>{1});
    EXPECT_EQ(GameData::get().goldPoints, 0);

    // Bought again.
    GameStore::doBuy(1, record());
    store_->sendTransaction("purchased", GameStore::productIdentifier(1));
    EXPECT_EQ(results_, (std::vector<int>{1, 1}));
}

TEST_F(PurchaseTest, SaleCountsOnlyPricesBelowTheReferenceWhenRounded) {
    std::map<int, double> sale;
    int calls = 0;
    GameStore::eventLoadMenu([&](const std::map<int, double>& s) {
        sale = s;
        ++calls;
    });
    ASSERT_EQ(store_->loadRequests.size(), 1u);
    EXPECT_EQ(store_->loadRequests[0].size(), 6u);
    Store::ProductList list;
    // Only packs 1 and 6 come out as reduced. Pack 2 at 5.79 rounds up to its reference of 6 and
    // is no sale, and the unknown and invalid products are passed over.
    list.products = {{GameStore::productIdentifier(1), 1.99},
                     {GameStore::productIdentifier(2), 5.79},  // 6 against 6
                     {GameStore::productIdentifier(6), 19.99},
                     {"com.example.other", 0.99}};
    list.invalidProducts = {GameStore::productIdentifier(3)};
    store_->sendProducts(list);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sale, (std::map<int, double>{{1, 1.99}, {6, 19.99}}));

    store_->productsLoadable = false;
    GameStore::eventLoadMenu([&](const std::map<int, double>&) { ++calls; });
    // Still the one request from before: a store that can't load products isn't asked.
    EXPECT_EQ(store_->loadRequests.size(), 1u);
}

}  // namespace
