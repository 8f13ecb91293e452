#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/net/Task.h"
#include "engine/net/realtime/DataSnapshot.h"
#include "engine/net/realtime/MutableData.h"

namespace engine::realtime {

class Database;
struct TransactionOutcome;

// A location in the database. Cheap to copy; valid while its Database lives.
class DatabaseReference {
public:
    using ChildHandler = std::function<void(const ChildChangedEventArgs&)>;
    using TransactionHandler = std::function<TransactionResult(MutableData&)>;

    DatabaseReference() = default;
    DatabaseReference(Database* database, std::string path);

    // The reference at a relative path ("a/b" is two levels down).
    DatabaseReference Child(std::string_view path) const;
    // The last segment, empty at the root.
    std::string Key() const;
    const std::string& Path() const { return path_; }

    // Handlers run on the main thread. A new child-added handler first sees every child that
    // already exists, then each later one. A database error (the rules refused or stopped the
    // read) is the last event a handler gets: it is not subscribed again.
    std::uint64_t SubscribeChildAdded(ChildHandler handler) const;
    std::uint64_t SubscribeChildChanged(ChildHandler handler) const;
    std::uint64_t SubscribeChildRemoved(ChildHandler handler) const;
    void Unsubscribe(std::uint64_t id) const;

    // The handler may run several times (once per conflicting write) and must touch only the
    // data it is given.
    net::Task<TransactionOutcome> RunTransaction(TransactionHandler handler) const;
    // Kept in the client's store until it commits, across failures and restarts.
    void RunDurableTransaction(const std::string& kind, const std::string& argument) const;
    net::Task<> SetRawJsonValueAsync(std::string json) const;

private:
    Database* database_ = nullptr;
    std::string path_;
};

}  // namespace engine::realtime
