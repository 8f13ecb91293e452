#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Lifetime.h"
#include "engine/net/Task.h"
#include "engine/net/realtime/ChildTree.h"
#include "engine/net/realtime/ClientStore.h"
#include "engine/net/realtime/DataSnapshot.h"
#include "engine/net/realtime/DatabaseReference.h"
#include "engine/net/realtime/MutableData.h"

namespace engine::realtime {

class App;
class ChildListener;
class Transaction;

struct TransactionOutcome {
    bool committed = false;
    std::string error;      // why it did not commit (empty when aborted by the handler)
    nlohmann::json value;   // the committed value
};

// The realtime database client: references by path, live child events from one event
// stream per listened path, transactions as conditional writes, raw JSON writes.
class Database {
public:
    using ChildHandler = std::function<void(const ChildChangedEventArgs&)>;
    using TransactionHandler = std::function<TransactionResult(MutableData&)>;
    // A transaction that must survive the process is stored by kind and argument, and run by the
    // handler registered for its kind, now or after a restart.
    using DurableHandler = std::function<TransactionResult(MutableData&, const std::string& argument)>;
    using SubscriptionId = std::uint64_t;

    explicit Database(App& app);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static Database& DefaultInstance();

    DatabaseReference GetReference(std::string_view path = {});
    DatabaseReference RootReference() { return GetReference(); }

    void RegisterTransactionHandler(const std::string& kind, DurableHandler handler);
    // Starts every stored transaction whose kind has a handler and that is not running, once a
    // player is signed in (the rules refuse tally writes without a token).
    void ResumePending();
    std::size_t RunningTransactions() const { return transactions_.size(); }

    App& GetApp() { return app_; }
    // The REST address of a path, with the id token when signed in.
    std::string Url(const std::string& path, const std::string& query = {}) const;

    // Used by DatabaseReference.
    SubscriptionId Subscribe(const std::string& path, ChildEventType type, ChildHandler handler);
    void Unsubscribe(SubscriptionId id);
    net::Task<TransactionOutcome> RunTransaction(const std::string& path, TransactionHandler handler);
    void RunDurableTransaction(const std::string& path, const std::string& kind, const std::string& argument);
    net::Task<> SetRawJsonValue(const std::string& path, std::string json);

private:
    friend class Transaction;
    // A durable transaction is never given up; it is stored unless storing it failed.
    void StartTransaction(const std::string& path, TransactionHandler handler, std::int64_t storedId,
                          std::string attempt, std::string writeId, net::TaskSource<TransactionOutcome> source,
                          bool durable);
    void StartDurable(const ClientStore::PendingTransaction& row);
    // Ends the running object; a stored transaction stays stored (finished or waiting for sign-in).
    void TransactionFinished(std::uint64_t id);

    App& app_;
    std::map<std::string, std::unique_ptr<ChildListener>> listeners_;
    std::map<SubscriptionId, std::string> subscriptionPaths_;
    SubscriptionId nextSubscription_ = 1;
    std::map<std::string, DurableHandler> durableHandlers_;
    std::map<std::int64_t, std::uint64_t> runningStored_;  // stored id -> transaction id
    // Durable transactions the store could not take, waiting for a signed-in player.
    std::vector<ClientStore::PendingTransaction> unstored_;
    bool unstoredSaid_ = false;
    std::map<std::uint64_t, std::unique_ptr<Transaction>> transactions_;
    std::uint64_t nextTransaction_ = 1;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
