// The in-app store as the purchase client sees it: connect with a
// transaction listener, ask what is possible, buy one product, load prices,
// consume (Android) and finish transactions. The desktop has no store: the
// null store answers every question with no. The fake store is scripted by
// tests and plays the store's part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Store {

struct Transaction {
    std::string state;  // "purchased", "cancelled", "failed", "refunded", "consumed", ...
    std::string productIdentifier;
    std::string errorType;
    std::string errorString;
    int id = 0;  // the store's transaction number
};
using TransactionListener = std::function<void(const Transaction&)>;

struct Product {
    std::string productIdentifier;
    double price = 0;
};
struct ProductList {
    std::vector<Product> products;             // valid products with prices
    std::vector<std::string> invalidProducts;  // identifiers the store does not know
};
using ProductListener = std::function<void(const ProductList&)>;

class Service {
public:
    virtual ~Service() = default;
    // "google" (Android billing), "apple" (the phone store) or "none".
    virtual std::string target() const = 0;
    virtual void init(TransactionListener listener) = 0;
    virtual bool isActive() const = 0;
    virtual bool canMakePurchases() const = 0;
    virtual bool canLoadProducts() const = 0;
    virtual void purchase(const std::string& productIdentifier) = 0;
    virtual void loadProducts(const std::vector<std::string>& ids, ProductListener listener) = 0;
    virtual void consumePurchase(const std::vector<std::string>& ids, TransactionListener listener) = 0;
    virtual void finishTransaction(const Transaction& t) = 0;
};
using ServicePtr = std::shared_ptr<Service>;

// The desktop build: nothing can be bought and no prices load.
class NullStore : public Service {
public:
    std::string target() const override { return "none"; }
    void init(TransactionListener) override {}
    bool isActive() const override { return false; }
    bool canMakePurchases() const override { return false; }
    bool canLoadProducts() const override { return false; }
    void purchase(const std::string&) override {}
    void loadProducts(const std::vector<std::string>&, ProductListener) override {}
    void consumePurchase(const std::vector<std::string>&, TransactionListener) override {}
    void finishTransaction(const Transaction&) override {}
};

// A store whose answers a test sets and whose events a test sends. Every
// call is recorded.
class FakeStore : public Service {
public:
    explicit FakeStore(std::string target = "apple") : target_(std::move(target)) {}

    bool active = true;
    bool purchasesPossible = true;
    bool productsLoadable = true;

    std::vector<std::string> purchases;                  // identifiers asked for
    std::vector<std::vector<std::string>> loadRequests;  // product lists asked for
    std::vector<std::vector<std::string>> consumeRequests;
    std::vector<Transaction> finished;                   // transactions finished
    int initCount = 0;

    std::string target() const override { return target_; }
    void init(TransactionListener listener) override;
    bool isActive() const override { return active; }
    bool canMakePurchases() const override { return purchasesPossible; }
    bool canLoadProducts() const override { return productsLoadable; }
    void purchase(const std::string& productIdentifier) override { purchases.push_back(productIdentifier); }
    void loadProducts(const std::vector<std::string>& ids, ProductListener listener) override;
    void consumePurchase(const std::vector<std::string>& ids, TransactionListener listener) override;
    void finishTransaction(const Transaction& t) override { finished.push_back(t); }

    // Delivers a transaction event to the listener given to init.
    void sendTransaction(const std::string& state, const std::string& productIdentifier,
                         const std::string& errorString = "");
    // Delivers a consumption event to the listener given to consumePurchase.
    void sendConsumed(const std::string& productIdentifier);
    // Answers the last product request.
    void sendProducts(const ProductList& list);

private:
    std::string target_;
    TransactionListener transactionListener_;
    TransactionListener consumeListener_;
    ProductListener productListener_;
    int nextId_ = 1;
};

}  // namespace Store
