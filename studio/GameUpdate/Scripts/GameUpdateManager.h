#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeRegistry.h"

namespace Tarn::GameUpdate {

// Tells whether the running build is older than the minimum version the studio publishes for
// it. The game-version table is downloaded at the start of the run and again whenever the app
// regains focus.
class GameUpdateManager : public engine::Component {
public:
    struct Game {
        std::string title;
        std::string identifierAndroid;
        std::string minAndroidVersion;
        std::string urlAndroid;
        std::string identifierIOS;
        std::string minVersionIOS;
        std::string urlIOS;
    };
    using Games = engine::Dictionary<std::string, Game>;

    // Raised after a check finds the build too old.
    static inline engine::StaticEvent<> OnGameUpdateAvailable;
    static constexpr const char* gameVersionPath = "/flamelink/environments/production/content/gameVersion/en-US";

    std::string currentGameKey;
    Games games;

    static GameUpdateManager* Instance() { return instance.get(); }
    static std::string urlDatabase();
    // A version text without its dots, as a whole number; none when it is not one.
    static std::optional<std::int64_t> BuildCode(const std::string& version);

    // True when the running build must be updated. Never downloads.
    bool CheckUpdate() const;
    // Opens the running game's store page, when the table knows the game.
    void UpdateGame();

    static void Reflect(engine::TypeBuilder<GameUpdateManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void ShouldUpdate();
    engine::Routine CheckingUpdates();

    static inline engine::Ref<GameUpdateManager> instance;
    const engine::WaitForSeconds wait{0.5f};
    engine::RoutineHandle coroutineCheckUpdates;
};

SNORTLOCK_JSON_RECORD(GameUpdateManager::Game, title, identifierAndroid, minAndroidVersion, urlAndroid, identifierIOS,
                      minVersionIOS, urlIOS)

}  // namespace Tarn::GameUpdate

namespace engine {

template <>
struct FieldCodec<Tarn::GameUpdate::GameUpdateManager::Games> {
    static void Read(const nlohmann::json& v, Tarn::GameUpdate::GameUpdateManager::Games& out, LoadContext& ctx);
};

}  // namespace engine
