#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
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
#include "backend/SharedRead.h"
#include "backend/Store.h"

namespace snortlock::backend {

// The realtime JSON tree: reads, atomic (conditional) writes made durable in the Store before
// they are acknowledged, and the event streams of every listened location.
class Database {
public:
    // The log is folded into the snapshot once `compactAfter` locations were written to it.
    Database(Store& store, int64_t compactAfter);
    ~Database();

    struct Snapshot {
        Json value;  // wire form
        std::string etag;  // empty: not computed (JsonTree::EtagOfRendered of value, when asked)
    };
    // The value at `path`; its ETag is left to the caller, off the lock.
    // What this process holds; over a shared store, CatchUp first for every write acknowledged
    // by any process.
    Snapshot Read(const DbPath& path) const;
    // Calls `look` with the stored value at `path` (null when none), under the read lock: for
    // readers inside the server that need no wire form or ETag. `look` must be brief.
    void Inspect(const DbPath& path, const std::function<void(const Json& stored)>& look) const;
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
    // Over a shared store: applies and publishes what other processes committed since the last
    // change applied (reads do this first, so they see every write acknowledged anywhere).
    // Concurrent calls share a read of the log that started after each of them was made. With
    // the store out of reach, reads go on from memory. When the store's log no longer holds all
    // of it, takes the tree anew and ends every stream (its reader reconnects to a whole put).
    void CatchUp();
    // Ends every stream; a stream opened after takes the tree as it is then.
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
    // Reads the store's log after the last change applied, and applies what it holds.
    void FollowLog();
    // The tree as the store holds it now, in place of the one that missed changes after `stale`
    // (unless another thread took it anew meanwhile).
    void Reload(int64_t stale);
    // Under the write lock: applies and publishes changes committed elsewhere, in their order.
    void ApplyChanges(const std::vector<Store::Change>& changes);
    Outcome Apply(const DbPath& base, Entries entries, bool merged, const std::optional<std::string>& ifMatch,
                  const Permission& allowed, const WriteName& name, bool etagWanted);
    // The answer to the repeat of a write that landed: what the store holds at `base` now.
    Outcome Repeated(const DbPath& base);
    // A write decided under the write lock: what it writes, and what became of it.
    struct Decided {
        DbPath base;
        Entries entries;
        bool merged = false;
        bool etagWanted = false;
        Store::Write durable;
        int64_t decidedAt = 0;  // the last change of the store's log in the tree it was decided on
        std::optional<int64_t> seq;  // once committed: its place in the log
        bool done = false;  // under committerMutex_
        // Done without being written: its id was applied already, or another process changed its
        // location after it was decided (it is to be decided again).
        bool repeated = false;
        bool stale = false;
        std::exception_ptr error;
        std::string etag;  // with etagWanted, of the base once written
    };
    static std::shared_ptr<Decided> Decide(DbPath base, Entries entries, bool merged, const Store::Settings& settings,
                                           const Store::WriteId* applied);
    // The write lock, to decide a write at `base` on what every process committed before this
    // call, with no decided write that is not yet durable at, above or below `base`.
    std::unique_lock<std::shared_mutex> LockToDecide(const DbPath& base);
    // Waits, under the write lock, until no decided write that is not yet durable is at, above
    // or below `base`: a write is decided on what the store holds.
    void AwaitLocation(std::unique_lock<std::shared_mutex>& lock, const DbPath& base);
    // Waits for the batch being committed to be done, or commits what is queued when none is.
    void AwaitTurnEnd();
    // Called under the write lock, which it releases: makes the write (and its id, when named)
    // durable together with those of concurrent requests (CommitDecided), then applies and
    // publishes it. Throws what the store threw; such a write is not in the tree and reaches no
    // listener. Returns with the write repeated or stale instead where it was.
    void MakeDurable(std::unique_lock<std::shared_mutex>& lock, const std::shared_ptr<Decided>& decided);
    // Commits every write decided so far in one transaction, unless another thread's batch
    // took `decided` already; returns once it is done (nullptr: once what was queued is).
    void CommitDecided(const std::shared_ptr<Decided>& decided);
    // In one transaction of the store: applies what other processes committed since the batch
    // was decided, leaves out the writes whose locations that changed (stale), and commits the
    // others, which get their seq or are found repeated.
    void CommitBatch(const std::vector<std::shared_ptr<Decided>>& batch);
    // Under the write lock: puts a durable write into the tree and publishes it.
    void ApplyDurable(const DbPath& base, const Entries& entries, bool merged);
    // After a write, without the write lock: folds the log into the snapshot once it is long.
    // A failure (a full disk) is retried on a growing back-off and never fails the write.
    void CompactIfDue();
    void Publish(const DbPath& base, const Entries& entries, bool merged);
    std::string EventFor(const ListenerIndex::Reached& reached, const DbPath& base, const Entries& entries,
                         bool merged) const;

    Store& store_;
    const int64_t compactAfter_;
    mutable std::shared_mutex treeMutex_;
    JsonTree tree_;
    int64_t logEntries_ = 0;  // changed under the write lock, or under a read lock and compactMutex_
    uint64_t version_ = 0;    // writes committed, counted under the write lock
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
    int64_t appliedSeq_ = 0;  // the last change of the store's log in tree_; under treeMutex_
    // Catch-ups of concurrent requests share one read of the log.
    SharedRead catchUp_;
    // Group commit, under treeMutex_: writes decided and not yet taken into a batch, and those
    // not yet durable (whose locations other writes wait for).
    std::vector<std::shared_ptr<Decided>> queued_;
    std::vector<std::shared_ptr<Decided>> pending_;
    // Whose turn it is to commit (CommitTurn), and the writes' done flags: under committerMutex_.
    class CommitTurn;
    std::mutex committerMutex_;
    std::condition_variable committed_;
    bool committing_ = false;
    uint64_t turnsEnded_ = 0;
    std::mutex reloadMutex_;  // one Reload at a time
};

}  // namespace snortlock::backend
