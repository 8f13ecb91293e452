#pragma once
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/Task.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/UiAssets.h"

namespace Tessarin::Utilities {

// Images downloaded from the web, kept in memory and on the device (one file per URL in the
// persistent data folder, holding Base64 of the image's PNG), so a later GetImage needs no new
// download. Device writes are queued and done one at a time off the caller's path.
class ImageCacheManager : public engine::Component {
public:
    struct CacheEntry {
        std::string url;
        engine::SpritePtr sprite;
    };

    static ImageCacheManager* Instance() { return instance_.get(); }

    // Removed from every URL before its file name is made.
    std::string urlPrefix;
    bool cacheInMemory = true;
    bool cacheInDevice = true;
    // Entries are never removed.
    std::unordered_map<std::string, engine::SpritePtr> memoryCache;
    // Pending device writes, first in first out.
    std::deque<CacheEntry> deviceCache;

    ~ImageCacheManager() override;

    // From memory, else from the device; nullptr when not cached. A cache file that is not
    // Base64 of an image counts as not cached.
    engine::SpritePtr GetImage(const std::string& url);
    // Keeps the sprite in memory (an earlier one for the URL stays) and queues its device write.
    void CacheImage(const std::string& url, engine::SpritePtr sprite);
    // Writes data as the whole file at path on a worker thread. The file is replaced in one
    // step, so a reader (or the next start after a crash) sees the old content or the new,
    // never half. A failure is logged and completes the task all the same.
    engine::net::Task<> WriteAsync(const std::string& path, std::string data);

    static void Reflect(engine::TypeBuilder<ImageCacheManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::SpritePtr LoadLocal(const std::string& url);
    std::string ConvertUrlToFileName(const std::string& url) const;
    // The cache file of the URL; none when the URL gives no file name at all.
    std::optional<std::string> CachePath(const std::string& url) const;
    engine::Routine SavingLocalCache();
    // Joins the writer threads that are done (all of them when `wait` is set).
    void JoinWriters(bool wait);

    struct Writer {
        std::thread thread;
        engine::net::Task<> written;
    };
    static engine::Ref<ImageCacheManager> instance_;
    std::vector<Writer> writers_;
};

}  // namespace Tessarin::Utilities
