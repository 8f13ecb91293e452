/*
 * Downloads the game-version table and compares the running build with the minimum listed for its
 * game. CheckingUpdates repeats until a table is read, and the request's completion then calls
 * ShouldUpdate, which raises OnGameUpdateAvailable if the build is too old. CheckUpdate and
 * UpdateGame work from the table and key held at that moment, whether authored or downloaded.
 * Versions are compared as whole numbers made by BuildCode.
 */
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "engine/core/Format.h"
#include "studio/Shared/Scripts/DatabaseHost.h"
#include "studio/Shared/Scripts/GameTable.h"
#include "engine/scene/PersistentInstance.h"
#include "studio/Shared/Scripts/WebClient.h"
#include "studio/Shared/Scripts/WebPage.h"

namespace Tarn::GameUpdate {

ENGINE_COMPONENT(GameUpdateManager);

void GameUpdateManager::Reflect(engine::TypeBuilder<GameUpdateManager>& t) {
    t.Field("currentGameKey", &GameUpdateManager::currentGameKey)
        .Field("games", &GameUpdateManager::games)
        .Method("UpdateGame", &GameUpdateManager::UpdateGame);
}

std::string GameUpdateManager::urlDatabase() { return Shared::DatabaseHost::Address() + gameVersionPath; }

// Dots are dropped and the rest must be one integer: "1.2.34" gives 1234, while "1.2b", an empty
// text or a number too large for 64 bits gives none.
std::optional<std::int64_t> GameUpdateManager::BuildCode(const std::string& version) {
    std::string digits = version;
    std::erase(digits, '.');
    // As a number is read: white space around it and a leading sign are allowed.
    constexpr const char* kWhiteSpace = " \t\n\v\f\r";
    std::size_t first = digits.find_first_not_of(kWhiteSpace);
    digits = first == std::string::npos ? "" : digits.substr(first, digits.find_last_not_of(kWhiteSpace) - first + 1);
    // from_chars accepts a minus but no plus, so a leading plus is removed here. "+-5" keeps its
    // plus and is therefore rejected.
    if (digits.starts_with('+') && digits.size() > 1 && digits[1] != '-') digits.erase(0, 1);
    std::int64_t code = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Parsing must reach the end of the text, otherwise "12x" would pass as 12.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

void GameUpdateManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

void GameUpdateManager::Start() { coroutineCheckUpdates = StartCoroutine(CheckingUpdates()); }

void GameUpdateManager::OnApplicationFocus(bool hasFocus) {
    // Losing focus does nothing, and gaining it starts a check only while no routine handle is
    // held.
    if (hasFocus && !coroutineCheckUpdates) coroutineCheckUpdates = StartCoroutine(CheckingUpdates());
}

// An unknown game or a version that cannot be read counts as no update needed.
bool GameUpdateManager::CheckUpdate() const {
    const Game* game = currentGameKey.empty() ? nullptr : games.Find(currentGameKey);
    if (!game) return false;
    auto minimum = BuildCode(game->minAndroidVersion);
    const Shared::Config& running = Shared::GameConfigManager::Running();
    // The build number is appended to the version's digits: version 1.0.0 with build 1 becomes
    // "1.0.01", then 1001. A table minimum of "1.0.02" is 1002 and asks for an update; "1.0.01"
    // does not. The minimum must therefore include the build digits too.
    auto current = BuildCode(engine::Format("{0}{1}", running.Version(), running.Build()));
    return minimum && current && *current < *minimum;
}

void GameUpdateManager::UpdateGame() {
    const Game* game = currentGameKey.empty() ? nullptr : games.Find(currentGameKey);
    if (game) Shared::WebPage::Open(game->urlAndroid);
}

void GameUpdateManager::ShouldUpdate() {
    if (CheckUpdate()) OnGameUpdateAvailable.Raise();
}

engine::Routine GameUpdateManager::CheckingUpdates() {
    auto trial = std::make_shared<Shared::TableTrial>();
    while (!trial->success) {
        *trial = {};
        co_await wait;
        engine::Ref<GameUpdateManager> self(this);
        // Failures are silent: a broken table never forces an update, and the next trial follows.
        Shared::WebClient::Current().Get(engine::Format("{0}.json", urlDatabase()), [self, trial](const Shared::WebResult& r) {
            // The answer can arrive after this component is gone, so self is tested before its
            // table is touched.
            if (!self) return;
            if (!r.success || !Shared::ReadGameTable(r.body, self->games, self->currentGameKey, "GameUpdateManager").empty()) {
                trial->failure = true;
                return;
            }
            // ReadGameTable has already replaced the table and set the key, so ShouldUpdate
            // compares against the new data.
            trial->success = true;
            self->ShouldUpdate();
        });
        // The raw pointer stays valid because this routine holds its own share of the trial while
        // it waits.
        co_await engine::WaitUntil([attempt = trial.get()] { return attempt->Settled(); });
        coroutineCheckUpdates = {};
    }
}

}  // namespace Tarn::GameUpdate

namespace engine {

void FieldCodec<Tarn::GameUpdate::GameUpdateManager::Games>::Read(const nlohmann::json& v,
                                                                 Tarn::GameUpdate::GameUpdateManager::Games& out,
                                                                 LoadContext& ctx) {
    // A table that cannot be read is reported through ctx and leaves out empty.
    Tarn::Shared::ReadAuthoredGameTable(v, out, ctx);
}

}  // namespace engine
