#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "backend/Auth.h"
#include "backend/DbPath.h"
#include "backend/EventQueue.h"
#include "backend/JsonTree.h"
#include "backend/ListenerIndex.h"
#include "backend/ReadReplica.h"
#include "backend/Store.h"

namespace snortlock::backend {

// The realtime JSON tree: reads, atomic (conditional) writes made durable in the Store before
// they are acknowledged, and the event streams of every listened location.
class Database {
public:
    explicit Database(Store& store);
    ~Database();

    struct Snapshot {
        Json value;  // wire form
        std::string etag;  // empty: not computed (JsonTree::EtagOfRendered of value, when asked)
    };
    // The value at `path`; its ETag is left to the caller, off the lock.
    Snapshot Read(const DbPath& path) const;
    // The value at `path` as JSON text (wire form). A large one (a table at the top of the
    // tree, or one of many children) is written from the read replica, off the write lock.
    std::string ReadText(const DbPath& path) const;

    // The locations a write sets, with the stored values they get.
    using Entries = std::vector<std::pair<DbPath, Json>>;
    // Asked with all the locations of a write and the tree before it; false refuses it whole.
    using Permission = std::function<bool(const Entries& entries, const JsonTree& tree)>;

    enum class Status { Written, Refused, EtagMismatch };
    struct Outcome {
        Status status;
        // The value at the path now (mismatch, repeat), or as written: a PUT's value, without
        // rendering the rest of the tree; a PATCH's only with `etagWanted`, its ETag alone.
        Snapshot current;
        bool repeated = false;  // Written: the write id was applied before, nothing was written now
    };
    // A client's name for its write: `id` (empty: unnamed) as one `writer` sent it.
    struct WriteName {
        std::string writer;
        std::string id;
    };
    // PUT (and DELETE as a null value). Throws BadValue for a value the tree cannot hold, and
    // StoreError (StorageFull when the disk is) for a write that could not be made durable;
    // such a write is not in the tree and reaches no listener. A named write, applied once, is
    // kept (durably, with the write) and a repeat of it by the same writer on the same path is
    // answered as written without being applied again.
    Outcome Put(const DbPath& path, const Json& value, const std::optional<std::string>& ifMatch,
                const Permission& allowed, const WriteName& name = {});
    // PATCH: each member (a key or a relative path) is set below `path`, all or none. Listeners
    // at or above `path` get one patch event with the members as they were given.
    Outcome Patch(const DbPath& path, const Json& members, const Permission& allowed, bool etagWanted = false);

    // Whether `reader` may read `location` under the rules in force.
    using ReadCheck = std::function<bool(const Auth& reader, const DbPath& location)>;
    // A stream of `path`: its first event is the whole subtree, then every change. nullptr when
    // `allowed` refuses the reader. It is asked under the lock EndStreamsNotAllowed takes, so a
    // rule change cannot miss a stream that opens meanwhile.
    std::shared_ptr<EventQueue> Subscribe(const DbPath& path, const Auth& reader, const ReadCheck& allowed);
    void Unsubscribe(const std::shared_ptr<EventQueue>& queue);
    size_t StreamCount() const;
    void EndStreams();
    // After the rules changed: ends every stream whose reader `allowed` now refuses, with
    // `lastEvent` after what it already has queued. Returns how many were ended.
    size_t EndStreamsNotAllowed(const ReadCheck& allowed, const std::string& lastEvent);

    // Rewrites every string that starts with `from` to start with `to` instead, in the same
    // transaction as `settings`: both change or neither does.
    void RebaseStrings(const std::string& from, const std::string& to, const Store::Settings& settings);

private:
    using Clock = std::chrono::steady_clock;

    Snapshot SnapshotAt(const DbPath& path) const;
    Outcome Apply(const DbPath& base, Entries entries, bool merged, const std::optional<std::string>& ifMatch,
                  const Permission& allowed, const WriteName& name, bool etagWanted);
    // Under the write lock: makes the entries (and the write's id, when named) durable, then
    // applies and publishes them.
    void Commit(const DbPath& base, const Entries& entries, bool merged, const Store::Settings& settings,
                const Store::WriteId* applied = nullptr);
    // After a write, without the write lock: folds the log into the snapshot once it is long,
    // from the read replica, so writers go on meanwhile. A failure (a full disk) is retried on a
    // growing back-off and never fails the write.
    void CompactIfDue();
    void Publish(const DbPath& base, const Entries& entries, bool merged);
    std::string EventFor(const ListenerIndex::Reached& reached, const DbPath& base, const Entries& entries,
                         bool merged) const;

    Store& store_;
    mutable std::shared_mutex treeMutex_;
    JsonTree tree_;
    std::atomic<int64_t> logEntries_{0};  // logged since the last compaction
    uint64_t version_ = 0;                // writes committed, counted under the write lock
    std::unique_ptr<ReadReplica> replica_;
    std::mutex compactMutex_;
    Clock::duration compactBackoff_{};
    Clock::time_point compactRetryAt_{};
    // Under listenersMutex_: removes the streams that closed meanwhile.
    void ForgetClosed() const;

    mutable std::mutex listenersMutex_;
    mutable ListenerIndex listeners_;
    // Streams that closed while a write held listenersMutex_: thousands closing at once wait on
    // no lock, and are forgotten by the next holder (kept alive until then, so that a new
    // stream cannot take a closed one's place in the index).
    mutable std::mutex closedMutex_;
    mutable std::vector<std::shared_ptr<EventQueue>> closed_;
};

}  // namespace snortlock::backend
