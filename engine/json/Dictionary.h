#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A dictionary that enumerates in insertion order, as the game's stored dictionaries are written
// and read back in that order. Lookups are hashed; Remove keeps the order of the rest.
// References to values stay valid until the next insertion or removal, as with std::vector.
template <class K, class V>
class Dictionary {
public:
    using Entry = std::pair<K, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    std::size_t Count() const { return entries_.size(); }
    bool ContainsKey(const K& key) const { return index_.contains(key); }

    V* Find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }

    // The value under key, added with its default value at the end when the key is new.
    V& operator[](const K& key) {
        if (V* found = Find(key)) return *found;
        return Insert(key, V{});
    }

    // Adds key at the end; false (and nothing changed) when the key is already present.
    bool TryAdd(const K& key, V value) {
        if (ContainsKey(key)) return false;
        Insert(key, std::move(value));
        return true;
    }

    bool Remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
        return true;
    }

    void Reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

private:
    V& Insert(const K& key, V value) {
        index_.emplace(key, entries_.size());
        return entries_.emplace_back(key, std::move(value)).second;
    }

    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t> index_;
};

}  // namespace engine
