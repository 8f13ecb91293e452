// GameController between the clips: the cadence gates of NextPrank, the interstitial's return,
// and the small hooks of buttons and platform events.
#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/RateShareManager.h"
#include "Assets/_Content/__Scripts/ShareManager.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/DeepLinks.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "studio/GameUpdate/Scripts/GameUpdateManager.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "studio/Shared/Scripts/WebPage.h"

namespace com::Brackenlow::Snortlock {

using engine::Format;
using engine::Log;
using engine::PlayerPrefs;
using Tarn::GameUpdate::GameUpdateManager;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::Localization::LocalizationManager;

namespace {
void LogAnalytics(const char* name, const char* parameter, const std::string& value) {
    engine::realtime::Analytics::DefaultInstance().LogEvent(name, parameter, value);
}

// The threshold in force, when the position names an entry.
bool Reached(std::int32_t watcher, const std::vector<std::int32_t>& sequence, std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(sequence.size())) return false;
    return watcher >= sequence[static_cast<std::size_t>(index)];
}

// Wraps around, so the thresholds repeat in a cycle: for three entries, index 2 gives (2 + 1) % 3
// = 0. The empty case is answered first because the modulo would otherwise divide by zero.
std::int32_t NextPosition(std::int32_t index, const std::vector<std::int32_t>& sequence) {
    if (sequence.empty()) return 0;
    return (index + 1) % static_cast<std::int32_t>(sequence.size());
}

// A gate that took over counts again from 0 towards its next threshold; both are stored at once.
void CountAgain(std::int32_t& watcher, const std::string& watcherKey, std::int32_t& index,
                const std::vector<std::int32_t>& sequence, const std::string& indexKey) {
    watcher = 0;
    PlayerPrefs::SetInt(watcherKey, 0);
    index = NextPosition(index, sequence);
    PlayerPrefs::SetInt(indexKey, index);
    PlayerPrefs::Save();
}
}  // namespace

bool GameController::RateDue() const { return Reached(pranksShownRateWatcher, rateSequence, rateSequenceIndex); }

bool GameController::AdDue() const { return Reached(pranksShownAdWatcher, adSequence, adSequenceIndex); }

// Decides what comes after a clip: the update screen, the rate prompt, an interstitial or the next
// clip. The update check runs even when skipAdRate is true; that flag only bypasses the other two
// gates, and the rate prompt passes it on closing so that it doesn't lead straight into an ad.
void GameController::NextPrank(bool skipAdRate) {
    auto* update = GameUpdateManager::Instance();
    if (update && update->CheckUpdate()) {
        LogAnalytics("custom_update", "state", "show");
        Transit(transitionInUpdate);
        return;
    }
    if (!skipAdRate) {
        // The rate gate wins when both are due. The ad watcher is left as it is, so the ad stays
        // due for a later call without skipAdRate.
        if (RateDue()) {
            auto* prompt = RateShareManager::Instance();
            if (prompt) prompt->Show();
            // Counted even when there is no prompt to show, so the gate doesn't come due again on
            // the very next clip.
            CountAgain(pranksShownRateWatcher, Consts::PLayerPrefs_RateWatcher, rateSequenceIndex, rateSequence,
                       Consts::PLayerPrefs_RateSequenceIndex);
            if (prompt) return;
            Log::Warning("GameController -> No rate prompt in the scene; going on");
        } else if (auto* ads = AdMobInterstitialManager::Instance(); ads && AdDue() && ads->IsInterstitialReady()) {
            Log::Info("Showing Ad!");
            // Raised before the call so that a close or failure event arriving during
            // ShowInterstitial already finds it set; those handlers ignore events while it is
            // false.
            awaitingInterstitial = true;
            if (ads->ShowInterstitial()) return;
            awaitingInterstitial = false;
            Log::Warning("GameController -> The interstitial could not be shown; going on");
        }
    }
    StartCoroutine(ShowingPrank());
}

// Play resumes here after an ad. Lowering the flag first makes a repeated close event harmless: it
// can't start a second clip. The ad watcher restarts only now, once the ad has really been shown.
void GameController::AdMobInterstitialManager_OnInterstitialClosed() {
    if (!awaitingInterstitial) return;  // not one the ad gate showed: play is not waiting on it
    awaitingInterstitial = false;
    CountAgain(pranksShownAdWatcher, Consts::PLayerPrefs_AdWatcher, adSequenceIndex, adSequence,
               Consts::PLayerPrefs_AdSequenceIndex);
    LogAnalytics("custom_monetization", "type", "interstitial");
    StartCoroutine(ShowingPrank());
}

// The watcher and index stay untouched, so the ad gate is still due the next time NextPrank
// reaches it.
void GameController::AdMobInterstitialManager_OnInterstitialFailedToShow() {
    if (!awaitingInterstitial) return;
    awaitingInterstitial = false;
    Log::Warning("GameController -> The interstitial failed to show; going on without counting it");
    StartCoroutine(ShowingPrank());
}

void GameController::Share() {
    auto* firebase = FirebaseManager::Instance();
    // The link only feeds the analytics event and is empty without a backend manager or a current
    // clip; ShareManager composes the shared text itself.
    std::string link = firebase && currentPrank ? firebase->GetVideo(currentPrank->category, currentPrank->video).url : "";
    LogAnalytics("custom_share", "prank_link", link);
    if (auto* share = ShareManager::Instance()) share->Share();
}

void GameController::OpenMoreGames() {
    LogAnalytics("custom_monetization", "type", "more_games");
    Tarn::Shared::WebPage::Open(Tarn::Shared::GameConfigManager::Running().Publisher());
}

void GameController::UpdateGame() {
    LogAnalytics("custom_update", "action", "update");
    if (auto* update = GameUpdateManager::Instance()) update->UpdateGame();
}

void GameController::ReportShowingLeaderboards() { LogAnalytics("custom_game_services", "show", "leaderboard"); }

void GameController::ReportShowingAchievements() { LogAnalytics("custom_game_services", "show", "achievements"); }

void GameController::DynamicLinks_DynamicLinkReceived(const engine::net::DeepLinkEventArgs&) {
    LogAnalytics("custom_open", "type", "dynamic_link");
}

void GameController::LocalizationManager_OnLocalizaionChanged(const std::string&) {
    // Language changes that arrive before the controller is ready are not reported.
    if (!ready) return;
    auto* locale = LocalizationManager::Instance();
    LogAnalytics("custom_lang", "lang", locale ? locale->GetLocal() : LocalizationManager::StoredLocal());
}

}  // namespace com::Brackenlow::Snortlock
