#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/DamagedStore.h"

struct sqlite3;

namespace engine::realtime {

// The client's durable state in one owner-only SQLite file: settings it learned (user,
// installation id, activated configuration) and the queues that must survive a crash
// (verdict transactions not yet committed, analytics events not yet sent).
class ClientStore {
public:
    struct PendingTransaction {
        std::int64_t id = 0;
        std::string path;
        std::string kind;
        std::string argument;
        std::string attempt;  // JSON of the last write sent, empty when none
        std::string writeId;  // names every write of this transaction, so a repeat counts once
    };
    struct QueuedEvent {
        std::int64_t id = 0;
        std::string json;
    };

    ClientStore() = default;
    ~ClientStore();
    ClientStore(const ClientStore&) = delete;
    ClientStore& operator=(const ClientStore&) = delete;

    // Opens (creating) the file; empty on success, else why not. A file that is no readable
    // store is kept aside as "*.corrupt" and replaced by a fresh one, which gets every setting,
    // queued transaction and event SQLite could still read of the old.
    std::string Open(const std::string& path);
    bool IsOpen() const { return db_ != nullptr; }

    std::optional<std::string> Get(const std::string& key) const;
    void Put(const std::string& key, const std::string& value);
    void Erase(const std::string& key);

    // The new row's id; 0 when it could not be stored (a full or failing disk; LastError says).
    std::int64_t AddPending(const std::string& path, const std::string& kind, const std::string& argument,
                            const std::string& writeId);
    void SetPendingAttempt(std::int64_t id, const std::string& attempt);
    // For a transaction stored before writes were named.
    void SetPendingWriteId(std::int64_t id, const std::string& writeId);
    void RemovePending(std::int64_t id);
    std::vector<PendingTransaction> Pending() const;

    void AddEvent(const std::string& json);
    std::vector<QueuedEvent> Events(int limit) const;
    void RemoveEventsThrough(std::int64_t id);
    std::int64_t EventCount() const;
    const std::string& LastError() const { return lastError_; }

private:
    struct Salvage {
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<PendingTransaction> pending;
        std::vector<std::string> events;
    };
    StoreLoad Load(const std::string& path);
    static Salvage ReadWhatRemains(const std::string& path);
    void Restore(const Salvage& salvaged);
    void Exec(const char* sql);
    bool HasColumn(const char* table, const char* column) const;

    sqlite3* db_ = nullptr;
    std::string lastError_;
};

}  // namespace engine::realtime
