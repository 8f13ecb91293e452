#include "backend/Database.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

constexpr std::chrono::seconds kFirstCompactBackoff{1};
constexpr std::chrono::seconds kLongestCompactBackoff{60};
// A read of an object with more children than this is large: written from the replica.
constexpr size_t kLargeChildren = 256;

std::string Frame(const char* name, const DbPath& relative, const Json& data) {
    // Written by hand to keep the hosted service's member order: path, then data.
    return EventQueue::Format(name, "{\"path\":" + Json(relative.ToString()).dump() + ",\"data\":" + data.dump() + "}");
}

// Gathers the changes without making them, so the tree is not modified while it is walked. Only
// strings that start with from are taken: with "old/" and "new/", "old/x" becomes "new/x" and
// "my/old/x" stays.
void CollectStrings(const Json& node, const DbPath& at, const std::string& from, const std::string& to,
                    std::vector<std::pair<DbPath, Json>>& out) {
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        if (text.starts_with(from)) out.emplace_back(at, to + text.substr(from.size()));
    } else if (node.is_object()) {
        for (const auto& [key, child] : node.items()) CollectStrings(child, at.Child(key), from, to, out);
    }
}

// A patch member's name: the path below the patched location, without the leading slash.
std::string MemberName(const DbPath& from, const DbPath& at) { return from.RelativePathOf(at).ToString().substr(1); }

}  // namespace

Database::Database(Store& store, int64_t compactAfter)
    : store_(store), compactAfter_(compactAfter), catchUp_([this] { FollowLog(); }) {
    auto loaded = store_.LoadTree();
    tree_.Set(DbPath(), loaded.root);
    logEntries_ = loaded.logEntries;
    appliedSeq_ = loaded.lastSeq;
    replica_ = std::make_unique<ReadReplica>(tree_.Root());
}

Database::~Database() = default;

Database::Snapshot Database::Read(const DbPath& path) const {
    std::shared_lock lock(treeMutex_);
    const Json* node = tree_.Find(path);
    return {node ? JsonTree::Render(*node) : Json(), {}};
}

void Database::Inspect(const DbPath& path, const std::function<void(const Json& stored)>& look) const {
    static const Json none;
    std::shared_lock lock(treeMutex_);
    const Json* node = tree_.Find(path);
    look(node ? *node : none);
}

std::string Database::ReadText(const DbPath& path) const {
    std::shared_lock lock(treeMutex_);
    const Json* node = tree_.Find(path);
    if (!node) return "null";
    bool large = node->is_object() && (path.Depth() <= 1 || node->size() > kLargeChildren);
    if (!large) return JsonTree::RenderText(*node);
    uint64_t version = version_;
    lock.unlock();
    return replica_->RenderText(path, version);
}

void Database::CatchUp() {
    if (store_.Shared()) catchUp_.Run();
}

void Database::FollowLog() {
    int64_t after = 0;
    {
        std::shared_lock lock(treeMutex_);
        after = appliedSeq_;
    }
    std::vector<Store::Change> changes;
    try {
        changes = store_.ChangesAfter(after);
    } catch (const ChangesLost&) {
        return Reload(after);
    } catch (const StoreError&) {
        return;  // the change log's follower says so once
    }
    if (changes.empty()) return;
    std::unique_lock lock(treeMutex_);
    ApplyChanges(changes);
}

void Database::Reload(int64_t stale) {
    std::lock_guard reloading(reloadMutex_);
    Store::LoadedTree loaded;
    try {
        {
            std::shared_lock lock(treeMutex_);
            if (appliedSeq_ != stale) return;
        }
        loaded = store_.LoadTree();
    } catch (const StoreError&) {
        return;  // tried again at the next catch-up
    }
    std::unique_lock lock(treeMutex_);
    tree_.Set(DbPath(), loaded.root);
    replica_->Apply(++version_, {{DbPath(), std::move(loaded.root)}});
    logEntries_ = loaded.logEntries;
    appliedSeq_ = loaded.lastSeq;
    EndStreams();
    engine::Log::Warning("Database -> the change log no longer holds what this process missed after change " +
                         std::to_string(stale) + ": took the tree anew and ended its streams");
}

