/*
 * Remembers applied write ids per writer, each writer with a map for lookup and a queue for age,
 * and a shared list ordering the writers by use. Load brings a writer in and Add extends only a
 * loaded one; both go through Keep, which holds the per-writer limit, while the total capacity is
 * enforced in Load alone.
 */
#include "backend/WriteIdCache.h"

#include <algorithm>

namespace snortlock::backend {

WriteIdCache::WriteIdCache(size_t capacity) : capacity_(capacity) {}

std::string WriteIdCache::Key(const std::string& path, const std::string& id) {
    // An id holds no newline: the key is unambiguous.
    return id + '\n' + path;
}

std::optional<bool> WriteIdCache::Applied(const std::string& writer, const std::string& path, const std::string& id,
                                          int64_t since) {
    auto found = writers_.find(writer);
    if (found == writers_.end()) return std::nullopt;
    Ids& ids = found->second;
    // Splicing relinks the node without copying it, so the stored iterator stays valid.
    used_.splice(used_.begin(), used_, ids.used);
    auto kept = ids.at.find(Key(path, id));
    return kept != ids.at.end() && kept->second >= since;
}

void WriteIdCache::Load(const std::string& writer, const std::vector<Kept>& ids) {
    if (auto old = writers_.find(writer); old != writers_.end()) Forget(old);
    used_.push_front(writer);
    Ids& loaded = writers_[writer];
    loaded.used = used_.begin();
    // The total may now exceed the capacity; the loop below drops the longest unused writers but
    // spares the one just loaded, even if it is too big alone.
    for (const auto& kept : ids) Keep(loaded, Key(kept.path, kept.id), kept.at);
    while (size_ > capacity_ && used_.size() > 1) Forget(writers_.find(used_.back()));
}

void WriteIdCache::Add(const Store::WriteId& write, int64_t at) {
    auto found = writers_.find(write.writer);
    if (found != writers_.end()) Keep(found->second, Key(write.path, write.id), at);
}

void WriteIdCache::Keep(Ids& ids, std::string key, int64_t at) {
    auto [kept, added] = ids.at.try_emplace(std::move(key), at);
    if (!added) {
        // Seen by a load and by its commit both, or applied again once expired.
        kept->second = std::max(kept->second, at);
        return;
    }
    // A key in the map stays where it is until erased.
    ids.order.push_back(&kept->first);
    ++size_;
    if (ids.order.size() <= static_cast<size_t>(Store::kWriteIdsPerWriter)) return;
    // The queue points at the map's own key, so the entry is found and erased before its pointer
    // is popped.
    ids.at.erase(ids.at.find(*ids.order.front()));
    ids.order.pop_front();
    --size_;
}

void WriteIdCache::Forget(std::unordered_map<std::string, Ids>::iterator writer) {
    size_ -= writer->second.order.size();
    used_.erase(writer->second.used);
    writers_.erase(writer);
}

}  // namespace snortlock::backend
