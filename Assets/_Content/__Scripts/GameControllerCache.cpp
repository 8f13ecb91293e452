// The clip queue and cache of GameController: picking clips, downloading them ahead.
#include <algorithm>
#include <cctype>
#include <memory>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/SaveManager.h"
#include "Assets/_Content/__Scripts/ShuffleListExtensions.h"
#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/backend/Analytics.h"

namespace com::Brackenlow::Snortlock {

using engine::Format;
using engine::Log;

namespace {
bool Contains(const std::vector<GameController::Prank>& list, const GameController::Prank& prank) {
    return std::find(list.begin(), list.end(), prank) != list.end();
}
void Remove(std::vector<GameController::Prank>& list, const GameController::Prank& prank) {
    auto it = std::find(list.begin(), list.end(), prank);
    if (it != list.end()) list.erase(it);
}
}  // namespace

std::string GameController::SafeFileName(const std::string& video) {
    bool plain = !video.empty() && video != "." && video != ".." && video.size() <= 200;
    for (unsigned char c : video)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) plain = false;
    if (plain) return video;
    // FNV-1a: stable across runs, so the same key keeps finding its file.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : video) hash = (hash ^ c) * 1099511628211ull;
    return Format("clip_{0:x16}", hash);
}

std::string GameController::CachePath(const std::string& cacheFolder, const std::string& video) {
    return Format("{0}/{1}.mp4", cacheFolder, SafeFileName(video));
}

bool GameController::IsWatched(const Prank& prank) const {
    const CategoryStats* category = stats.Find(prank.category);
    const VideoStats* entry = category ? category->videoStats.Find(prank.video) : nullptr;
    return entry && entry->watched;
}

bool GameController::IsInUse(const Prank& prank) const {
    // The clip on screen is not watched until it starts; queued again meanwhile, it would
    // follow itself.
    return Contains(queuePranks, prank) || Contains(cachedPranks, prank) ||
           (currentPrankOpening && currentPrank == prank);
}

engine::Routine GameController::CachingPranks() {
    if (!FirebaseManager::Instance()) co_await engine::WaitUntil([] { return FirebaseManager::Instance() != nullptr; });
    auto* firebase = FirebaseManager::Instance();
    if (!firebase->ConfigsFetched()) co_await engine::WaitUntil([firebase] { return firebase->ConfigsFetched(); });
    if (!firebase->IsReady()) co_await engine::WaitUntil([firebase] { return firebase->IsReady(); });
    co_await waitSeconds;
    // An empty regular category has nothing to reset: it is reset (and reported) once, not at
    // every pass, until it has clips again.
    bool emptyCategoryReset = false;
    for (;;) {
        if (CacheQeueSize() >= cacheQueueSize) {
            co_await waitSeconds;
            continue;
        }
        std::int32_t videosToCache = cacheQueueSize - CacheQeueSize();
        while (videosToCache > 0) {
            bool began = false;
            for (const auto& key : firebase->GetVideos(firebase->CategorySpecials())) {
                Prank prank{firebase->CategorySpecials(), key, {}, {}};
                if (IsWatched(prank) || IsInUse(prank)) continue;
                --videosToCache;
                StartCoroutine(CachingPrank(prank, true));
                began = true;
                break;
            }
            if (began) continue;

            auto regular = firebase->GetVideos(firebase->CategoryVideos());
            ShuffleListExtensions::Shuffle(regular);
            bool allWatched = true;
            for (const auto& key : regular) {
                Prank prank{firebase->CategoryVideos(), key, {}, {}};
                if (IsWatched(prank)) continue;
                allWatched = false;
                if (IsInUse(prank)) continue;
                --videosToCache;
                StartCoroutine(CachingPrank(prank, false));
                break;
            }
            if (allWatched && !(regular.empty() && emptyCategoryReset)) {
                Log::Info("GameController -> All Videos Watched!");
                engine::backend::Analytics::DefaultInstance().LogEvent("custom_video", "state", "reset");
                for (auto& [key, entry] : stats[firebase->CategoryVideos()].videoStats) entry.watched = false;
                SaveStats();
            }
            emptyCategoryReset = regular.empty();
            co_await waitSeconds;
        }
    }
}

engine::Routine GameController::CachingPrank(Prank prank, bool special) {
    auto* firebase = FirebaseManager::Instance();
    prank.url = firebase->GetVideo(prank.category, prank.video).url;
    prank.cachePath = CachePath(engine::Application::temporaryCachePath(), prank.video);
    queuePranks.push_back(prank);
    // Without a writer the clip holds its slot until one comes: giving the slot back at once
    // would have the picker start it again within the same frame, forever.
    if (!SaveManager::Instance()) {
        Log::Error(Format("GameController -> No SaveManager in the scene: video with key: {0} waits for one", prank.video));
        co_await engine::WaitUntil([] { return SaveManager::Instance() != nullptr; });
    }
    auto* saver = SaveManager::Instance();
    if (saver->IsCached(prank.cachePath)) {
        Log::Info(Format("GameController -> Video with key: {0} is already cached", prank.video));
    } else {
        Log::Info(Format("GameController -> Downloading video with key: {0}", prank.video));
        struct Download {
            bool done = false;
            engine::net::HttpResponse response;
        };
        auto download = std::make_shared<Download>();
        engine::net::HttpClient::Default().Get(prank.url, [download](const engine::net::HttpResponse& r) {
            download->response = r;
            download->done = true;
        });
        co_await engine::WaitUntil([answer = download.get()] { return answer->done; });
        if (!download->response.Ok()) {
            Log::Error(Format("GameController -> Downloading video with key: {0} Failure | {1}", prank.video,
                              download->response.Describe()));
            Remove(queuePranks, prank);
            co_return;
        }
        Log::Info(Format("GameController -> Downloading video with key: {0} Success", prank.video));
        co_await waitFrame;
        const auto& body = download->response.body;
        saver->Save(prank.cachePath, std::vector<std::uint8_t>(body.begin(), body.end()));
        co_await waitFrame;
        download.reset();
        // A write that fails (full disk, unwritable folder) would otherwise hold its slot forever.
        const std::string* path = &prank.cachePath;
        co_await engine::WaitUntil([saver, path] { return saver->IsCached(*path) || saver->HasFailed(*path); });
        if (!saver->IsCached(prank.cachePath)) {
            Log::Error(Format("GameController -> Saving video with key: {0} Failure", prank.video));
            Remove(queuePranks, prank);
            co_return;
        }
    }
    if (special) cachedPranks.insert(cachedPranks.begin(), prank);
    else cachedPranks.push_back(prank);
    Remove(queuePranks, prank);
}

}  // namespace com::Brackenlow::Snortlock
