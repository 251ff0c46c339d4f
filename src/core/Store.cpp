/*
 * Requests are recorded and their listeners kept, but nothing is answered until a send method is
 * called, which runs the kept listener at once. A later request replaces the earlier listener of
 * its kind, and transaction and consumption events share one id counter.
 */
#include "core/Store.h"

namespace Store {

void FakeStore::init(TransactionListener listener) {
    ++initCount;
    transactionListener_ = std::move(listener);
}

void FakeStore::loadProducts(const std::vector<std::string>& ids, ProductListener listener) {
    loadRequests.push_back(ids);
    productListener_ = std::move(listener);
}

void FakeStore::consumePurchase(const std::vector<std::string>& ids, TransactionListener listener) {
    consumeRequests.push_back(ids);
    consumeListener_ = std::move(listener);
}

void FakeStore::sendTransaction(const std::string& state, const std::string& productIdentifier,
                                const std::string& errorString) {
    Transaction t;
    t.state = state;
    t.productIdentifier = productIdentifier;
    t.errorString = errorString;
    t.id = nextId_++;
    if (transactionListener_) transactionListener_(t);
}

void FakeStore::sendConsumed(const std::string& productIdentifier) {
    Transaction t;
    t.state = "consumed";
    t.productIdentifier = productIdentifier;
    t.id = nextId_++;
    // Without a consume listener the one from init gets the event. The copy in l keeps the
    // callable alive if it replaces the stored listener while running.
    if (auto l = consumeListener_ ? consumeListener_ : transactionListener_) l(t);
}

void FakeStore::sendProducts(const ProductList& list) {
    if (productListener_) productListener_(list);
}

}  // namespace Store
