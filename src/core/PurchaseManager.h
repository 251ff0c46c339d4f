// GameStore: the client of the in-app store for the six gold packs that the
// gold shop sells on phones. It turns the store's transaction events into
// one result number for the buyer: the pack's index (1..6) when bought, 0
// when the player cancelled, -1 when the purchase failed, purchases are not
// possible or the product is not one of ours. The desktop build has no
// store: every purchase answers -1 at once and no prices load.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/Store.h"

namespace GameStore {

constexpr int kProducts = 6;
extern const char* const kProductPrefix;  // a store setting

using ResultCallback = std::function<void(int result)>;
using SaleCallback = std::function<void(const std::map<int, double>& sale)>;
using CreditHandler = std::function<void(int index)>;

// The store service in use; the null store until one is set. Set it
// before init.
void setService(Store::ServicePtr service);
Store::Service& service();

// Connects the service with transactionCallback; once at start-up.
void init();

// Starts the purchase of a pack. The buyer's callback is the one pending
// result (a new purchase replaces it) and is called once: it is dropped as
// it is called. Without purchases, or for an index that is not a pack, it
// is called with -1 before doBuy returns.
void doBuy(int index, ResultCallback onResult);

// Asks the store for the packs' prices, when it can load them, and later
// calls onSale with the store price of every pack whose price, rounded,
// is below its reference price, rounded.
void eventLoadMenu(SaleCallback onSale);

// The service's listeners.
void transactionCallback(const Store::Transaction& t);
void productCallback(const Store::ProductList& list);

// A bought pack with a buyer waiting is the buyer's to credit (the gold
// shop adds the gold). A pack the store reports with nobody waiting (a
// purchase that completed after its buyer had its answer, or one the store
// hands over again later) is credited by this handler, so a paid pack is
// never lost. The default adds packGold(index) to the kept gold.
void setCreditHandler(CreditHandler handler);

// The store identifier of a pack: the prefix and the platform's suffix.
std::string productIdentifier(int index);
// The pack index of an identifier, 0 when it is not one of the packs.
int productIndex(const std::string& identifier);
double referencePrice(int index);
// Gold added by pack 1..6, 0 for any other index.
int packGold(int index);

bool hasPendingResult();
// Forgets the callbacks and the credit handler and goes back to the null
// store (tests).
void reset();

}  // namespace GameStore
