#pragma once
#include "engine/render/Geometry.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// Sprites already resampled to the pixel size they are drawn at (premultiplied, untinted), so a
// UI that draws the same widgets every frame pays for the filtering once. A size is admitted on
// its second request, so sizes that change every frame (scale tweens) never fill the cache.
// Least recently used entries go first once the byte budget is exceeded. A texture drawn at a
// second version is a moving picture (a video's render texture): only its latest frame is
// kept, admitted on its first request, since its earlier frames will never be drawn again.
// What was kept of a texture that is gone (a closed video's last frame) goes at the next
// admission.
class SpriteCache {
public:
    struct Key {
        std::uint64_t texture;  // the texture's version, unique across textures and edits
        std::uint64_t textureId;
        RectInt rect;
        Border border;
        float borderPixels;  // pixels per border texel; 0 when not sliced
        int width, height;
        bool bilinear;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };

    explicit SpriteCache(std::size_t budgetBytes = 48u << 20) : budget_(budgetBytes) {}

    // The cached entry of `texture`, built with `build` when admitted; nullptr when the caller
    // should draw directly this time.
    const Entry* Get(const Key& key, const std::shared_ptr<const Texture>& texture, const std::function<void(Entry&)>& build);
    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return map_.size(); }

private:
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    struct Item {
        Key key;
        Entry entry;
        std::weak_ptr<const Texture> texture;
    };
    using Items = std::list<Item>;

    struct Seen {
        std::uint64_t version;  // the latest drawn
        bool moving;            // drawn at more than one version
    };
    bool Moving(const Key& key);
    void EvictOtherVersions(std::uint64_t textureId, std::uint64_t version);
    void EvictGoneTextures();
    Items::iterator Evict(Items::iterator item);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    Items items_;  // most recent first
    std::unordered_map<Key, Items::iterator, Hash> map_;
    std::unordered_set<std::size_t> requested_;
    std::unordered_map<std::uint64_t, Seen> versions_;  // by texture id
};

}  // namespace engine
