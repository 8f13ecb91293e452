/*
 * Counts a share, reports the new total and opens the share sheet with a text in the player's
 * language. Share drives the rest: CurrentLocal names the language, Find picks the matching texts,
 * and Message builds the body from random choices. The total is loaded in Start, so Share must run
 * after it to continue the stored count.
 */
#include "Assets/_Content/__Scripts/ShareManager.h"

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/gameservices/GameServices.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/share/ShareSheet.h"
#include "kit/Localization/Scripts/LocalizationManager.h"

namespace com::Brackenlow::Snortlock {

using engine::Format;
using engine::Log;
using Tessarin::Localization::LocalizationManager;

ENGINE_COMPONENT(ShareManager);

namespace {
// An entry of a list drawn uniformly; "" for an empty list.
std::string Pick(const std::vector<std::string>& choices) {
    if (choices.empty()) return {};
    // The upper bound has to be exclusive: three entries call Range(0, 3) for indices 0 to 2.
    return choices[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(choices.size())))];
}

std::string CurrentLocal() {
    auto* locale = LocalizationManager::Instance();
    if (locale) return locale->GetLocal();
    std::string stored = LocalizationManager::StoredLocal();
    // English is the last resort, when there is neither a manager nor a stored language.
    return stored.empty() ? "en" : stored;
}
}  // namespace

void ShareManager::Reflect(engine::TypeBuilder<ShareManager>& t) {
    t.Field("shareBaseLink", &ShareManager::shareBaseLink)
        .Field("localizedShares", &ShareManager::localizedShares)
        .Method("Share", &ShareManager::Share);
}

void ShareManager::Start() { shares = engine::PlayerPrefs::GetInt(Consts::PLayerPrefs_Shares, 0); }

// The first matching entry wins, and an unknown language falls back to the first one listed. Null
// means the list is empty. The result points into localizedShares, so it must not outlive a change
// to that vector.
const ShareManager::LocalizedShare* ShareManager::Find(const std::string& local) const {
    for (const auto& entry : localizedShares)
        if (LocalizationManager::SameLocal(entry.local, local)) return &entry;
    if (localizedShares.empty()) return nullptr;
    Log::Warning(Format("ShareManager -> No share texts for '{0}'; using '{1}'", local, localizedShares.front().local));
    return &localizedShares.front();
}

std::string ShareManager::Message(const LocalizedShare& entry) const {
    std::string message = Pick(entry.messages);
    std::string shortLink = Pick(entry.shortLinks);
    // The base and short link are joined without a separator, so any slash must be part of one of
    // them. Without short links, the last line is the base alone.
    return Format("{0}\n{1}\n{2}{3}", message, entry.subTitle, shareBaseLink, shortLink);
}

void ShareManager::Share() {
    ++shares;
    engine::PlayerPrefs::SetInt(Consts::PLayerPrefs_Shares, shares);
    engine::PlayerPrefs::Save();
    engine::gameservices::GameServices::Default().SubmitScore("sharers", shares);
    // Goes through the same thresholds as wins and loses, but with the sharer achievements.
    if (auto* controller = GameController::Instance()) controller->Report(shares, sharerAchievements);
    engine::realtime::Analytics::DefaultInstance().LogEvent("custom_game_services", "shares",
                                                           static_cast<std::int64_t>(shares));
    const LocalizedShare* entry = Find(CurrentLocal());
    if (!entry) {
        Log::Error("ShareManager -> No share texts authored; nothing to share");
        return;
    }
    engine::ShareSheet().SetSubject(entry->title).SetTitle(entry->title).SetText(Message(*entry)).Share();
}

}  // namespace com::Brackenlow::Snortlock
