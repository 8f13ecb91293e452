#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/JsonTree.h"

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

// The server's durable state: the tree as a snapshot plus a log of the writes since, accounts,
// analytics events, push messages and settings. Every call commits before it returns, so an
// acknowledged write survives a killed process. Implementations are thread-safe.
class Store {
public:
    virtual ~Store() = default;

    struct LoadedTree {
        Json root;
        int64_t logEntries = 0;
    };
    // A stored write whose path is no longer a valid location (a key that is not UTF-8, kept
    // by an older server) is left out and logged, so the tree can still be served.
    virtual LoadedTree LoadTree() = 0;
    using Settings = std::vector<std::pair<std::string, std::string>>;
    // A write a client named, so that a repeat of it is known after the write landed. The
    // writer is the signed-in uid ("admin" for the admin).
    struct WriteId {
        std::string writer;
        std::string path;
        std::string id;
    };
    // The writes of one request, as (path, stored value), and the settings that change with
    // them, in one transaction; with `applied`, the write's id is kept in it too.
    virtual void AppendWrites(const std::vector<std::pair<std::string, Json>>& writes, const Settings& settings = {},
                              const WriteId* applied = nullptr) = 0;
    // Whether that writer applied a write of that id on that path within the kept window.
    virtual bool WriteApplied(const WriteId& write) = 0;
    // Ids are kept per writer, whatever the traffic of a path: for 30 days (longer than a
    // client keeps a stored write), and the newest this many per writer.
    static constexpr int64_t kWriteIdsPerWriter = 10000;
    static constexpr int64_t kWriteIdSeconds = 30 * 24 * 60 * 60;
    // Replaces the snapshot by `root` and drops the log it covers.
    virtual void Compact(const Json& root) = 0;

    virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;
    // Every setting whose key starts with `prefix`, ordered by key.
    virtual Settings SettingsWithPrefix(const std::string& prefix) = 0;

    virtual void InsertUser(const std::string& uid, const std::string& refreshHash, int64_t createdAt) = 0;
    virtual std::optional<std::string> FindUserByRefreshHash(const std::string& refreshHash) = 0;

    struct AnalyticsEvent {
        std::string name;
        Json params;
        std::string user;
        std::string time;
        std::string id;  // the client's name for the event, "" for none
    };
    // A named event its user sent before is dropped: each is stored once per (user, id).
    virtual void InsertEvents(const std::vector<AnalyticsEvent>& events) = 0;
    virtual std::vector<AnalyticsEvent> Events() = 0;

    struct PushMessage {
        int64_t id = 0;
        std::string body;  // the message JSON text
    };
    // `device` empty: sent to every device.
    virtual int64_t InsertMessage(const std::string& device, const std::string& body) = 0;
    virtual std::vector<PushMessage> MessagesAfter(int64_t id, const std::string& device) = 0;
    virtual int64_t LastMessageId() = 0;
    virtual std::optional<int64_t> DeviceCursor(const std::string& device) = 0;
    // Moves the device's cursor forward to `id` (never back).
    virtual void AdvanceDeviceCursor(const std::string& device, int64_t id) = 0;
};

}  // namespace snortlock::backend
