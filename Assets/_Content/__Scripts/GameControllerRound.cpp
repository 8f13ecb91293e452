// One round of GameController: showing a clip, the verdict, the stats screen, the next clip.
#include <algorithm>
#include <memory>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "Assets/_Content/__Scripts/StatsManager.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/gameservices/GameServices.h"
#include "engine/net/HttpClient.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/DoTween Extra/Scripts/DoTweenExtra.h"
#include "kit/DoTween Extra/Scripts/Transition.h"

namespace com::Brackenlow::Snortlock {

using engine::Format;
using engine::Log;
using engine::PlayerPrefs;

// Gets the next clip on screen in three steps: probe the network, wait for a cached clip, hand it
// to the player. It ends once playback has been requested; PrankVideoPlayer_OnVideoStart or
// PrankVideoPlayer_OnVideoFailure carries on from there. Both error exits come before a clip is
// taken, so the cached list keeps its entries.
engine::Routine GameController::ShowingPrank() {
    dateStartShowing = std::chrono::system_clock::now();
    ShowIndicator(true);

    // Reachability: any answer from the probed server counts, only a failed exchange does not.
    struct Probe {
        bool done = false;
        std::string error;
    };
    // Shared with the callback, so a late reply still has somewhere to write if this routine has
    // gone by then. The raw pointer in the wait below is fine because the routine itself holds a
    // reference.
    auto probe = std::make_shared<Probe>();
    std::string address = probeUrl.empty() ? engine::realtime::App::DefaultInstance().Options().databaseUrl : probeUrl;
    engine::net::HttpClient::Default().Get(address, [probe](const engine::net::HttpResponse& r) {
        // The error is filled in before done is raised, since the waiting routine reads it as soon
        // as it sees done.
        probe->error = r.error;
        probe->done = true;
    });
    co_await engine::WaitUntil([answer = probe.get()] { return answer->done; });
    if (!probe->error.empty()) {
        Log::Warning(Format("GameController -> Reachability probe failed: {0}", probe->error));
        currentErrorType = ErrorType::Connection;
        co_await ShowingError();
        co_return;
    }

    if (cachedPranks.empty()) {
        float elapsed = 0;
        // Polls every quarter second while downloads may still add a clip. With a loadingPeriod of
        // 2 it waits at most eight times, and at least once even when the period is 0.
        do {
            co_await engine::WaitForSeconds(0.25f);
            elapsed += 0.25f;
        } while (cachedPranks.empty() && elapsed < static_cast<float>(loadingPeriod));
        if (cachedPranks.empty()) {
            currentErrorType = ErrorType::Video;
            co_await ShowingError();
            co_return;
        }
    }

    // Read before the erase below removes the front entry, after which the next cached clip moves
    // up.
    currentPrank = cachedPranks.front();
    // Set before Play so that a start or failure event raised during that call is not overwritten
    // afterwards.
    currentPrankOpening = true;
    cachedPranks.erase(cachedPranks.begin());
    if (prankVideoPlayer) prankVideoPlayer->Play(currentPrank->cachePath);
    Transit(transitionInOptions3Down);
    Tween(prankTweenIn);
}

// Completes what ShowingPrank began and opens the way for a verdict by setting
// currentPrankPlaying. Clips are counted here and not when requested, so one that fails to open
// brings neither the rate prompt nor the ad closer.
void GameController::PrankVideoPlayer_OnVideoStart() {
    if (!currentPrank) return;  // a start without a clip asked for
    currentPrankOpening = false;
    currentPrankPlaying = true;
    playFailed.erase(currentPrank->video);
    stats[currentPrank->category].videoStats[currentPrank->video].watched = true;
    SaveStats();
    ShowIndicator(false);
    Tween(prankTweenIn);
    Transit(transitionInOptions3Up);
    // The pre-increment stores the new value: a watcher of 2 becomes 3 both in memory and in the
    // preferences, ready for the gates in NextPrank.
    PlayerPrefs::SetInt(Consts::PLayerPrefs_RateWatcher, ++pranksShownRateWatcher);
    PlayerPrefs::SetInt(Consts::PLayerPrefs_AdWatcher, ++pranksShownAdWatcher);
    PlayerPrefs::Save();
    // Measured from the start of ShowingPrank, so it includes the probe, any wait for the cache
    // and the opening of the clip.
    double delay = std::chrono::duration<double>(std::chrono::system_clock::now() - dateStartShowing).count();
    engine::realtime::Analytics::DefaultInstance().LogEvent("custom_time", "show_delay", delay);
    Log::Info(Format("Prank Show Delay: {0} seconds", delay));
}

void GameController::PrankVideoPlayer_OnVideoFailure() {
    currentPrankOpening = false;  // not watched: it may be picked again
    currentPrankPlaying = false;
    if (prankVideoPlayer) prankVideoPlayer->Stop();
    if (currentPrank) ClipFailedToPlay(*currentPrank);
    currentErrorType = ErrorType::Video;
    StartCoroutine(ShowingError());
}

void GameController::SetLaughed() { Verdict(true); }
void GameController::SetNotLaughed() { Verdict(false); }

// Turns a button press into the stats screen, the stored vote, the player's own total, the
// leaderboard score and achievements.
void GameController::Verdict(bool laughed) {
    // Only a clip the player has seen start can be judged, and only once.
    if (!currentPrank || !currentPrankPlaying) return;
    // Lowered first, so a second press during the closing animation is turned away by the check
    // above.
    currentPrankPlaying = false;
    if (prankVideoPlayer) prankVideoPlayer->Stop();
    auto* firebase = FirebaseManager::Instance();
    if (!firebase) return;
    auto vote = firebase->GetVote(currentPrank->category, currentPrank->video);
    // The new vote is added by hand because it is not stored yet at this point. With 7 laughers
    // and 3 others, a laugh passes 8 and 3 to the stats screen.
    if (laughed) StartCoroutine(HidingPrank(true, vote.laughers + 1, vote.notLaughers));
    else StartCoroutine(HidingPrank(false, vote.laughers, vote.notLaughers + 1));
    // With local test clips the stats screen still appears, but no vote, total or score is
    // recorded.
    if (testLocalVideos) return;

    // The verdict is stored first: saving the count can take a while on a slow disk, and a
    // kill meanwhile must not lose the verdict.
    if (laughed) firebase->AddLaugher(currentPrank->category, currentPrank->video);
    else firebase->AddNotLaugher(currentPrank->category, currentPrank->video);
    // A reference, so the increment changes the member itself. If loses was 4, a laugh stores 5,
    // submits 5 and checks the achievements against 5.
    std::int32_t& count = laughed ? loses : wins;
    ++count;
    Store(laughed ? Consts::PLayerPrefs_Loses : Consts::PLayerPrefs_Wins, count);
    engine::gameservices::GameServices::Default().SubmitScore(laughed ? "losers" : "winners", count);
    Report(count, laughed ? loserAchievements : winnerAchievements);
    auto& analytics = engine::realtime::Analytics::DefaultInstance();
    analytics.LogEvent("custom_prank", "reaction", laughed ? "laughed" : "didn't_laugh");
    analytics.LogEvent("custom_game_services", laughed ? "loses" : "wins", static_cast<std::int64_t>(count));
}

// Each achievement is paired by index with a threshold in statsCheckers. Comparing with >= and not
// == also unlocks steps passed earlier: if the first two thresholds were 10 and 50, a value of 60
// would unlock both when still locked. ShareManager uses this for its share count too.
void GameController::Report(std::int32_t statValue, const std::array<std::string, 5>& achievements) {
    auto& services = engine::gameservices::GameServices::Default();
    for (std::size_t i = 0; i < achievements.size(); ++i)
        if (!services.IsUnlocked(achievements[i]) && statValue >= statsCheckers[i]) services.Unlock(achievements[i]);
}

engine::Routine GameController::HidingPrank(bool laughed, std::int32_t laughers, std::int32_t notLaughers) {
    SetBlocker(true);
    co_await engine::WaitForSeconds(Tween(laughed ? prankTweenOutLeft : prankTweenOutRight));
    float up = Transit(transitionOutOptions3Up);
    float down = Transit(transitionOutOptions3Down);
    // Both option groups leave at the same time, so the longer one decides the wait: 0.3 s and 0.5
    // s take 0.5 s, not 0.8 s. Input stays blocked until then.
    co_await engine::WaitForSeconds(std::max(up, down));
    SetBlocker(false);
    if (auto* screen = StatsManager::Instance()) screen->Show(laughers, notLaughers);
}

}  // namespace com::Brackenlow::Snortlock
