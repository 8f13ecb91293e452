#include "backend/Database.h"

namespace snortlock::backend {

namespace {

// The log is folded into the snapshot after this many writes, so restarts stay quick.
constexpr int64_t kCompactAfter = 20000;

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

}  // namespace

Database::Database(Store& store) : store_(store) {
    auto loaded = store_.LoadTree();
    tree_.Set(DbPath(), loaded.root);
    logEntries_ = loaded.logEntries;
}

Database::Snapshot Database::Read(const DbPath& path) const {
    std::shared_lock lock(treeMutex_);
    const Json* node = tree_.Find(path);
    if (!node) return {Json(), JsonTree::Etag(Json())};
    Json rendered = JsonTree::Render(*node);
    std::string etag = JsonTree::EtagOfRendered(rendered);
    return {std::move(rendered), std::move(etag)};
}

Database::Outcome Database::Put(const DbPath& path, const Json& value, const std::optional<std::string>& ifMatch,
                                const Permission& allowed, const std::string& writeId) {
    return Apply(path, {{path, JsonTree::Normalize(value)}}, false, ifMatch, allowed, writeId);
}

Database::Outcome Database::Patch(const DbPath& path, const Json& members, const Permission& allowed) {
    if (!members.is_object()) throw BadValue("a patch must be an object");
    Entries entries;
    for (const auto& [key, value] : members.items()) {
        auto relative = DbPath::Parse(key);
        if (!relative || relative->IsRoot()) throw BadValue("invalid key in patch: " + key);
        entries.emplace_back(path.Join(*relative), JsonTree::Normalize(value));
    }
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = 0; j < entries.size(); ++j)
            if (i != j && entries[i].first.IsAtOrAbove(entries[j].first))
                throw BadValue("overlapping paths in patch: " + entries[j].first.ToString());
    return Apply(path, std::move(entries), true, std::nullopt, allowed);
}

Database::Outcome Database::Apply(const DbPath& base, Entries entries, bool merged,
                                  const std::optional<std::string>& ifMatch, const Permission& allowed,
                                  const std::string& writeId) {
    std::unique_lock lock(treeMutex_);
    const Store::WriteId named{base.ToString(), writeId};
    // Checked before the condition: the repeat of a landed write finds the value moved on.
    if (!writeId.empty() && store_.WriteApplied(named)) {
        Json current = JsonTree::Render(tree_.Get(base));
        std::string etag = JsonTree::EtagOfRendered(current);
        return {Status::Written, {std::move(current), std::move(etag)}, true};
    }
    if (ifMatch) {
        Json current = JsonTree::Render(tree_.Get(base));
        std::string etag = JsonTree::EtagOfRendered(current);
        if (etag != *ifMatch) return {Status::EtagMismatch, {std::move(current), std::move(etag)}};
    }
    if (allowed && !allowed(entries, tree_)) return {Status::Refused, {}};

    std::vector<std::pair<std::string, Json>> durable;
    durable.reserve(entries.size());
    for (const auto& [at, value] : entries) durable.emplace_back(at.ToString(), value);
    store_.AppendWrites(durable, writeId.empty() ? nullptr : &named);  // throws before the tree changes
    for (const auto& [at, value] : entries) tree_.Set(at, value);
    logEntries_ += static_cast<int64_t>(entries.size());

    Publish(base, entries, merged);
    if (logEntries_ >= kCompactAfter) {
        store_.Compact(tree_.Root());
        logEntries_ = 0;
    }
    Json after = JsonTree::Render(tree_.Get(base));
    std::string etag = JsonTree::EtagOfRendered(after);
    return {Status::Written, {std::move(after), std::move(etag)}};
}

std::string Database::EventFor(const DbPath& location, const DbPath& base, const Entries& entries,
                               bool merged) const {
    if (location.IsAtOrAbove(base)) {
        bool children = merged;
        for (const auto& [at, value] : entries) children = children && at.Depth() == base.Depth() + 1;
        if (children) {
            Json data = Json::object();
            for (const auto& [at, value] : entries) data[at.Segments().back()] = JsonTree::Render(value);
            return Frame("patch", location.RelativePathOf(base), data);
        }
        std::string text;
        for (const auto& [at, value] : entries)
            text += Frame("put", location.RelativePathOf(at), JsonTree::Render(value));
        return text;
    }
    if (!base.IsAtOrAbove(location)) return {};
    // The write is above the listened location: send what changed inside it.
    std::string text;
    for (const auto& [at, value] : entries) {
        if (at.IsAtOrAbove(location)) return Frame("put", DbPath(), JsonTree::Render(tree_.Get(location)));
        if (location.IsAtOrAbove(at)) text += Frame("put", location.RelativePathOf(at), JsonTree::Render(value));
    }
    return text;
}

void Database::Publish(const DbPath& base, const Entries& entries, bool merged) {
    std::lock_guard lock(listenersMutex_);
    for (auto& [key, group] : listeners_) {
        std::string text = EventFor(group.location, base, entries, merged);
        if (text.empty()) continue;
        group.snapshot.reset();
        auto event = std::make_shared<const std::string>(std::move(text));
        for (auto& stream : group.streams) stream.queue->Push(event);
    }
}

std::shared_ptr<EventQueue> Database::Subscribe(const DbPath& path, const Auth& reader, const ReadCheck& allowed) {
    auto queue = std::make_shared<EventQueue>();
    std::shared_lock treeLock(treeMutex_);
    std::lock_guard lock(listenersMutex_);
    if (!allowed(reader, path)) return nullptr;
    auto& group = listeners_[path.ToString()];
    group.location = path;
    if (!group.snapshot)
        group.snapshot = std::make_shared<const std::string>(Frame("put", DbPath(), JsonTree::Render(tree_.Get(path))));
    queue->Push(group.snapshot);
    group.streams.push_back({queue, reader});
    return queue;
}

void Database::Unsubscribe(const std::shared_ptr<EventQueue>& queue) {
    std::lock_guard lock(listenersMutex_);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (std::erase_if(it->second.streams, [&](const Stream& stream) { return stream.queue == queue; }) == 0)
            continue;
        if (it->second.streams.empty()) listeners_.erase(it);
        return;
    }
}

size_t Database::StreamCount() const {
    std::lock_guard lock(listenersMutex_);
    size_t count = 0;
    for (const auto& [key, group] : listeners_) count += group.streams.size();
    return count;
}

void Database::EndStreams() {
    std::lock_guard lock(listenersMutex_);
    for (auto& [key, group] : listeners_)
        for (auto& stream : group.streams) stream.queue->End();
}

size_t Database::EndStreamsNotAllowed(const ReadCheck& allowed, const std::string& lastEvent) {
    std::lock_guard lock(listenersMutex_);
    size_t ended = 0;
    for (auto& [key, group] : listeners_) {
        for (auto& stream : group.streams) {
            if (allowed(stream.reader, group.location)) continue;
            // The stream stays listed until its response closes and unsubscribes it.
            if (stream.queue->End(lastEvent)) ++ended;
        }
    }
    return ended;
}

void Database::RebaseStrings(const std::string& from, const std::string& to) {
    Entries entries;
    {
        std::shared_lock lock(treeMutex_);
        CollectStrings(tree_.Root(), DbPath(), from, to, entries);
    }
    if (!entries.empty()) Apply(DbPath(), std::move(entries), false, std::nullopt, nullptr);
}

}  // namespace snortlock::backend