void Database::ApplyChanges(const std::vector<Store::Change>& changes) {
    for (const auto& change : changes) {
        // A writer here may have applied it already, with all before it.
        if (change.seq <= appliedSeq_) continue;
        auto base = DbPath::Parse(change.base);
        Entries entries;
        for (const auto& [path, value] : change.entries) {
            auto at = DbPath::Parse(path);
            if (at) entries.emplace_back(std::move(*at), value);
        }
        for (const auto& [at, value] : entries) tree_.Set(at, value);
        replica_->Apply(++version_, entries);
        if (base) Publish(*base, entries, change.merged);
        appliedSeq_ = change.seq;
    }
}

// The caller must hold treeMutex_, shared or exclusive. An absent location reads as null with the
// etag of null, so a conditional write can require that nothing is there yet.
Database::Snapshot Database::SnapshotAt(const DbPath& path) const {
    const Json* node = tree_.Find(path);
    if (!node) return {Json(), JsonTree::Etag(Json())};
    Json rendered = JsonTree::Render(*node);
    std::string etag = JsonTree::EtagOfRendered(rendered);
    return {std::move(rendered), std::move(etag)};
}

Database::Outcome Database::Put(const DbPath& path, const Json& value, const std::optional<std::string>& ifMatch,
                                const Permission& allowed, const WriteName& name) {
    return Apply(path, {{path, JsonTree::Normalize(value)}}, false, ifMatch, allowed, name, false);
}

Database::Outcome Database::Patch(const DbPath& path, const Json& members, const Permission& allowed,
                                  bool etagWanted) {
    if (!members.is_object()) throw BadValue("a patch must be an object");
    Entries entries;
    for (const auto& [key, value] : members.items()) {
        auto relative = DbPath::Parse(key);
        if (!relative || relative->IsRoot()) throw BadValue("invalid key in patch: " + key);
        entries.emplace_back(path.Join(*relative), JsonTree::Normalize(value));
    }
    // In key order a location comes right before the ones below it, so neighbours tell.
    std::vector<const DbPath*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries) sorted.push_back(&entry.first);
    std::sort(sorted.begin(), sorted.end(),
              [](const DbPath* a, const DbPath* b) { return a->Segments() < b->Segments(); });
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i - 1]->IsAtOrAbove(*sorted[i]))
            throw BadValue("overlapping paths in patch: " + sorted[i]->ToString());
    return Apply(path, std::move(entries), true, std::nullopt, allowed, {}, etagWanted);
}

Database::Outcome Database::Apply(const DbPath& base, Entries entries, bool merged,
                                  const std::optional<std::string>& ifMatch, const Permission& allowed,
                                  const WriteName& name, bool etagWanted) {
    const Store::WriteId named{name.writer, base.ToString(), name.id};
    const Store::WriteId* applied = name.id.empty() ? nullptr : &named;
    for (;;) {
        auto lock = LockToDecide(base);
        std::optional<Outcome> refused;
        if (ifMatch) {
            Snapshot current = SnapshotAt(base);
            if (current.etag != *ifMatch) refused = Outcome{Status::EtagMismatch, std::move(current)};
        }
        if (!refused && allowed && !allowed(entries, tree_)) refused = Outcome{Status::Refused, {}};
        if (refused) {
            lock.unlock();
            // The repeat of a landed write finds the value moved on: it is answered as written.
            if (applied && store_.WriteApplied(*applied)) return Repeated(base);
            return std::move(*refused);
        }
        auto decided = Decide(base, std::move(entries), merged, {}, applied);
        decided->etagWanted = merged && etagWanted;
        MakeDurable(lock, decided);
        if (decided->stale) {
            entries = std::move(decided->entries);
            continue;
        }
        if (decided->repeated) return Repeated(base);
        // A PUT's location now holds what it wrote: the answer needs nothing else of the tree.
        Snapshot after{Json(), decided->etag};
        if (!merged) after.value = JsonTree::Render(decided->entries.front().second);
        CompactIfDue();
        return {Status::Written, std::move(after)};
    }
}

