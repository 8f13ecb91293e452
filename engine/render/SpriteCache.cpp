/*
 * Answers requests for resampled sprites from a list kept in order of use, with a hash map from
 * key to list node. Get notes the texture's version, looks the key up and, on a miss, decides
 * whether to admit it, building the pixels in a new front node and trimming from the back. List,
 * map and byte count must agree, so entries are removed only through Evict.
 */
#include "engine/render/SpriteCache.h"

#include <bit>

namespace engine {

std::size_t SpriteCache::Hash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.texture);
    auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix((std::uint64_t(std::uint32_t(k.rect.x)) << 32) | std::uint32_t(k.rect.y));
    mix((std::uint64_t(std::uint32_t(k.rect.width)) << 32) | std::uint32_t(k.rect.height));
    mix((std::uint64_t(std::bit_cast<std::uint32_t>(k.border.left)) << 32) | std::bit_cast<std::uint32_t>(k.border.top));
    mix((std::uint64_t(std::bit_cast<std::uint32_t>(k.border.right)) << 32) | std::bit_cast<std::uint32_t>(k.border.bottom));
    mix((std::uint64_t(std::bit_cast<std::uint32_t>(k.borderPixels)) << 1) | k.bilinear);
    mix((std::uint64_t(std::uint32_t(k.width)) << 32) | std::uint32_t(k.height));
    return h;
}

bool SpriteCache::Moving(const Key& key) {
    // Clearing also forgets which textures were moving; one is recognised again at its next new
    // version.
    if (versions_.size() > 4096) versions_.clear();
    auto [seen, first] = versions_.try_emplace(key.textureId, Seen{key.texture, false});
    if (!first && seen->second.version != key.texture) seen->second = {key.texture, true};
    return seen->second.moving;
}

SpriteCache::Items::iterator SpriteCache::Evict(Items::iterator item) {
    bytes_ -= static_cast<std::size_t>(item->key.width) * item->key.height * 4;
    // The map entry goes first, as its key is read from the node that the next line frees.
    map_.erase(item->key);
    return items_.erase(item);
}

void SpriteCache::EvictOtherVersions(std::uint64_t textureId, std::uint64_t version) {
    for (auto it = items_.begin(); it != items_.end();)
        it = it->key.textureId == textureId && it->key.texture != version ? Evict(it) : std::next(it);
}

void SpriteCache::EvictGoneTextures() {
    for (auto it = items_.begin(); it != items_.end();) it = it->texture.expired() ? Evict(it) : std::next(it);
}

const SpriteCache::Entry* SpriteCache::Get(const Key& key, const std::shared_ptr<const Texture>& texture,
                                          const std::function<void(Entry&)>& build) {
    const bool moving = Moving(key);
    auto found = map_.find(key);
    if (found != map_.end()) {
        // splice relinks the node without invalidating iterators, so the one stored in map_ stays
        // right.
        items_.splice(items_.begin(), items_, found->second);
        return &found->second->entry;
    }
    std::size_t bytes = static_cast<std::size_t>(key.width) * key.height * 4;
    // With the default budget of 48 MiB the limit is 12 MiB, exactly 2048 x 1536 pixels.
    if (bytes > budget_ / 4) return nullptr;
    if (moving) {
        // A new frame: the earlier ones are stale for good, and this one is drawn again until
        // the next arrives (a 30 fps clip in a 60 fps game: twice).
        EvictOtherVersions(key.textureId, key.texture);
    } else if (requested_.insert(Hash{}(key)).second) {
        // Drops the hash just added as well, so this size then needs two more requests.
        if (requested_.size() > 4096) requested_.clear();
        return nullptr;
    }
    EvictGoneTextures();
    items_.push_front({key, Entry{}, texture});
    Entry& entry = items_.front().entry;
    build(entry);
    map_[key] = items_.begin();
    // Counted from the key, just as Evict subtracts it. The trimming below stops before the new
    // front entry.
    bytes_ += bytes;
    while (bytes_ > budget_ && items_.size() > 1) Evict(std::prev(items_.end()));
    return &entry;
}

}  // namespace engine
