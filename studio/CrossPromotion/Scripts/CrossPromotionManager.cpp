/*
 * Loads a table of games to promote, fetches their videos to the device and picks a game whose
 * video is already there. Start runs DownloadingPromos, which repeats until a table has been read
 * into promos and then starts CachingVideos. GetGame does not wait for either: it looks for the
 * video files themselves, under the paths from GetVideoPath that the downloads were given. The key
 * it returns is what Promote takes to open the store page.
 */
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"

#include <filesystem>
#include <utility>

#include "engine/app/Application.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "studio/CrossPromotion/Scripts/PromoFileName.h"
#include "studio/Shared/Scripts/DatabaseHost.h"
#include "studio/Shared/Scripts/GameTable.h"
#include "engine/scene/PersistentInstance.h"
#include "studio/Shared/Scripts/WebClient.h"
#include "studio/Shared/Scripts/WebPage.h"

namespace Tarn::CrossPromotion {

ENGINE_COMPONENT(CrossPromotionManager);

void CrossPromotionManager::Reflect(engine::TypeBuilder<CrossPromotionManager>& t) {
    t.Field("currentGameKey", &CrossPromotionManager::currentGameKey).Field("promos", &CrossPromotionManager::promos);
}

std::string CrossPromotionManager::urlDatabase() { return Shared::DatabaseHost::Address() + promotionPath; }

void CrossPromotionManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

void CrossPromotionManager::Start() { StartCoroutine(DownloadingPromos()); }

// An empty result means that the table was read; any other text is the error, which
// DownloadingPromos logs before it tries again.
std::string CrossPromotionManager::ReadPromos(const std::string& text) {
    return Shared::ReadGameTable(text, promos, currentGameKey, "CrossPromotionManager");
}

engine::Routine CrossPromotionManager::DownloadingPromos() {
    // The trial is shared with the callback, so a late reply still has a valid object to write to.
    auto trial = std::make_shared<Shared::TableTrial>();
    while (!trial->success) {
        *trial = {};
        // The pause comes before the first request too, and it spaces out the retries, which have
        // no limit.
        co_await wait;
        engine::Log::Info("CrossPromotionManager -> Downloading Promos Trial");
        engine::Ref<CrossPromotionManager> self(this);
        Shared::WebClient::Current().Get(engine::Format("{0}.json", urlDatabase()), [self, trial](const Shared::WebResult& r) {
            if (!self) return;
            std::string error = r.success ? self->ReadPromos(r.body) : r.error;
            if (!error.empty()) {
                trial->failure = true;
                engine::Log::Error(engine::Format("CrossPromotionManager ->  Downloading Promos Error: {0}", error));
                return;
            }
            trial->success = true;
            engine::Log::Info("CrossPromotionManager -> Downloading Promos Done!");
            self->StartCoroutine(self->CachingVideos());
        });
        // The raw pointer stays valid because this coroutine holds its own share of the trial
        // while it waits.
        co_await engine::WaitUntil([attempt = trial.get()] { return attempt->Settled(); });
    }
}

engine::Routine CrossPromotionManager::CachingVideos() {
    engine::Log::Info("CrossPromotionManager -> Caching Videos");
    std::vector<VideoDownloadHandler*> started;
    // The loop is suspended while it holds references into promos, so the table must not be
    // replaced until it ends. DownloadingPromos keeps to this: it starts this coroutine after a
    // successful read and then stops.
    for (const auto& [key, game] : promos) {
        if (key == currentGameKey) continue;
        for (const Video& video : game.videos) {
            handlers.push_back(std::make_unique<VideoDownloadHandler>(this, GetVideoPath(key, video), video.url, true));
            // The handlers are owned through unique_ptr, so these raw pointers survive the growth
            // of the container.
            started.push_back(handlers.back().get());
            co_await wait;
        }
    }
    // Waiting for one after another takes as long as the slowest. A handler that does not succeed
    // holds back only the closing log line, since GetGame checks the files itself.
    for (VideoDownloadHandler* handler : started) {
        engine::WaitUntil cached([handler] { return handler->GetState() == VideoDownloadHandler::State::Succeeded; });
        co_await cached;
    }
    engine::Log::Info("CrossPromotionManager -> Caching Videos Done!");
}

std::string CrossPromotionManager::GetVideoPath(const std::string& key, const Video& video) const {
    const Game* game = promos.Find(key);
    // The title is part of the name, so saving and looking up a video must see the same title for
    // the key. A key that is not in promos gives an empty title.
    std::string name = engine::Format("{0}_{1}_{2}", game ? game->title : std::string(), key, video.uniqueKey);
    std::filesystem::path path = std::filesystem::path(engine::Application::persistentDataPath()) / PromoFileName(name);
    return engine::Format("{0}.mp4", path.string());
}

std::string CrossPromotionManager::GetGame(std::optional<std::string>& promo, std::string& title) {
    const std::optional<std::string> excluded = lastPromotedGame;
    std::vector<std::string> keys;
    for (const auto& entry : promos) keys.push_back(entry.first);
    // A random order (Fisher-Yates on the engine's generator).
    for (int i = static_cast<int>(keys.size()) - 1; i > 0; --i) std::swap(keys[i], keys[engine::Random::Range(0, i + 1)]);

    for (const std::string& key : keys) {
        // Before the first pick `excluded` is empty and equals no key. With a single eligible game
        // the calls alternate between it and the default, which replaces it as the last pick,
        // provided defaultKey is not that game's own key.
        if (key == excluded || key == currentGameKey) continue;
        const Game& game = *promos.Find(key);
        std::vector<std::string> candidates;
        // With an error code the file test reports a file system error as "no file" instead of
        // throwing.
        std::error_code ec;
        for (const Video& video : game.videos)
            if (std::string path = GetVideoPath(key, video); std::filesystem::is_regular_file(path, ec))
                candidates.push_back(std::move(path));
        if (candidates.empty()) continue;
        promo = candidates[engine::Random::Range(0, static_cast<int>(candidates.size()))];
        title = game.title;
        lastPromotedGame = key;
        return key;
    }
    // No game has a video ready: the empty promo tells the caller that there is nothing to play,
    // while title and key are still usable.
    promo.reset();
    title = defaultTitle;
    lastPromotedGame = defaultKey;
    return defaultKey;
}

void CrossPromotionManager::Promote(const std::string& key) {
    const Game* game = promos.Find(key);
    // A key without an entry in promos opens the manager's own urlAndroid instead.
    Shared::WebPage::Open(game ? game->urlAndroid : urlAndroid);
}

}  // namespace Tarn::CrossPromotion

namespace engine {

// Promos written in a scene file are read by ReadAuthoredGameTable, while downloaded ones go
// through ReadGameTable; both fill the same type.
void FieldCodec<Tarn::CrossPromotion::CrossPromotionManager::Promos>::Read(
    const nlohmann::json& v, Tarn::CrossPromotion::CrossPromotionManager::Promos& out, LoadContext& ctx) {
    Tarn::Shared::ReadAuthoredGameTable(v, out, ctx);
}

}  // namespace engine
