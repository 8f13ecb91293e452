#include "backend/Database.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace snortlock::backend {

namespace {

// The log is folded into the snapshot after this many writes, so restarts stay quick.
constexpr int64_t kCompactAfter = 20000;
constexpr std::chrono::seconds kFirstCompactBackoff{1};
constexpr std::chrono::seconds kLongestCompactBackoff{60};
// A read of an object with more children than this is large: written from the replica.
constexpr size_t kLargeChildren = 256;

std::string Frame(const char* name, const DbPath& relative, const Json& data) {
    // Written by hand to keep the hosted service's member order: path, then data.
    return EventQueue::Format(name, "{\"path\":" + Json(relative.ToString()).dump() + ",\"data\":" + data.dump() + "}");
}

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

Database::Database(Store& store) : store_(store) {
    auto loaded = store_.LoadTree();
    tree_.Set(DbPath(), loaded.root);
    logEntries_ = loaded.logEntries;
    replica_ = std::make_unique<ReadReplica>(tree_.Root());
}

Database::~Database() = default;

Database::Snapshot Database::Read(const DbPath& path) const {
    std::shared_lock lock(treeMutex_);
    const Json* node = tree_.Find(path);
    return {node ? JsonTree::Render(*node) : Json(), {}};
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
    std::unique_lock lock(treeMutex_);
    const Store::WriteId named{name.writer, base.ToString(), name.id};
    // Checked before the condition: the repeat of a landed write finds the value moved on.
    if (!name.id.empty() && store_.WriteApplied(named)) {
        return {Status::Written, SnapshotAt(base), true};
    }
    if (ifMatch) {
        Snapshot current = SnapshotAt(base);
        if (current.etag != *ifMatch) return {Status::EtagMismatch, std::move(current)};
    }
    if (allowed && !allowed(entries, tree_)) return {Status::Refused, {}};
    Commit(base, entries, merged, {}, name.id.empty() ? nullptr : &named);
    // A PUT's location now holds what it wrote: the answer needs nothing else of the tree.
    Snapshot after = merged && etagWanted ? Snapshot{Json(), SnapshotAt(base).etag} : Snapshot{};
    lock.unlock();
    if (!merged) after.value = JsonTree::Render(entries.front().second);
    CompactIfDue();
    return {Status::Written, std::move(after)};
}

void Database::Commit(const DbPath& base, const Entries& entries, bool merged, const Store::Settings& settings,
                      const Store::WriteId* applied) {
    std::vector<std::pair<std::string, Json>> durable;
    durable.reserve(entries.size());
    for (const auto& [at, value] : entries) durable.emplace_back(at.ToString(), value);
    int64_t lastSeq = store_.AppendWrites(durable, settings, applied);  // throws before the tree changes
    for (const auto& [at, value] : entries) tree_.Set(at, value);
    replica_->Apply(++version_, entries, lastSeq);
    logEntries_ += static_cast<int64_t>(entries.size());
    Publish(base, entries, merged);
}

void Database::CompactIfDue() {
    std::unique_lock lock(compactMutex_, std::try_to_lock);
    if (!lock || logEntries_ < kCompactAfter || Clock::now() < compactRetryAt_) return;
    uint64_t version;
    int64_t logged;
    {
        std::shared_lock treeLock(treeMutex_);
        version = version_;
        logged = logEntries_;
    }
    try {
        // The replica's tree matches the log up to the position it reports: the snapshot holds
        // exactly the writes it drops from the log. Before any write of this run it reports 0.
        bool compacted = false;
        replica_->Inspect(version, [&](const Json& root, int64_t lastSeq) {
            if (lastSeq == 0) return;
            store_.Compact(root, lastSeq);
            compacted = true;
        });
        if (compacted) logEntries_ -= logged;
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
    std::unique_lock lock(treeMutex_);
    Entries entries;
    CollectStrings(tree_.Root(), DbPath(), from, to, entries);
    Commit(DbPath(), entries, false, settings);
    lock.unlock();
    CompactIfDue();
}

}  // namespace snortlock::backend
