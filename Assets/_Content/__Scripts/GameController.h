#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/SingletonSerialized.h"
#include "engine/core/RetryBackoff.h"
#include "engine/json/Dictionary.h"
#include "engine/json/JsonCodec.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {
class Image;
class TextGraphic;
}  // namespace engine
namespace engine::net {
struct DeepLinkEventArgs;
}
namespace Tessarin::DoTweenExtra {
class Transition;
class DoTweenExtra;
}  // namespace Tessarin::DoTweenExtra

namespace com::Brackenlow::Snortlock {

class PrankVideoPlayer;

// The component that runs the challenge: it brings the background up, waits for the online
// backend, keeps a few clips downloaded ahead, plays one clip at a time, takes the player's
// verdict and moves on. Its members are spread over GameController*.cpp by step of the flow.
class GameController : public SingletonSerialized<GameController> {
public:
    using Transition = Tessarin::DoTweenExtra::Transition;
    using DoTweenExtra = Tessarin::DoTweenExtra::DoTweenExtra;

    // One clip of the online catalogue as the controller handles it. Two records are the same
    // clip when category and key match, whatever their url and cache path.
    struct Prank {
        std::string category;
        std::string video;
        std::string url;
        std::string cachePath;

        friend bool operator==(const Prank& a, const Prank& b) {
            return a.category == b.category && a.video == b.video;
        }
    };

    struct VideoStats {
        bool watched = false;  // began playing since its category was last reset
    };

    struct CategoryStats {
        engine::Dictionary<std::string, VideoStats> videoStats;  // by clip key
    };

    // The cause shown on the error panel.
    enum class ErrorType : std::int32_t { Connection = 0, Loading = 1, Video = 2 };

    using Stats = engine::Dictionary<std::string, CategoryStats>;

    // Authored settings.
    bool testLocalVideos = false;
    engine::Ref<Transition> transitionInBackground;
    engine::Ref<Transition> transitionOutBackground;
    engine::Ref<Transition> transitionInOptions3Down;
    engine::Ref<Transition> transitionOutOptions3Down;
    engine::Ref<Transition> transitionInOptions3Up;
    engine::Ref<Transition> transitionOutOptions3Up;
    engine::Ref<Transition> transitionInError;
    engine::Ref<Transition> transitionOutError;
    engine::Ref<Transition> transitionInUpdate;
    engine::Ref<Transition> transitionOutUpdate;
    engine::Ref<DoTweenExtra> prankTweenIn;
    engine::Ref<DoTweenExtra> prankTweenOutLeft;
    engine::Ref<DoTweenExtra> prankTweenOutRight;
    engine::Ref<engine::Image> blocker;
    engine::Ref<engine::GameObject> loadingVideoIndicator;
    engine::Ref<PrankVideoPlayer> prankVideoPlayer;
    // The error panel's line saying what went wrong (a plain or a right-to-left label), and the
    // texts by ErrorType; the locale's data set may hold them as "error_connection",
    // "error_loading" and "error_video".
    engine::Ref<engine::TextGraphic> errorMessage;
    std::array<std::string, 3> errorMessages{"No connection. Check your network and try again.",
                                             "The game could not reach its server in time.",
                                             "This clip could not be played."};
    // The address the reachability probe asks before every clip; empty: the backend's own.
    std::string probeUrl;

    ErrorType currentErrorType = ErrorType::Connection;
    std::int32_t loadingPeriod = 15;
    static constexpr const char* defaultSequenceAd = "7,2,3,5,3";
    static constexpr const char* defaultSequenceRate = "13,17,19,23,29";
    std::string sequenceAd = defaultSequenceAd;
    std::string sequenceRate = defaultSequenceRate;
    std::int32_t cacheQueueSize = 3;
    std::vector<std::int32_t> adSequence;
    std::int32_t adSequenceIndex = 0;
    std::int32_t pranksShownAdWatcher = 0;
    std::vector<std::int32_t> rateSequence;
    std::int32_t rateSequenceIndex = 0;
    std::int32_t pranksShownRateWatcher = 0;
    std::chrono::system_clock::time_point dateStartShowing;
    std::optional<Prank> currentPrank;
    // The clip on screen has been handed to the player and has neither started nor failed,
    // nor been judged: the picker leaves it alone.
    bool currentPrankOpening = false;
    // The clip on screen has started playing and has not been judged yet.
    bool currentPrankPlaying = false;
    std::vector<Prank> queuePranks;
    std::vector<Prank> cachedPranks;
    Stats stats;  // by category name, in the order the catalogue reported them
    std::int32_t wins = 0;
    std::int32_t loses = 0;
    bool ready = false;
    std::array<std::int32_t, 5> statsCheckers{5, 50, 100, 500, 1000};
    std::array<std::string, 5> winnerAchievements{"winner5times", "winner50times", "winner100times", "winner500times",
                                                  "winner1000times"};
    std::array<std::string, 5> loserAchievements{"loser5times", "loser50times", "loser100times", "loser500times",
                                                 "loser1000times"};
    const engine::EndOfFrame waitFrame{};
    const engine::WaitForSeconds waitSeconds{2.5f};

    std::int32_t CacheQeueSize() const { return static_cast<std::int32_t>(cachedPranks.size() + queuePranks.size()); }
    bool TestLocalVideos() const { return testLocalVideos; }

