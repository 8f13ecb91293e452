#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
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

// The database cannot be reached or cannot take work now: nothing is known to be committed,
// and a later call may succeed.
class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

// A shared store's log no longer holds every change after the one asked for (this process was
// cut off longer than the log is kept): what it holds of the tree must be taken anew.
class ChangesLost : public StoreUnavailable {
public:
    using StoreUnavailable::StoreUnavailable;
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
        int64_t lastSeq = 0;  // the last change of the log that `root` holds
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
    // Ids are kept per writer, whatever the traffic of a path: for 30 days (longer than a
    // client keeps a stored write), and the newest this many per writer.
    static constexpr int64_t kWriteIdsPerWriter = 10000;
    static constexpr int64_t kWriteIdSeconds = 30 * 24 * 60 * 60;

    // One committed write: the locations it set below `base`, as (path, stored value), and
    // whether it was a merge (a patch). `seq` orders the log.
    struct Change {
        int64_t seq = 0;
        std::string base;
        bool merged = false;
        std::vector<std::pair<std::string, Json>> entries;
    };
    // A decided write: what it sets, the settings that change with it, and its id when named.
    struct Write {
        Change change;
        Settings settings;
        std::optional<WriteId> applied;
    };
    // Whether that writer applied a write of that id on that path within the kept window.
    virtual bool WriteApplied(const WriteId& write) = 0;
    // A write of a batch, and the last change of the log in the tree it was decided on.
    struct BatchWrite {
        const Write* write = nullptr;
        int64_t decidedAt = 0;
    };
    // What became of a write of a batch: its place in the log, or none when it was not written,
    // either a repeat (its writer applied its id already) or stale (a change another process
    // committed after its decision is at, above or below its base: it is to be decided again).
    struct Committed {
        std::optional<int64_t> seq;
        bool stale = false;
    };
    struct CommittedBatch {
        std::vector<Change> others;  // committed by other processes after the earliest decision, in order
        std::vector<Committed> writes;
    };
    // Writes decided together (group commit), made durable while no other process of the store
    // can commit: those that still stand are appended in their order, with their settings and
    // ids, and committed, all or none. Throws ChangesLost (and commits nothing) when the log no
    // longer holds what came after a decision.
    virtual CommittedBatch CommitBatch(const std::vector<BatchWrite>& writes) = 0;
    // Whether other processes write this store too (and this one must follow its log).
    virtual bool Shared() const = 0;
    // What was committed after `seq`, in commit order: empty where this process is the only
    // writer. Throws ChangesLost when some of it is no longer kept (here and in a write's).
    virtual std::vector<Change> ChangesAfter(int64_t seq) = 0;
    // What the processes of a shared store tell each other they changed: the tree (its log),
    // the push messages, a setting changed through UpdateSetting.
    enum class Topic { Tree, Messages, Settings };
    // Wakes the follower of a shared store when another process commits.
    class ChangeSignal {
    public:
        virtual ~ChangeSignal() = default;
        // The topics signalled within `timeout` (none: it passed); throws StoreUnavailable when
        // the signal is lost.
        virtual std::set<Topic> Wait(std::chrono::milliseconds timeout) = 0;
    };
    virtual std::unique_ptr<ChangeSignal> ListenForChanges() = 0;
    // Replaces the snapshot by `root`, which holds the log up to `lastSeq`, and drops the log it
    // covers (a shared log is kept a while longer for the processes that follow it).
    virtual void Compact(const Json& root, int64_t lastSeq) = 0;

    // A secret every process of a shared store must agree on (the token secret, the admin
    // credential), made at first use; nullopt where the data folder keeps it.
    virtual std::optional<std::string> SharedSecret(const std::string& name) = 0;

    virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
    // The settings of those `keys` that are set, in the order asked, in one read.
    virtual Settings GetSettings(const std::vector<std::string>& keys) = 0;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;
    // Several settings in one transaction: all are kept or none; a key given twice keeps its
    // last value.
    virtual void SetSettings(const Settings& settings) = 0;
    // Replaces a setting by `change` of what it holds (nullopt: none), in one transaction that
    // other updates of it wait for, so that none made meanwhile by any process is lost; the
    // other processes of a shared store are signalled (Topic::Settings). Returns the new value.
    // What `change` throws leaves the setting as it was.
    using SettingChange = std::function<std::string(const std::optional<std::string>& stored)>;
    virtual std::string UpdateSetting(const std::string& key, const SettingChange& change) = 0;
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
    // A named event its installation sent before is dropped: each is stored once per id.
    virtual void InsertEvents(const std::vector<AnalyticsEvent>& events) = 0;
    virtual std::vector<AnalyticsEvent> Events() = 0;

    struct PushMessage {
        int64_t id = 0;
        std::string body;    // the message JSON text
        std::string device;  // empty: sent to every device
    };
    // `device` empty: sent to every device. Messages are numbered in commit order, so a reader
    // that has seen one has seen every message before it.
    virtual int64_t InsertMessage(const std::string& device, const std::string& body) = 0;
    // In order: those for `device` (and for every device), or with nullopt all of them.
    virtual std::vector<PushMessage> MessagesAfter(int64_t id, const std::optional<std::string>& device) = 0;
    virtual int64_t LastMessageId() = 0;
    virtual std::optional<int64_t> DeviceCursor(const std::string& device) = 0;
    // Moves the device's cursor forward to `id` (never back).
    virtual void AdvanceDeviceCursor(const std::string& device, int64_t id) = 0;
};

}  // namespace snortlock::backend