Database::Outcome Database::Repeated(const DbPath& base) {
    CatchUp();
    std::shared_lock lock(treeMutex_);
    return {Status::Written, SnapshotAt(base), true};
}

std::shared_ptr<Database::Decided> Database::Decide(DbPath base, Entries entries, bool merged,
                                                    const Store::Settings& settings, const Store::WriteId* applied) {
    auto decided = std::make_shared<Decided>();
    decided->durable.change = {0, base.ToString(), merged, {}};
    decided->durable.change.entries.reserve(entries.size());
    for (const auto& [at, value] : entries) decided->durable.change.entries.emplace_back(at.ToString(), value);
    decided->durable.settings = settings;
    if (applied) decided->durable.applied = *applied;
    decided->base = std::move(base);
    decided->entries = std::move(entries);
    decided->merged = merged;
    return decided;
}

std::unique_lock<std::shared_mutex> Database::LockToDecide(const DbPath& base) {
    // What other processes wrote comes first.
    CatchUp();
    std::unique_lock lock(treeMutex_);
    AwaitLocation(lock, base);
    return lock;
}

void Database::AwaitLocation(std::unique_lock<std::shared_mutex>& lock, const DbPath& base) {
    auto busy = [&] {
        return std::any_of(pending_.begin(), pending_.end(), [&](const auto& decided) {
            return decided->base.IsAtOrAbove(base) || base.IsAtOrAbove(decided->base);
        });
    };
    while (busy()) {
        lock.unlock();
        AwaitTurnEnd();
        lock.lock();
    }
}

void Database::AwaitTurnEnd() {
    {
        std::unique_lock lock(committerMutex_);
        if (committing_) {
            // The running turn may settle the location: it is looked at again before anything
            // more is committed (an empty turn per waiter would only wake them all).
            const uint64_t seen = turnsEnded_;
            committed_.wait(lock, [&] { return turnsEnded_ != seen; });
            return;
        }
    }
    CommitDecided(nullptr);  // what is queued
}

void Database::MakeDurable(std::unique_lock<std::shared_mutex>& lock, const std::shared_ptr<Decided>& decided) {
    decided->decidedAt = appliedSeq_;
    queued_.push_back(decided);
    pending_.push_back(decided);
    lock.unlock();
    CommitDecided(decided);
    if (decided->error) std::rethrow_exception(decided->error);
}

// The one thread at a time that commits a batch (or compacts the log), so that batches commit,
// and are published, in order. A write's waiter wakes when its batch is done: it does not queue
// for the turn behind later batches only to find its own was committed.
class Database::CommitTurn {
public:
    // Waits for the turn; none is taken once `decided` is done meanwhile.
    CommitTurn(Database& database, const Decided* decided) : database_(database) {
        std::unique_lock lock(database_.committerMutex_);
        database_.committed_.wait(lock, [&] { return !database_.committing_ || (decided && decided->done); });
        taken_ = !(decided && decided->done);
        database_.committing_ = database_.committing_ || taken_;
    }
    ~CommitTurn() {
        if (!taken_) return;
        std::lock_guard lock(database_.committerMutex_);
        for (const auto& write : batch) write->done = true;
        database_.committing_ = false;
        ++database_.turnsEnded_;
        database_.committed_.notify_all();
    }
    CommitTurn(const CommitTurn&) = delete;
    CommitTurn& operator=(const CommitTurn&) = delete;
    bool Taken() const { return taken_; }

    std::vector<std::shared_ptr<Decided>> batch;  // done once the turn ends

private:
    Database& database_;
    bool taken_ = false;
};