    // Category stats in the preference store. SaveStats commits at once; RefreshStats, called
    // once per clip while the catalogue streams in, commits at the end of the frame, so the
    // clips of one frame cost one save.
    void LoadStats();
    void SaveStats();
    void RefreshStats(const std::string& category, const std::string& video);

    void FetchConfigs();
    void Retry();
    // Runs the cadence gates (forced update; unless skipAdRate the rate prompt, then the
    // interstitial) and, when none takes over, shows the next clip.
    void NextPrank(bool skipAdRate);
    // Shares the game from the clip screen.
    void Share();
    void OpenMoreGames();
    void UpdateGame();
    void ReportShowingLeaderboards();
    void ReportShowingAchievements();
    void SetLaughed();
    void SetNotLaughed();
    void Report(std::int32_t statValue, const std::array<std::string, 5>& achievements);

    // The cached file of a clip: "{0}/{1}.mp4" in the temporary cache folder, the key made
    // safe as a file name.
    static std::string CachePath(const std::string& cacheFolder, const std::string& video);
    // The clip key where it is a plain file name, otherwise a stable name derived from it.
    static std::string SafeFileName(const std::string& video);

    // Starts an authored transition or tween and returns how long to wait for it; an unset one
    // (a scene without it) plays nothing and takes no time.
    static float Transit(const engine::Ref<Transition>& transition);
    static float Tween(const engine::Ref<DoTweenExtra>& tween);

    static void Reflect(engine::TypeBuilder<GameController>& t);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void DynamicLinks_DynamicLinkReceived(const engine::net::DeepLinkEventArgs& args);
    void LocalizationManager_OnLocalizaionChanged(const std::string& local);
    void AdMobInterstitialManager_OnInterstitialClosed();
    // A shown interstitial that never reached the screen: play goes on as after a close, but
    // the watcher and position stay, so the interstitial still counts as due.
    void AdMobInterstitialManager_OnInterstitialFailedToShow();
    void FirebaseManager_OnConfigCompleted();
    void PrankVideoPlayer_OnVideoStart();
    void PrankVideoPlayer_OnVideoFailure();

    engine::Routine Showing();
    engine::Routine Loading();
    engine::Routine ShowingError();
    engine::Routine HidingError();
    engine::Routine CachingPranks();
    engine::Routine CachingPrank(Prank prank, bool special);
    engine::Routine ShowingPrank();
    engine::Routine HidingPrank(bool laughed, std::int32_t laughers, std::int32_t notLaughers);

    // Whether the picker may start the clip now: not left out, not waiting out a failure, and
    // storable (or already stored) in the cache folder.
    bool CanCache(const Prank& prank) const;
    // CanCache, with a token of the game's budget for background fetches taken; the clip's
    // caching gives it back unless its fetch fails.
    bool MayStart(const Prank& prank);
    // A whole clip is in the cache at prank.cachePath; a damaged file there is deleted.
    bool FindCached(const Prank& prank);
    // Frees the clip's slot and starts or lengthens its back-off, logging the streak's
    // first failure and each doubling of it. step is "Downloading" or "Saving".
    void CachingFailed(const Prank& prank, const char* step, const std::string& error);
    // Deletes the clip's file so that it is downloaded afresh; a second failure in this run
    // leaves the clip out until the game restarts.
    void ClipFailedToPlay(const Prank& prank);
    // Whether files can be written into the cache folder; said plainly when not.
    static bool CheckCacheFolder();
    void Verdict(bool laughed);
    // The backend client is there and ready (signed in, configured, both categories mirrored).
    static bool BackendReady();
    bool IsWatched(const Prank& prank) const;
    // In the download queue, in the ready list or opening on screen.
    bool IsInUse(const Prank& prank) const;
    void SetBlocker(bool on);
    void ShowIndicator(bool on);
    void Store(const std::string& key, std::int32_t value);

    // Clips whose download or save failed, by key, until one succeeds.
    std::map<std::string, engine::RetryBackoff> downloadBackoff;
    // Clips that failed to play once in this run, and those that failed again after a fresh
    // download and are no longer picked.
    std::set<std::string> playFailed;
    std::set<std::string> keptOut;
    bool cacheWritable = true;
    // Takes a configured sequence when it has an entry, else keeps the one in force (the
    // default when none is); puts a position outside the sequence back to 0.
    void ApplySequence(const std::string& text, const char* name, const char* fallback,
                       std::vector<std::int32_t>& sequence, std::int32_t& index, const std::string& indexKey);
    bool RateDue() const;
    bool AdDue() const;
    // Awaiting a close or failure of the interstitial shown by the ad gate.
    bool awaitingInterstitial = false;
    // The error panel is up and its retry not yet pressed: a second retry would show a second clip.
    bool errorShown = false;
    std::uint64_t deepLinkSubscription = 0;

    void SaveStatsAtEndOfFrame();
    void CancelStatsSave();

    int statsSaveHook = 0;  // the end-of-frame hook of a requested save; 0: none pending
};

SNORTLOCK_JSON_RECORD(GameController::VideoStats, watched)
SNORTLOCK_JSON_RECORD(GameController::CategoryStats, videoStats)

// Reads a comma-separated list of decimal integers; pieces that are not one are logged and
// left out.
std::vector<std::int32_t> ParseSequence(const std::string& text, const std::string& name);

}  // namespace com::Brackenlow::Snortlock
