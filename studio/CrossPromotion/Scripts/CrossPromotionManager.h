#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "studio/CrossPromotion/Scripts/VideoDownloadHandler.h"

namespace Tarn::CrossPromotion {

// Promotes the studio's other games: downloads the promotion table once per run, caches
// every promotion video of the other games in the persistent data folder, and chooses a game
// and one of its cached videos to show.
class CrossPromotionManager : public engine::Component {
public:
    struct Video {
        std::string uniqueKey;
        std::string url;
    };
    struct Game {
        std::string title;
        std::string identifierAndroid;
        std::string urlAndroid;
        std::string identifierIOS;
        std::string urlIOS;
        std::vector<Video> videos;  // empty when the table has none
    };
    using Promos = engine::Dictionary<std::string, Game>;

    static constexpr const char* defaultTitle = "Brackenlow Games";
    static constexpr const char* defaultKey = "tarn";
    // The studio's developer pages, for keys the table does not hold.
    static constexpr const char* urlAndroid = "https://play.google.com/store/apps/developer?id=Brackenlow+Games";
    static constexpr const char* urlIOS = "https://apps.apple.com/developer/brackenlow-games/id1000000000";
    static constexpr const char* promotionPath = "/flamelink/environments/production/content/crossPromotion/en-US";

    std::string currentGameKey;
    Promos promos;

    static CrossPromotionManager* Instance() { return instance.get(); }
    // Where the promotion table lives: the database's address and the table's path.
    static std::string urlDatabase();

    // The key of the game to promote now, the path of one of its cached videos (none for the
    // fallback promotion) and its title.
    std::string GetGame(std::optional<std::string>& promo, std::string& title);
    // Opens the store page of the game under key, or the studio's page for any other key.
    void Promote(const std::string& key);

    static void Reflect(engine::TypeBuilder<CrossPromotionManager>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    std::string GetVideoPath(const std::string& key, const Video& video) const;
    engine::Routine DownloadingPromos();
    engine::Routine CachingVideos();
    // Empty when text is a promotion table (now in promos), else why not.
    std::string ReadPromos(const std::string& text);

    static inline engine::Ref<CrossPromotionManager> instance;
    std::optional<std::string> lastPromotedGame;
    const engine::WaitForSeconds wait{0.5f};
    std::vector<std::unique_ptr<VideoDownloadHandler>> handlers;
};

SNORTLOCK_JSON_RECORD(CrossPromotionManager::Video, uniqueKey, url)
SNORTLOCK_JSON_RECORD(CrossPromotionManager::Game, title, identifierAndroid, urlAndroid, identifierIOS, urlIOS, videos)

}  // namespace Tarn::CrossPromotion

namespace engine {

// The authored table, read as the downloaded one is.
template <>
struct FieldCodec<Tarn::CrossPromotion::CrossPromotionManager::Promos> {
    static void Read(const nlohmann::json& v, Tarn::CrossPromotion::CrossPromotionManager::Promos& out, LoadContext& ctx);
};

}  // namespace engine
