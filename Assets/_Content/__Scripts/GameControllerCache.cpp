// The clip queue and cache of GameController: picking clips, downloading them ahead.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/SaveManager.h"
#include "Assets/_Content/__Scripts/ShuffleListExtensions.h"
#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Mp4Check.h"
#include "engine/net/HttpClient.h"
#include "engine/net/RetryBudget.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/time/Time.h"

namespace com::Brackenlow::Snortlock {

using engine::Format;
using engine::Log;

namespace {
// Matches on category and key alone, so a bare record built by the picker, with url and cachePath
// still empty, finds the filled-in one in the list.
bool Contains(const std::vector<GameController::Prank>& list, const GameController::Prank& prank) {
    return std::find(list.begin(), list.end(), prank) != list.end();
}
// Erases the first match only, and does nothing when the clip is not in the list.
void Remove(std::vector<GameController::Prank>& list, const GameController::Prank& prank) {
    auto it = std::find(list.begin(), list.end(), prank);
    if (it != list.end()) list.erase(it);
}
}  // namespace

std::string GameController::SafeFileName(const std::string& video) {
    // An empty key, "." and ".." are refused because they name no file of their own. The 200-byte
    // cap leaves room for the ".mp4" that CachePath adds.
    bool plain = !video.empty() && video != "." && video != ".." && video.size() <= 200;
    // Reads bytes as unsigned because std::isalnum is undefined for negative values. A key such as
    // "a/b" fails on the slash and gets a hashed name, so a key cannot reach into another folder.
    for (unsigned char c : video)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) plain = false;
    if (plain) return video;
    // FNV-1a: stable across runs, so the same key keeps finding its file.
    std::uint64_t hash = 1469598103934665603ull;
    // Unsigned overflow wraps modulo 2^64, which the hash relies on. Changing either constant, or
    // the order of xor and multiply, would rename the hashed files and orphan those already in the
    // cache.
    for (unsigned char c : video) hash = (hash ^ c) * 1099511628211ull;
    return Format("clip_{0:x16}", hash);
}

std::string GameController::CachePath(const std::string& cacheFolder, const std::string& video) {
    return Format("{0}/{1}.mp4", cacheFolder, SafeFileName(video));
}

// Uses Find rather than indexing, so asking adds no entries. A category or clip without stats
// counts as unwatched.
bool GameController::IsWatched(const Prank& prank) const {
    const CategoryStats* category = stats.Find(prank.category);
    const VideoStats* entry = category ? category->videoStats.Find(prank.video) : nullptr;
    return entry && entry->watched;
}

// An empty currentPrank compares unequal to every clip, so it needs no check of its own.
bool GameController::IsInUse(const Prank& prank) const {
    // The clip on screen is not watched until it starts; queued again meanwhile, it would
    // follow itself.
    return Contains(queuePranks, prank) || Contains(cachedPranks, prank) ||
           (currentPrankOpening && currentPrank == prank);
}

// Exclusion, back-off and file path go by the clip key alone, without the category. The same key
// in both categories therefore shares all three.
bool GameController::CanCache(const Prank& prank) const {
    if (keptOut.contains(prank.video)) return false;
    if (auto backoff = downloadBackoff.find(prank.video);
        backoff != downloadBackoff.end() && !backoff->second.Ready(engine::Time::unscaledTime()))
        return false;
    std::error_code ec;
    // With an unwritable folder only a clip whose file already exists passes. The error_code
    // overload turns a failed lookup into "not there" instead of an exception.
    return cacheWritable ||
           std::filesystem::is_regular_file(CachePath(engine::Application::temporaryCachePath(), prank.video), ec);
}

// The order matters: a token is taken only once CanCache has passed. Callers in turn test this
// last, after IsWatched and IsInUse, so that a skipped clip costs no token.
bool GameController::MayStart(const Prank& prank) {
    return CanCache(prank) && engine::net::RetryBudget::Background().Take(engine::Time::unscaledTime());
}

