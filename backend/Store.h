#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/JsonTree.h"

struct sqlite3;

namespace snortlock::backend {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The disk, or the file size this process may write, is full: nothing of the call was
// committed, and the same call may succeed once space frees.
class StorageFull : public StoreError {
public:
    using StoreError::StoreError;
};

// The server's durable state in one SQLite file (WAL): the tree as a snapshot plus a log of
// the writes since, accounts, analytics events, push messages and settings. Every call
// commits before it returns, so an acknowledged write survives a killed process.
// Thread-safe (one connection behind a mutex).
class Store {
public:
    explicit Store(const std::string& file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    struct LoadedTree {
        Json root;
        int64_t logEntries = 0;
    };
    // A stored write whose path is no longer a valid location (a key that is not UTF-8, kept
    // by an older server) is left out and logged, so the tree can still be served.
    LoadedTree LoadTree();
    using Settings = std::vector<std::pair<std::string, std::string>>;
    // A write a client named, so that a repeat of it is known after the write landed. The
    // writer is the signed-in uid ("admin" for the admin).
    struct WriteId {
        std::string writer;
        std::string path;
        std::string id;
    };
    // The writes of one request, as (path, stored value), and the settings that change with
    // them, in one transaction; with `applied`, the write's id is kept in it too. Returns the
    // log position of its last write (0 when it logged none).
    int64_t AppendWrites(const std::vector<std::pair<std::string, Json>>& writes, const Settings& settings = {},
                      const WriteId* applied = nullptr);
    // Whether that writer applied a write of that id on that path within the kept window.
    bool WriteApplied(const WriteId& write);
    // Ids are kept per writer, whatever the traffic of a path: for 30 days (longer than a
    // client keeps a stored write), and the newest this many per writer.
    static constexpr int64_t kWriteIdsPerWriter = 10000;
    static constexpr int64_t kWriteIdSeconds = 30 * 24 * 60 * 60;
    // Replaces the snapshot by `root`, which holds every logged write up to position
    // `lastSeq` (and none after), and drops the log it covers.
    void Compact(const Json& root, int64_t lastSeq);

    std::optional<std::string> GetSetting(const std::string& key);
    void SetSetting(const std::string& key, const std::string& value);

    void InsertUser(const std::string& uid, const std::string& refreshHash, int64_t createdAt);
    std::optional<std::string> FindUserByRefreshHash(const std::string& refreshHash);

    struct AnalyticsEvent {
        std::string name;
        Json params;
        std::string user;
        std::string time;
        std::string id;  // the client's name for the event, "" for none
    };
    // A named event its user sent before is dropped: each is stored once per (user, id).
    void InsertEvents(const std::vector<AnalyticsEvent>& events);
    std::vector<AnalyticsEvent> Events();

    struct PushMessage {
        int64_t id = 0;
        std::string body;  // the message JSON text
    };
    // `device` empty: sent to every device.
    int64_t InsertMessage(const std::string& device, const std::string& body);
    std::vector<PushMessage> MessagesAfter(int64_t id, const std::string& device);
    int64_t LastMessageId();
    std::optional<int64_t> DeviceCursor(const std::string& device);
    // Moves the device's cursor forward to `id` (never back).
    void AdvanceDeviceCursor(const std::string& device, int64_t id);

private:
    class Statement;
    void Exec(const char* sql);
    bool HasColumn(const char* table, const char* column);
    void PutSetting(const std::string& key, const std::string& value);
    template <typename F>
    void InTransaction(F&& body);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace snortlock::backend
