#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// A dictionary that enumerates in insertion order, as the game's stored dictionaries are written
// and read back in that order. Lookups are hashed; Remove keeps the order of the rest.
// References to values stay valid until the next removal.
//
// A catalogue fills one a record at a time, each frame a share, so growing must not stall one
// frame: the entries never move (a deque), and the index is a flat table of entry numbers and
// hash bits that grows by one linear pass, touching neither keys nor entries.
template <class K, class V>
class Dictionary {
public:
    using Entry = std::pair<K, V>;
    using iterator = typename std::deque<Entry>::iterator;
    using const_iterator = typename std::deque<Entry>::const_iterator;

    std::size_t Count() const { return entries_.size(); }
    bool ContainsKey(const K& key) const { return SlotOf(key) != kNone; }

    V* Find(const K& key) {
        const std::size_t at = SlotOf(key);
        return at == kNone ? nullptr : &entries_[slots_[at].entry - 1].second;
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
        const std::size_t at = SlotOf(key);
        if (at == kNone) return false;
        const std::uint32_t removed = slots_[at].entry;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(removed - 1));
        Vacate(at);
        for (auto& slot : slots_)
            if (slot.entry > removed) --slot.entry;
        return true;
    }

    void Reserve(std::size_t count) {
        if (count * 2 > slots_.size()) Rehash(count * 2);
    }

    void Clear() {
        entries_.clear();
        slots_.clear();
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    friend bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

private:
    struct Slot {
        std::uint32_t entry = 0;  // 1-based; 0: empty
        std::uint32_t tag = 0;    // the key's hash bits, which place the slot
    };

    static std::uint32_t Tag(const K& key) { return static_cast<std::uint32_t>(std::hash<K>{}(key)); }
    std::size_t Home(std::uint32_t tag) const { return tag & (slots_.size() - 1); }
    std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    static constexpr std::size_t kNone = ~std::size_t{0};

    // The slot holding key, or kNone.
    std::size_t SlotOf(const K& key) const {
        if (slots_.empty()) return kNone;
        const std::uint32_t tag = Tag(key);
        for (std::size_t at = Home(tag); slots_[at].entry; at = Next(at))
            if (slots_[at].tag == tag && entries_[slots_[at].entry - 1].first == key) return at;
        return kNone;
    }

    V& Insert(const K& key, V value) {
        // At most half full, so probes stay short.
        if ((entries_.size() + 1) * 2 > slots_.size()) Rehash((entries_.size() + 1) * 2);
        entries_.emplace_back(key, std::move(value));
        Place({static_cast<std::uint32_t>(entries_.size()), Tag(key)});
        return entries_.back().second;
    }

    void Place(Slot slot) {
        std::size_t at = Home(slot.tag);
        while (slots_[at].entry) at = Next(at);
        slots_[at] = slot;
    }

    // A power of two at least `wanted` slots.
    void Rehash(std::size_t wanted) {
        std::size_t size = 16;
        while (size < wanted) size *= 2;
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
        for (const Slot& slot : old)
            if (slot.entry) Place(slot);
    }

    // Empties a slot, moving later slots of the same probe run back so none is cut off.
    void Vacate(std::size_t hole) {
        for (std::size_t at = Next(hole); slots_[at].entry; at = Next(at)) {
            const std::size_t home = Home(slots_[at].tag);
            // The slot may fill the hole when its home is not within (hole, at], cyclically.
            const bool reachable = hole < at ? (home <= hole || home > at) : (home <= hole && home > at);
            if (reachable) {
                slots_[hole] = slots_[at];
                hole = at;
            }
        }
        slots_[hole] = {};
    }

    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace engine