bool GameController::FindCached(const Prank& prank) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(prank.cachePath, ec)) return false;
    // An empty reason means the file is whole; otherwise it says what is wrong and goes into the
    // log.
    std::string why = engine::Mp4Check::File(prank.cachePath);
    if (why.empty()) return true;
    Log::Warning(Format("GameController -> Cached video with key: {0} is not a whole clip ({1}); downloading it again",
                        prank.video, why));
    std::filesystem::remove(prank.cachePath, ec);
    return false;
}

// Leaves the budget token spent, which is how failures slow down further background fetches. The
// prank passed in must not be an element of queuePranks, as it is still read after the removal.
void GameController::CachingFailed(const Prank& prank, const char* step, const std::string& error) {
    Remove(queuePranks, prank);
    engine::RetryBackoff& backoff = downloadBackoff[prank.video];
    if (!backoff.Fail(engine::Time::unscaledTime())) return;
    Log::Error(Format("GameController -> {0} video with key: {1} Failure | {2}", step, prank.video, error) +
               backoff.StreakNote());
}

void GameController::ClipFailedToPlay(const Prank& prank) {
    std::error_code ec;
    std::filesystem::remove(prank.cachePath, ec);
    // The first failure lands in playFailed and stops here. The second finds the key there already
    // and moves on to keptOut. Later ones still delete the file but log nothing more.
    if (playFailed.insert(prank.video).second) {
        Log::Warning(Format("GameController -> Video with key: {0} could not be played; it is deleted and will be "
                            "downloaded again", prank.video));
        return;
    }
    if (keptOut.insert(prank.video).second)
        Log::Error(Format("GameController -> Video with key: {0} could not be played again after a fresh download; "
                          "it is left out until the game restarts", prank.video));
}

bool GameController::CheckCacheFolder() {
    const std::string& folder = engine::Application::temporaryCachePath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The process id keeps two running processes from using the same probe file. An error from
    // creating the folder is not checked, since the write below fails in that case.
    const std::string probe = folder + "/.writable-" + std::to_string(::getpid());
    std::string error;
    if (WriteFileAtomically(probe, {}, error)) {
        std::filesystem::remove(probe, ec);
        return true;
    }
    Log::Error(Format("GameController -> The clip cache folder {0} cannot be written ({1}): no clip can be "
                      "downloaded; only clips already in it can be played", folder, error));
    return false;
}

engine::Routine GameController::CachingPranks() {
    cacheWritable = CheckCacheFolder();
    if (!FirebaseManager::Instance()) co_await engine::WaitUntil([] { return FirebaseManager::Instance() != nullptr; });
    auto* firebase = FirebaseManager::Instance();
    if (!firebase->ConfigsFetched()) co_await engine::WaitUntil([firebase] { return firebase->ConfigsFetched(); });
    if (!firebase->IsReady()) co_await engine::WaitUntil([firebase] { return firebase->IsReady(); });
    co_await waitSeconds;
    // A reset that leaves nothing to pick (an empty category, every clip left out) is made
    // and reported once, not at every pass, until a clip is picked again.
    bool resetWithoutPick = false;
    for (;;) {
        if (CacheQeueSize() >= cacheQueueSize) {
            co_await waitSeconds;
            continue;
        }
        // Clips being downloaded and clips ready both fill slots: with a size of 3, one queued and
        // one ready, a single clip is wanted.
        std::int32_t videosToCache = cacheQueueSize - CacheQeueSize();
        while (videosToCache > 0) {
            bool began = false;
            // Specials come first and in catalogue order. After one starts, the search repeats
            // without a wait, which relies on CachingPrank putting the clip into queuePranks
            // before its first wait; otherwise the same clip would be picked again.
            for (const auto& key : firebase->GetVideos(firebase->CategorySpecials())) {
                Prank prank{firebase->CategorySpecials(), key, {}, {}};
                if (IsWatched(prank) || IsInUse(prank) || !MayStart(prank)) continue;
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
                // A clip left out counts as seen, so the others start over once all are watched.
                if (IsWatched(prank) || keptOut.contains(key)) continue;
                // Set before the in-use and back-off tests, so an unwatched clip that is merely
                // queued or waiting out a failure holds off the reset.
                allWatched = false;
                if (IsInUse(prank) || !MayStart(prank)) continue;
                --videosToCache;
                StartCoroutine(CachingPrank(prank, false));
                resetWithoutPick = false;
                break;
            }
            if (allWatched && !resetWithoutPick) {
                Log::Info("GameController -> All Videos Watched!");
                engine::realtime::Analytics::DefaultInstance().LogEvent("custom_video", "state", "reset");
                // Only the regular category starts over; watched specials stay watched.
                for (auto& [key, entry] : stats[firebase->CategoryVideos()].videoStats) entry.watched = false;
                SaveStats();
                resetWithoutPick = true;
            }
            // Regular clips start one per wait, so filling three empty slots without specials
            // takes three rounds, 2.5 seconds apart. It also keeps the loop from spinning when
            // nothing can be picked.
            co_await waitSeconds;
        }
    }
}