void Database::CommitDecided(const std::shared_ptr<Decided>& decided) {
    CommitTurn turn(*this, decided.get());
    if (!turn.Taken()) return;
    auto& batch = turn.batch;
    {
        std::unique_lock lock(treeMutex_);
        batch.swap(queued_);
    }
    if (batch.empty()) return;
    try {
        CommitBatch(batch);
    } catch (...) {
        // The writes of a batch are of distinct locations: where this process alone writes, one
        // the store cannot take (a full disk) fails alone, and the others commit one by one. A
        // shared store's failed commit may have landed: none is tried again.
        for (const auto& write : batch) {
            try {
                if (batch.size() > 1 && !store_.Shared()) CommitBatch({write});
                else throw;
            } catch (...) {
                write->error = std::current_exception();
            }
        }
    }
    std::unique_lock lock(treeMutex_);
    for (const auto& write : batch) {
        // A catch-up may have applied it from the log already, with all before it.
        bool written = !write->error && write->seq && (!store_.Shared() || *write->seq > appliedSeq_);
        if (written) {
            ApplyDurable(write->base, write->entries, write->merged);
            appliedSeq_ = std::max(appliedSeq_, *write->seq);
        }
        if (write->etagWanted && write->seq) write->etag = SnapshotAt(write->base).etag;
        std::erase(pending_, write);
    }
}

void Database::CommitBatch(const std::vector<std::shared_ptr<Decided>>& batch) {
    std::vector<Store::BatchWrite> writes;
    writes.reserve(batch.size());
    for (const auto& write : batch) writes.push_back({&write->durable, write->decidedAt});
    auto committed = store_.CommitBatch(writes);
    std::unique_lock lock(treeMutex_);
    // Before the batch's own changes, which come after them in the log.
    ApplyChanges(committed.others);
    for (size_t i = 0; i < batch.size(); ++i) {
        batch[i]->seq = committed.writes[i].seq;
        batch[i]->stale = committed.writes[i].stale;
        batch[i]->repeated = !batch[i]->seq && !batch[i]->stale;
    }
}

void Database::ApplyDurable(const DbPath& base, const Entries& entries, bool merged) {
    for (const auto& [at, value] : entries) tree_.Set(at, value);
    replica_->Apply(++version_, entries);
    logEntries_ += static_cast<int64_t>(entries.size());
    Publish(base, entries, merged);
}

void Database::CompactIfDue() {
    std::unique_lock lock(compactMutex_, std::try_to_lock);
    if (!lock) return;
    {
        std::shared_lock treeLock(treeMutex_);
        if (logEntries_ < compactAfter_ || Clock::now() < compactRetryAt_) return;
    }
    // No batch is between its commit and the tree; readers go on while the snapshot is
    // written; writers wait, so it matches the log.
    CommitTurn turn(*this, nullptr);
    std::shared_lock treeLock(treeMutex_);
    try {
        store_.Compact(tree_.Root(), appliedSeq_);
        logEntries_ = 0;
        compactBackoff_ = {};
    } catch (const std::exception& error) {
        // The writes are in the log already; only the restart gets slower until this succeeds.
        compactBackoff_ = std::clamp<Clock::duration>(compactBackoff_ * 2, kFirstCompactBackoff, kLongestCompactBackoff);
        compactRetryAt_ = Clock::now() + compactBackoff_;
        engine::Log::Warning(std::string("Database -> compacting the log failed (") + error.what() + "); next try in " +
                             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(compactBackoff_).count()) +
                             " s");
    }
}

