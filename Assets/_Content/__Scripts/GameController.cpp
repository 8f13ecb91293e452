/*
 * Runs the game's opening flow and holds its configuration, cadences and per-clip stats. Start
 * restores the counters and stats, then one routine plays the opening transition and either shows
 * the first clip or waits for the backend. A wait that runs out ends in the error panel, from
 * which Retry leads back into the wait or on to another clip. Configuration events may arrive at
 * any point and replace the authored values, while changes to the stats are gathered into one save
 * at the end of the frame.
 */
#include "Assets/_Content/__Scripts/GameController.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/LoadingManager.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/json/JsonConvert.h"
#include "engine/net/DeepLinks.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/RemoteConfig.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "kit/Localization/Scripts/LocalizationManager.h"

namespace engine {
// Ties the enum's values to their text names. A new ErrorType needs an entry here as well as in
// ErrorEventOf and ErrorText.
template <>
struct EnumNames<com::Brackenlow::Snortlock::GameController::ErrorType> {
    using E = com::Brackenlow::Snortlock::GameController::ErrorType;
    static std::vector<std::pair<const char*, E>> Get() {
        return {{"Connection", E::Connection}, {"Loading", E::Loading}, {"Video", E::Video}};
    }
};
}  // namespace engine

namespace com::Brackenlow::Snortlock {

ENGINE_COMPONENT(GameController);

using engine::Format;
using engine::Log;
using engine::PlayerPrefs;
using Tessarin::AdManagement::AdMobInterstitialManager;
using Tessarin::Localization::LocalizationManager;

namespace {
// The reverse of ParseSequence, for the log: the values 7, 2 and 3 give 7,2,3. The comma is left
// out while the text is still empty.
std::string JoinSequence(const std::vector<std::int32_t>& sequence) {
    std::string text;
    for (auto value : sequence) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

void LogAnalytics(const char* name, const char* parameter, const char* value) {
    engine::realtime::Analytics::DefaultInstance().LogEvent(name, parameter, value);
}

// The analytics state of the error panel, shown and retried, by ErrorType.
struct ErrorEvent {
    const char* name;
    const char* shown;
    const char* retried;
};
// Video shares the final return, so the function also has a result for a value outside the enum.
ErrorEvent ErrorEventOf(GameController::ErrorType type) {
    switch (type) {
        case GameController::ErrorType::Connection: return {"custom_connection", "failure", "retry"};
        case GameController::ErrorType::Loading: return {"custom_loading", "loading_error", "loading_retry"};
        case GameController::ErrorType::Video: break;
    }
    return {"custom_video", "failure", "retry"};
}

// The current locale's text of an error from the locale's data set, else the authored one.
std::string ErrorText(GameController::ErrorType type, const std::string& authored) {
    // Indexed by the numeric value of the enum, so the entries must stand in its order:
    // Connection, Loading, Video.
    static const char* const keys[] = {"error_connection", "error_loading", "error_video"};
    if (auto* manager = Tessarin::Localization::LocalizationManager::Instance())
        if (auto text = manager->GetText(keys[static_cast<std::size_t>(type)], true)) return *text;
    return authored;
}

// Makes a configured number usable as a period or a count. For example, 4294967295 is cut to -1
// and gives 1. 2147483648 is cut to the 32-bit minimum, whose absolute value does not fit in 32
// bits, so the maximum is returned instead.
std::int32_t AbsoluteInt32(std::int64_t value) {
    // Cut to 32 bits first, as the configured value is read into a 32-bit field.
    auto cut = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    return cut == INT32_MIN ? INT32_MAX : std::abs(cut);
}
}  // namespace

// The strings are the names by which fields and methods are reached from outside the code, so
// changing one breaks what was authored with it. Values such as loadingPeriod and the two sequence
// texts can be authored here, but FetchConfigs overwrites them.
void GameController::Reflect(engine::TypeBuilder<GameController>& t) {
    t.Field("testLocalVideos", &GameController::testLocalVideos)
        .Field("transitionInBackground", &GameController::transitionInBackground)
        .Field("transitionOutBackground", &GameController::transitionOutBackground)
        .Field("transitionInOptions3Down", &GameController::transitionInOptions3Down)
        .Field("transitionOutOptions3Down", &GameController::transitionOutOptions3Down)
        .Field("transitionInOptions3Up", &GameController::transitionInOptions3Up)
        .Field("transitionOutOptions3Up", &GameController::transitionOutOptions3Up)
        .Field("transitionInError", &GameController::transitionInError)
        .Field("transitionOutError", &GameController::transitionOutError)
        .Field("transitionInUpdate", &GameController::transitionInUpdate)
        .Field("transitionOutUpdate", &GameController::transitionOutUpdate)
        .Field("prankTweenIn", &GameController::prankTweenIn)
        .Field("prankTweenOutLeft", &GameController::prankTweenOutLeft)
        .Field("prankTweenOutRight", &GameController::prankTweenOutRight)
        .Field("blocker", &GameController::blocker)
        .Field("loadingVideoIndicator", &GameController::loadingVideoIndicator)
        .Field("prankVideoPlayer", &GameController::prankVideoPlayer)
        .Field("errorMessage", &GameController::errorMessage)
        .Field("errorMessages", &GameController::errorMessages)
        .Field("probeUrl", &GameController::probeUrl)
        .Field("loadingPeriod", &GameController::loadingPeriod)
        .Field("sequenceAd", &GameController::sequenceAd)
        .Field("sequenceRate", &GameController::sequenceRate)
        .Field("cacheQueueSize", &GameController::cacheQueueSize)
        .Field("adSequence", &GameController::adSequence)
        .Field("rateSequence", &GameController::rateSequence)
        .Method("Retry", &GameController::Retry)
        .Method("Share", &GameController::Share)
        .Method("OpenMoreGames", &GameController::OpenMoreGames)
        .Method("UpdateGame", &GameController::UpdateGame)
        .Method("ReportShowingLeaderboards", &GameController::ReportShowingLeaderboards)
        .Method("ReportShowingAchievements", &GameController::ReportShowingAchievements)
        .Method("SetLaughed", &GameController::SetLaughed)
        .Method("SetNotLaughed", &GameController::SetNotLaughed);
}

void GameController::Awake() { ShowIndicator(false); }

void GameController::OnEnable() {
    // This handler is a lambda, which cannot be named again when unsubscribing, so the returned id
    // is kept for OnDisable.
    deepLinkSubscription = engine::net::DeepLinks::Subscribe(
        [this](const engine::net::DeepLinkEventArgs& args) { DynamicLinks_DynamicLinkReceived(args); });
    LocalizationManager::OnLocalizaionChanged.Subscribe(this, &GameController::LocalizationManager_OnLocalizaionChanged);
    PrankVideoPlayer::OnVideoFailure.Subscribe(this, &GameController::PrankVideoPlayer_OnVideoFailure);
    PrankVideoPlayer::OnVideoStart.Subscribe(this, &GameController::PrankVideoPlayer_OnVideoStart);
    FirebaseManager::OnConfigCompleted.Subscribe(this, &GameController::FirebaseManager_OnConfigCompleted);
    AdMobInterstitialManager::OnInterstitialClosed.Subscribe(this, &GameController::AdMobInterstitialManager_OnInterstitialClosed);
    AdMobInterstitialManager::OnInterstitialFailedToShow.Subscribe(
        this, &GameController::AdMobInterstitialManager_OnInterstitialFailedToShow);
}

// Must undo each subscription made in OnEnable. The events are static, so one left behind would
// call a disabled or destroyed controller, and enabling it again would add a second handler.
void GameController::OnDisable() {
    engine::net::DeepLinks::DeepLinkReceived.Unsubscribe(deepLinkSubscription);
    LocalizationManager::OnLocalizaionChanged.Unsubscribe(this, &GameController::LocalizationManager_OnLocalizaionChanged);
    PrankVideoPlayer::OnVideoFailure.Unsubscribe(this, &GameController::PrankVideoPlayer_OnVideoFailure);
    PrankVideoPlayer::OnVideoStart.Unsubscribe(this, &GameController::PrankVideoPlayer_OnVideoStart);
    FirebaseManager::OnConfigCompleted.Unsubscribe(this, &GameController::FirebaseManager_OnConfigCompleted);
    AdMobInterstitialManager::OnInterstitialClosed.Unsubscribe(this, &GameController::AdMobInterstitialManager_OnInterstitialClosed);
    AdMobInterstitialManager::OnInterstitialFailedToShow.Unsubscribe(
        this, &GameController::AdMobInterstitialManager_OnInterstitialFailedToShow);
}

// The saved positions are read before the sequences are applied, because ApplySequence checks each
// position against the length of its sequence. The stats are loaded before the two routines start.
void GameController::Start() {
    wins = PlayerPrefs::GetInt(Consts::PLayerPrefs_Wins, 0);
    loses = PlayerPrefs::GetInt(Consts::PLayerPrefs_Loses, 0);
    adSequenceIndex = PlayerPrefs::GetInt(Consts::PLayerPrefs_AdSequenceIndex, 0);
    pranksShownAdWatcher = PlayerPrefs::GetInt(Consts::PLayerPrefs_AdWatcher, 0);
    rateSequenceIndex = PlayerPrefs::GetInt(Consts::PLayerPrefs_RateSequenceIndex, 0);
    pranksShownRateWatcher = PlayerPrefs::GetInt(Consts::PLayerPrefs_RateWatcher, 0);
    // The authored cadences are in force until the configuration gives its own.
    if (adSequence.empty())
        ApplySequence(sequenceAd, "sequenceAd", defaultSequenceAd, adSequence, adSequenceIndex,
                      Consts::PLayerPrefs_AdSequenceIndex);
    if (rateSequence.empty())
        ApplySequence(sequenceRate, "sequenceRate", defaultSequenceRate, rateSequence, rateSequenceIndex,
                      Consts::PLayerPrefs_RateSequenceIndex);
    LoadStats();
    StartCoroutine(Showing());
    StartCoroutine(CachingPranks());
}

void GameController::LoadStats() {
    if (statsSaveHook) SaveStats();  // what was registered this frame is part of what is stored
    auto stored = engine::JsonConvert::DeserializeObject<Stats>(PlayerPrefs::GetString(Consts::PLayerPrefs_VideoStats));
    // A missing value with an empty error text starts fresh without a log entry; an error is
    // reported only for text that could not be read.
    if (stored.value) {
        stats = std::move(*stored.value);
        return;
    }
    // Watched flags only steer which clip comes next, so unreadable ones are started afresh.
    if (!stored.error.empty())
        Log::Error(Format("GameController -> Stored video stats cannot be read ({0}); starting empty.", stored.error));
    stats = Stats();
    SaveStats();
}

void GameController::OnDestroy() {
    // A save requested this frame is not dropped with the component.
    if (statsSaveHook) SaveStats();
    // The base class comes last, after the pending save has removed the frame hook that points at
    // this object.
    SingletonSerialized<GameController>::OnDestroy();
}

void GameController::SaveStats() {
    // Clears the hook id too, so the next change can schedule a save again. When called from the
    // hook itself, this is what makes the hook run once.
    CancelStatsSave();  // this save holds every change so far
    // Large at catalogue size: one buffer serves every save.
    thread_local std::string text;
    engine::JsonConvert::SerializeObject(stats, text);
    PlayerPrefs::SetString(Consts::PLayerPrefs_VideoStats, text);
    PlayerPrefs::Save();
}

// Called for each clip the catalogue mirror adds, so a large catalogue arrives as a burst of
// calls. That is why the save is put off instead of made here.
void GameController::RefreshStats(const std::string& category, const std::string& video) {
    // Indexing adds a missing category or clip with its defaults, keeping what is there.
    stats[category].videoStats[video];
    SaveStatsAtEndOfFrame();
}

void GameController::SaveStatsAtEndOfFrame() {
    // A non-zero id means that a save is already due this frame and will include this change as
    // well.
    if (statsSaveHook) return;
    // Without a running engine no end of frame would come, so the stats are written at once.
    if (!engine::Runtime::HasCurrent()) return SaveStats();
    // The hook captures this. OnDestroy therefore saves while one is pending, which also removes
    // it.
    statsSaveHook = engine::Runtime::Current().AddFrameHook(engine::FramePhase::EndOfFrame, [this] { SaveStats(); });
}

void GameController::CancelStatsSave() {
    if (!statsSaveHook) return;
    // The id is reset even when the runtime is already gone, since there is then no hook left to
    // remove.
    if (engine::Runtime::HasCurrent()) engine::Runtime::Current().RemoveFrameHook(statsSaveHook);
    statsSaveHook = 0;
}

void GameController::FirebaseManager_OnConfigCompleted() { FetchConfigs(); }

// Reads a comma-separated list, dropping pieces that are not whole numbers with a warning for
// each. For example, "7, +2,x,3" gives 7, 2 and 3. The result may be empty, which ApplySequence
// handles.
std::vector<std::int32_t> ParseSequence(const std::string& text, const std::string& name) {
    std::vector<std::int32_t> values;
    std::size_t start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto first = piece.find_first_not_of(" \t\r\n");
        auto last = piece.find_last_not_of(" \t\r\n");
        std::string trimmed = first == std::string::npos ? "" : piece.substr(first, last - first + 1);
        // from_chars does not accept a leading plus, so it is stepped over. A lone plus is left in
        // place and refused as no number.
        const char* begin = trimmed.data() + (trimmed.size() > 1 && trimmed[0] == '+' ? 1 : 0);
        std::int32_t value = 0;
        auto [end, ec] = std::from_chars(begin, trimmed.data() + trimmed.size(), value);
        // The parse must consume the whole piece: 5.5 stops at the point and is refused, and
        // 3000000000 is refused through ec because it does not fit in 32 bits.
        if (!trimmed.empty() && ec == std::errc() && end == trimmed.data() + trimmed.size())
            values.push_back(value);
        else
            Log::Warning(Format("GameController -> {0}: '{1}' is not a whole number and is left out", name, piece));
        // Tested after the piece is handled, so the last one counts too. An empty text, or a
        // trailing comma, gives one empty piece and its warning.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

// Runs at each raise of the configuration event, first with the defaults and again with the
// fetched values, so it must be repeatable at any point in the game.
void GameController::FetchConfigs() {
    auto& config = engine::realtime::RemoteConfig::DefaultInstance();
    loadingPeriod = AbsoluteInt32(config.GetValue("loading_period").LongValue());
    sequenceAd = config.GetValue("sequence_ad").StringValue();
    sequenceRate = config.GetValue("sequence_rate").StringValue();
    cacheQueueSize = AbsoluteInt32(config.GetValue("cache_queue_size").LongValue());
    Log::Info(Format("GameController > Configs: loadingPeriod: {0} | sequenceRate: {1} | sequenceAd: {2} | "
                     "cache_queue_size: {3}",
                     loadingPeriod, sequenceRate, sequenceAd, cacheQueueSize));
    // The label differs from the one used in Start, so a warning tells whether the configured or
    // the authored text was at fault.
    ApplySequence(sequenceAd, "sequence_ad", defaultSequenceAd, adSequence, adSequenceIndex,
                  Consts::PLayerPrefs_AdSequenceIndex);
    ApplySequence(sequenceRate, "sequence_rate", defaultSequenceRate, rateSequence, rateSequenceIndex,
                  Consts::PLayerPrefs_RateSequenceIndex);
}

// Puts a cadence in force and keeps its saved position within it. Afterwards the sequence holds at
// least one value, provided that the fallback does, and the index lies between 0 and the size
// minus one.
void GameController::ApplySequence(const std::string& text, const char* name, const char* fallback,
                                   std::vector<std::int32_t>& sequence, std::int32_t& index,
                                   const std::string& indexKey) {
    auto parsed = ParseSequence(text, name);
    // A gate needs at least one threshold: without one it would index past the end and step
    // its position modulo zero.
    if (!parsed.empty()) {
        sequence = std::move(parsed);
    } else {
        // The fallback is used only when nothing is in force yet. An unusable configured text thus
        // leaves the authored or earlier sequence running.
        if (sequence.empty()) sequence = ParseSequence(fallback, name);
        Log::Warning(Format("GameController -> {0} '{1}' holds no whole number; keeping {2}", name, text,
                            JoinSequence(sequence)));
    }
    // A position saved under a longer sequence may not exist in the new one. For example, index 4
    // fits 7,2,3,5,3 but not a sequence of three, so it restarts at 0, and that is stored at once.
    if (index < 0 || index >= static_cast<std::int32_t>(sequence.size())) {
        index = 0;
        PlayerPrefs::SetInt(indexKey, 0);
        PlayerPrefs::Save();
    }
}

bool GameController::BackendReady() {
    auto* firebase = FirebaseManager::Instance();
    return firebase && firebase->IsReady();
}

// Starts the transition and returns how long it takes, so a routine can start it and wait for it
// in one expression. A transition that is not assigned gives 0 and is simply skipped. Tween works
// the same way.
float GameController::Transit(const engine::Ref<Transition>& transition) {
    if (!transition) return 0;
    transition->Transit();
    return transition->duration;
}

float GameController::Tween(const engine::Ref<DoTweenExtra>& tween) {
    if (!tween) return 0;
    tween->Tween();
    return tween->duration;
}

engine::Routine GameController::Showing() {
    // The blocker is a raycast target while the background comes in, so that it can take the
    // touches until the transition is over.
    SetBlocker(true);
    co_await engine::WaitForSeconds(Transit(transitionInBackground));
    SetBlocker(false);
    // If the backend became ready during the transition, the loading overlay is skipped
    // altogether.
    if (BackendReady()) {
        ready = true;
        NextPrank(true);
        co_return;
    }
    co_await Loading();
}

// Shows the overlay and polls the backend until it is ready or loadingPeriod seconds have been
// counted. Both Showing and a retry after a loading error wait through here.
engine::Routine GameController::Loading() {
    if (auto* overlay = LoadingManager::Instance()) overlay->Show();
    co_await engine::NextFrame();
    float elapsed = 0;
    const float step = 0.25f;
    // The condition is tested after each quarter second, so at least one step is waited. A period
    // of 30 allows 120 steps. loadingPeriod is read anew each time, so a configuration that
    // arrives during the wait changes the limit at once.
    do {
        co_await engine::WaitForSeconds(step);
        elapsed += step;
    } while (!BackendReady() && elapsed < static_cast<float>(loadingPeriod));
    if (auto* overlay = LoadingManager::Instance()) overlay->Hide();
    co_await engine::NextFrame();
    // The loop ends for either reason, and a frame has passed since, so readiness is asked again.
    // A backend that came up at the last moment still counts.
    if (BackendReady()) {
        Log::Info("Ready!");
        ready = true;
        NextPrank(true);
        co_return;
    }
    Log::Error("Not Ready!");
    currentErrorType = ErrorType::Loading;
    co_await ShowingError();
}

engine::Routine GameController::ShowingError() {
    ErrorEvent event = ErrorEventOf(currentErrorType);
    // Set before the transition is waited for, so Retry already works while the panel is coming
    // in.
    errorShown = true;
    LogAnalytics(event.name, "state", event.shown);
    // The authored texts are indexed by ErrorType as well, so errorMessages must follow the enum's
    // order.
    if (errorMessage) errorMessage->text = ErrorText(currentErrorType, errorMessages[static_cast<std::size_t>(currentErrorType)]);
    co_await engine::WaitForSeconds(Transit(transitionInError));
}

void GameController::Retry() {
    // Taking the flag lets one retry through for each showing of the panel. A second tap while it
    // is leaving does nothing, so two HidingError routines cannot start from one error.
    if (!std::exchange(errorShown, false)) return;
    ErrorEvent event = ErrorEventOf(currentErrorType);
    LogAnalytics(event.name, "state", event.retried);
    StartCoroutine(HidingError());
}

engine::Routine GameController::HidingError() {
    co_await engine::WaitForSeconds(Transit(transitionOutError));
    // A loading error goes back to waiting for the backend. The other two concern a clip, so play
    // goes on with ShowingPrank instead.
    if (currentErrorType == ErrorType::Loading) {
        // A catalogue the server stopped streaming (closed by the studio) is asked for again,
        // so the wait can end once it is readable.
        if (auto* firebase = FirebaseManager::Instance()) firebase->ListenAgain();
        co_await Loading();
        co_return;
    }
    // The clip that was current is taken out of the queue before ShowingPrank runs. If there is
    // none, the queue stays as it is.
    if (currentPrank) std::erase(queuePranks, *currentPrank);
    co_await ShowingPrank();
}

// The blocker is optional, like the indicator below: a scene that leaves it unassigned still runs.
void GameController::SetBlocker(bool on) {
    if (blocker) blocker->raycastTarget = on;
}

void GameController::ShowIndicator(bool on) {
    if (loadingVideoIndicator) loadingVideoIndicator->SetActive(on);
}

// Saves with each write, so that a counter is not left unsaved if the app is closed soon
// afterwards.
void GameController::Store(const std::string& key, std::int32_t value) {
    PlayerPrefs::SetInt(key, value);
    PlayerPrefs::Save();
}

}  // namespace com::Brackenlow::Snortlock
