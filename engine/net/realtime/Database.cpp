/*
 * Builds REST addresses, shares one listener per path among its subscriptions, and runs
 * transactions, either from memory or from the store. Subscribing, writing and starting a
 * transaction first check the path and the app, and report a refusal through the handler, the task
 * or the log. Both kinds of transaction end in StartTransaction, whose objects stay in
 * transactions_ until TransactionFinished removes them. A durable one waits for ResumePending,
 * which needs an id token and a handler for its kind.
 */
#include "engine/net/realtime/Database.h"

#include "engine/core/Log.h"
#include "engine/net/EventPump.h"
#include "engine/net/Url.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/ChildListener.h"
#include "engine/net/realtime/JsonPath.h"
#include "engine/net/realtime/Transaction.h"

namespace engine::realtime {
namespace {

std::string InvalidPath(const std::string& path) { return "Invalid database path: /" + path; }

}  // namespace

Database::Database(App& app) : app_(app) {}
Database::~Database() = default;

Database& Database::DefaultInstance() { return App::DefaultInstance().GetDatabase(); }

DatabaseReference Database::GetReference(std::string_view path) { return DatabaseReference(this, std::string(path)); }

// Segments are encoded one by one so that the slashes between them survive. With path a/b, query
// print=silent and token T the address ends in /a/b.json?print=silent&auth=T; the root gives
// /.json.
std::string Database::Url(const std::string& path, const std::string& query) const {
    std::string url = app_.Options().databaseUrl + "/";
    bool first = true;
    for (const auto& segment : JsonPath::Split(path)) {
        if (!first) url += '/';
        url += net::UrlEncode(segment);
        first = false;
    }
    url += ".json";
    std::string params = query;
    const std::string& token = app_.GetAuth().IdToken();
    if (!token.empty()) params += (params.empty() ? "" : "&") + std::string("auth=") + net::UrlEncode(token);
    if (!params.empty()) url += "?" + params;
    return url;
}

Database::SubscriptionId Database::Subscribe(const std::string& path, ChildEventType type, ChildHandler handler) {
    // The id is taken before the checks, so a refused subscription has one too; it is not entered
    // in subscriptionPaths_, and Unsubscribe ignores it.
    SubscriptionId id = nextSubscription_++;
    if (!JsonPath::IsValidPath(path) || !app_.IsAvailable()) {
        std::string message = app_.IsAvailable() ? InvalidPath(path) : "the backend client is unavailable";
        net::EventPump::Default().Post([handler, message] { handler({DatabaseError{message}, DataSnapshot()}); });
        return id;
    }
    auto& listener = listeners_[path];
    if (!listener) listener = std::make_unique<ChildListener>(*this, path);
    subscriptionPaths_[id] = path;
    listener->Subscribe(id, type, std::move(handler));
    return id;
}

void Database::Unsubscribe(SubscriptionId id) {
    auto it = subscriptionPaths_.find(id);
    if (it == subscriptionPaths_.end()) return;
    listeners_[it->second]->Unsubscribe(id);
    subscriptionPaths_.erase(it);
}

net::Task<TransactionOutcome> Database::RunTransaction(const std::string& path, TransactionHandler handler) {
    net::TaskSource<TransactionOutcome> source;
    if (!JsonPath::IsValidPath(path) || !app_.IsAvailable()) {
        source.SetResult({false, app_.IsAvailable() ? InvalidPath(path) : "the backend client is unavailable", {}});
        return source.GetTask();
    }
    StartTransaction(path, std::move(handler), 0, {}, App::NewRandomId(), source, false);
    return source.GetTask();
}

void Database::RunDurableTransaction(const std::string& path, const std::string& kind, const std::string& argument) {
    if (!JsonPath::IsValidPath(path) || !app_.IsAvailable()) {
        Log::Error("Database -> transaction not stored: " +
                   (app_.IsAvailable() ? InvalidPath(path) : std::string("the backend client is unavailable")));
        return;
    }
    std::string writeId = App::NewRandomId();
    // Stored before it starts, so that a crash during the first write leaves a row for the next
    // run. AddPending returns 0 on failure.
    if (!app_.Store().AddPending(path, kind, argument, writeId)) {
        // Kept in memory: it is sent and retried all the same, and lost only if the game stops first.
        if (!unstoredSaid_)
            Log::Error("Database -> A transaction could not be stored (" + app_.Store().LastError() +
                       "); it is sent from memory and lost if the game stops before it lands");
        unstoredSaid_ = true;
        unstored_.push_back({0, path, kind, argument, {}, writeId});
    }
    if (!durableHandlers_.count(kind)) Log::Warning("Database -> no handler for stored transactions of kind " + kind);
    ResumePending();
}

void Database::RegisterTransactionHandler(const std::string& kind, DurableHandler handler) {
    durableHandlers_[kind] = std::move(handler);
    if (app_.IsAvailable()) ResumePending();
}

// Can be called repeatedly: rows in runningStored_ are skipped, and unstored rows leave their list
// as they start.
void Database::ResumePending() {
    if (!app_.IsAvailable() || app_.GetAuth().IdToken().empty()) return;
    for (auto& row : app_.Store().Pending()) {
        if (!durableHandlers_.count(row.kind) || runningStored_.count(row.id)) continue;
        if (row.writeId.empty()) {
            // The new name is saved before the transaction starts, so that a restart repeats the
            // write under the same name and it still counts once.
            row.writeId = App::NewRandomId();
            app_.Store().SetPendingWriteId(row.id, row.writeId);
        }
        // StartTransaction takes its id from nextTransaction_, so this records the id it is about
        // to give: with the counter at 5, stored row 12 maps to 5. No other transaction may start
        // between these two lines.
        runningStored_[row.id] = nextTransaction_;
        StartDurable(row);
    }
    // These rows all have id 0, which runningStored_ could not tell apart, so leaving the list is
    // what keeps them from starting twice.
    std::erase_if(unstored_, [this](const ClientStore::PendingTransaction& row) {
        if (!durableHandlers_.count(row.kind)) return false;
        StartDurable(row);
        return true;
    });
}

void Database::StartDurable(const ClientStore::PendingTransaction& row) {
    // The handler and argument are copied into the closure, because the row may be gone when a
    // conflict runs the handler again.
    StartTransaction(row.path,
                     [handler = durableHandlers_[row.kind], argument = row.argument](MutableData& data) {
                         return handler(data, argument);
                     },
                     row.id, row.attempt, row.writeId, {}, true);
}

void Database::StartTransaction(const std::string& path, TransactionHandler handler, std::int64_t storedId,
                                std::string attempt, std::string writeId, net::TaskSource<TransactionOutcome> source,
                                bool durable) {
    std::uint64_t id = nextTransaction_++;
    auto& slot = transactions_[id];
    slot = std::make_unique<Transaction>(*this, id, path, std::move(handler), storedId, durable, std::move(attempt),
                                         std::move(writeId), source);
    // The object is in the map before it starts, so that TransactionFinished can find it by id
    // however early it ends.
    slot->Start();
}

// Searched by value, since runningStored_ is keyed by stored id; a transaction without a stored
// row matches none. Dropping the entry lets ResumePending start the row again if it is still
// stored. The last erase destroys the Transaction, which must not be used afterwards.
void Database::TransactionFinished(std::uint64_t id) {
    for (auto it = runningStored_.begin(); it != runningStored_.end(); ++it) {
        if (it->second == id) {
            runningStored_.erase(it);
            break;
        }
    }
    transactions_.erase(id);
}

net::Task<> Database::SetRawJsonValue(const std::string& path, std::string json) {
    net::TaskSource<> source;
    // With exceptions off, bad text gives a discarded value. The parse is only a check: the body
    // sent is the caller's own text.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (!JsonPath::IsValidPath(path) || !app_.IsAvailable() || parsed.is_discarded()) {
        source.SetError(parsed.is_discarded() ? "not JSON" : InvalidPath(path));
        return source.GetTask();
    }
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "PUT";
    request.url = Url(path, "print=silent");
    request.headers = {"Content-Type: application/json"};
    request.body = std::move(json);
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    app_.Http().Send(std::move(request), [source](const net::HttpResponse& response) {
        if (response.Ok()) {
            source.SetResult({});
        } else {
            source.SetError(response.Describe());
        }
    });
    return source.GetTask();
}

}  // namespace engine::realtime
