/*
 * Sells the gold packs through whichever store service is set and turns the store's events into
 * one result. A purchase goes from pack index to store identifier on the way out, and from
 * identifier back to index when the transaction arrives. The result then goes to the waiting
 * callback, or to crediting when none waits. The service and the callbacks are shared state, and
 * init connects only the service that is set at that moment, so setService has to come first.
 */
#include "core/PurchaseManager.h"

#include <array>
#include <cmath>
#include <vector>

#include "core/Config.h"
#include "core/GameData.h"
#include "platform/Runtime.h"

namespace GameStore {

const char* const kProductPrefix = "com.thornvale.defense.";

namespace {
struct Pack {
    const char* suffixPhone;
    const char* suffixAndroid;
    double referencePrice;
    int gold;
};
// Pack 1 sits at position 0, so the row order fixes the index. The gold column sets the amount,
// not the suffix: gold10k adds 9000.
constexpr std::array<Pack, kProducts> kPacks = {{
    {"gold", "k2", 2.99, 2000},
    {"gold5000", "k5", 5.99, 5000},
    {"gold10k", "k9", 8.99, 9000},
    {"k14", "k14", 11.99, 14000},
    {"k20", "k20", 14.99, 20000},
    {"k50", "k50", 29.99, 50000},
}};

// Not null at any time, since setService puts a NullStore in place of a null pointer; service()
// and the calls below rely on that.
Store::ServicePtr g_service = std::make_shared<Store::NullStore>();
ResultCallback g_result;
SaleCallback g_sale;
CreditHandler g_credit;

bool validIndex(int index) { return index >= 1 && index <= kProducts; }

std::vector<std::string> allIdentifiers() {
    std::vector<std::string> ids;
    for (int i = 1; i <= kProducts; ++i) ids.push_back(productIdentifier(i));
    return ids;
}

// Whole-number rounding as the price labels are read: halves go up.
double roundPrice(double p) { return std::floor(p + 0.5); }

void credit(int index) {
    if (g_credit) {
        g_credit(index);
        return;
    }
    SavedCount::add(GameData::get().goldPoints, packGold(index));
    plat::log("GameStore: pack " + std::to_string(index) + " credited with nobody waiting for it");
}

// Hands a result to the waiting buyer once.
void deliver(int result) {
    // The callback is taken out of g_result before it runs, so one that starts another purchase
    // can store its successor there without this call wiping it.
    ResultCallback cb = std::move(g_result);
    g_result = nullptr;
    if (cb) {
        cb(result);
    } else if (result > 0) {
        credit(result);
    }
}
}  // namespace

void setService(Store::ServicePtr s) { g_service = s ? std::move(s) : std::make_shared<Store::NullStore>(); }
Store::Service& service() { return *g_service; }

void init() { g_service->init(transactionCallback); }

void doBuy(int index, ResultCallback onResult) {
    if (validIndex(index) && g_service->canMakePurchases()) {
        // Stored before purchase is called, so an answer that arrives during that call already
        // finds its buyer.
        g_result = std::move(onResult);
        g_service->purchase(productIdentifier(index));
        return;
    }
    if (!validIndex(index)) plat::log("GameStore: no product " + std::to_string(index));
    if (onResult) onResult(-1);
}

void transactionCallback(const Store::Transaction& t) {
    plat::log("GameStore: transaction " + t.state + " product " + t.productIdentifier +
              (t.errorString.empty() ? "" : " error " + t.errorType + " " + t.errorString));
    if (t.state == "purchased") {
        const int index = productIndex(t.productIdentifier);
        if (index == 0) {
            deliver(-1);
        } else {
            // Android keeps a bought product owned until it is consumed, and
            // an owned pack could not be bought again.
            if (isAndroid()) g_service->consumePurchase(allIdentifiers(), transactionCallback);
            deliver(index);
        }
    } else if (t.state == "consumed" || t.state == "refunded") {
        // Later events of a purchase already answered.
    } else if (t.state == "cancelled") {
        deliver(0);
    } else {
        deliver(-1);
    }
    g_service->finishTransaction(t);
}

void eventLoadMenu(SaleCallback onSale) {
    if (!g_service->isActive() || !g_service->canLoadProducts()) return;
    g_sale = std::move(onSale);
    g_service->loadProducts(allIdentifiers(), productCallback);
}

void productCallback(const Store::ProductList& list) {
    std::map<int, double> sale;
    for (const auto& p : list.products) {
        const int index = productIndex(p.productIdentifier);
        if (index == 0) continue;
        // With a reference of 2.99, which rounds to 3, a store price of 2.49 rounds to 2 and is a
        // sale, while 2.50 rounds to 3 and is not.
        if (roundPrice(p.price) < roundPrice(referencePrice(index))) sale[index] = p.price;
    }
    if (g_sale) g_sale(sale);
}

void setCreditHandler(CreditHandler handler) { g_credit = std::move(handler); }

std::string productIdentifier(int index) {
    if (!validIndex(index)) return "";
    const Pack& p = kPacks[static_cast<size_t>(index - 1)];
    return std::string(kProductPrefix) + (isAndroid() ? p.suffixAndroid : p.suffixPhone);
}

int productIndex(const std::string& identifier) {
    for (int i = 1; i <= kProducts; ++i)
        if (identifier == productIdentifier(i)) return i;
    return 0;
}

double referencePrice(int index) { return validIndex(index) ? kPacks[static_cast<size_t>(index - 1)].referencePrice : 0; }
int packGold(int index) { return validIndex(index) ? kPacks[static_cast<size_t>(index - 1)].gold : 0; }

bool hasPendingResult() { return static_cast<bool>(g_result); }

void reset() {
    g_service = std::make_shared<Store::NullStore>();
    g_result = nullptr;
    g_sale = nullptr;
    g_credit = nullptr;
}

}  // namespace GameStore