std::string Database::EventFor(const ListenerIndex::Reached& reached, const DbPath& base, const Entries& entries,
                               bool merged) const {
    const DbPath& location = reached.listeners->location;
    if (reached.atOrAboveBase) {
        if (merged) {
            Json data = Json::object();
            for (const auto& [at, value] : entries) data[MemberName(base, at)] = JsonTree::Render(value);
            return Frame("patch", location.RelativePathOf(base), data);
        }
        std::string text;
        for (const auto& [at, value] : entries)
            text += Frame("put", location.RelativePathOf(at), JsonTree::Render(value));
        return text;
    }
    if (reached.replaced) return Frame("put", DbPath(), JsonTree::Render(tree_.Get(location)));
    // The write is above the listened location: send what changed inside it.
    std::string text;
    Json members = Json::object();
    for (size_t e : reached.inside) {
        const auto& [at, value] = entries[e];
        if (merged) members[MemberName(location, at)] = JsonTree::Render(value);
        else text += Frame("put", location.RelativePathOf(at), JsonTree::Render(value));
    }
    if (!members.empty()) return Frame("patch", DbPath(), members);
    return text;
}

void Database::Publish(const DbPath& base, const Entries& entries, bool merged) {
    std::lock_guard lock(listenersMutex_);
    ForgetClosed();
    for (const auto& reached : listeners_.Reach(base, entries)) {
        std::string text = EventFor(reached, base, entries, merged);
        if (text.empty()) continue;
        auto& group = *reached.listeners;
        group.snapshot.reset();
        auto event = std::make_shared<const std::string>(std::move(text));
        for (auto& stream : group.streams) stream.queue->Push(event);
    }
}

std::shared_ptr<EventQueue> Database::Subscribe(const DbPath& path, const Auth& reader, const ReadCheck& allowed) {
    CatchUp();
    auto queue = std::make_shared<EventQueue>();
    std::shared_lock treeLock(treeMutex_);
    std::lock_guard lock(listenersMutex_);
    ForgetClosed();
    if (!allowed(reader, path)) return nullptr;
    auto& group = listeners_.Add(path, {queue, reader});
    if (!group.snapshot)
        group.snapshot = std::make_shared<const std::string>(Frame("put", DbPath(), JsonTree::Render(tree_.Get(path))));
    queue->Push(group.snapshot);
    return queue;
}

void Database::Unsubscribe(const std::shared_ptr<EventQueue>& queue) {
    {
        std::lock_guard lock(closedMutex_);
        closed_.push_back(queue);
    }
    std::unique_lock lock(listenersMutex_, std::try_to_lock);
    if (lock) ForgetClosed();
}

void Database::ForgetClosed() const {
    std::vector<std::shared_ptr<EventQueue>> closed;
    {
        std::lock_guard lock(closedMutex_);
        closed.swap(closed_);
    }
    for (const auto& queue : closed) listeners_.Remove(queue.get());
}

size_t Database::StreamCount() const {
    std::lock_guard lock(listenersMutex_);
    ForgetClosed();
    return listeners_.Count();
}

void Database::EndStreams() {
    std::lock_guard lock(listenersMutex_);
    ForgetClosed();
    listeners_.ForEach([](ListenerIndex::Listeners& group) {
        group.snapshot.reset();
        for (auto& stream : group.streams) stream.queue->End();
    });
}

size_t Database::EndStreamsNotAllowed(const ReadCheck& allowed, const std::string& lastEvent) {
    std::lock_guard lock(listenersMutex_);
    ForgetClosed();
    size_t ended = 0;
    listeners_.ForEach([&](ListenerIndex::Listeners& group) {
        for (auto& stream : group.streams) {
            if (allowed(stream.reader, group.location)) continue;
            // The stream stays listed until its response closes and unsubscribes it.
            if (stream.queue->End(lastEvent)) ++ended;
        }
    });
    return ended;
}

void Database::RebaseStrings(const std::string& from, const std::string& to, const Store::Settings& settings) {
    for (bool stale = true; stale;) {
        auto lock = LockToDecide(DbPath());
        Entries entries;
        CollectStrings(tree_.Root(), DbPath(), from, to, entries);
        auto decided = Decide(DbPath(), std::move(entries), false, settings, nullptr);
        MakeDurable(lock, decided);
        stale = decided->stale;
    }
    CompactIfDue();
}

}  // namespace snortlock::backend