// Takes the clip by value because the routine outlives the picker's loop variable. Each way out
// frees the slot in queuePranks; only success puts the clip into cachedPranks.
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
    auto& budget = engine::net::RetryBudget::Background();
    if (FindCached(prank)) {
        Log::Info(Format("GameController -> Video with key: {0} is already cached", prank.video));
    } else if (!cacheWritable) {
        // Nothing downloaded could be stored; the picker offers only clips already on disk.
        budget.Return();
        Remove(queuePranks, prank);
        co_return;
    } else {
        Log::Info(Format("GameController -> Downloading video with key: {0}", prank.video));
        struct Download {
            bool done = false;
            engine::net::HttpResponse response;
        };
        auto download = std::make_shared<Download>();
        // The callback shares ownership of the download, so the answer has somewhere to go even if
        // this routine is gone by then.
        engine::net::HttpClient::Default().Get(prank.url, [download](const engine::net::HttpResponse& r) {
            download->response = r;
            download->done = true;
        });
        co_await engine::WaitUntil([answer = download.get()] { return answer->done; });
        // Handled apart from other failures: the clip is excluded at once, with no back-off.
        if (download->response.tooLarge) {
            // Fetching it again would only fill memory to the limit and throw it away again.
            keptOut.insert(prank.video);
            Remove(queuePranks, prank);
            Log::Error(Format("GameController -> Video with key: {0} is left out until the game restarts: {1}",
                              prank.video, download->response.Describe()));
            co_return;
        }
        if (!download->response.Ok()) {
            CachingFailed(prank, "Downloading", download->response.Describe());
            co_return;
        }
        Log::Info(Format("GameController -> Downloading video with key: {0} Success", prank.video));
        co_await waitFrame;
        const auto& body = download->response.body;
        saver->Save(prank.cachePath, std::vector<std::uint8_t>(body.begin(), body.end()));
        co_await waitFrame;
        // The save was given its own copy of the bytes, so the response need not stay in memory
        // while the file is written. The body reference above must not be used from here on.
        download.reset();
        // A write that fails (full disk, unwritable folder) would otherwise hold its slot forever.
        const std::string* path = &prank.cachePath;
        co_await engine::WaitUntil([saver, path] { return saver->IsCached(*path) || saver->HasFailed(*path); });
        if (!saver->IsCached(prank.cachePath)) {
            CachingFailed(prank, "Saving", saver->FailureOf(prank.cachePath));
            co_return;
        }
    }
    // Reached by a clip found on disk and by one freshly stored. Erasing the back-off ends the
    // failure streak, so a later failure starts a new one.
    budget.Return();
    downloadBackoff.erase(prank.video);
    // A special goes ahead of everything ready: S joining A, B gives S, A, B.
    if (special) cachedPranks.insert(cachedPranks.begin(), prank);
    else cachedPranks.push_back(prank);
    Remove(queuePranks, prank);
}

}  // namespace com::Brackenlow::Snortlock
