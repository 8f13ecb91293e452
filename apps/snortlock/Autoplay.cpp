/*
 * Drives a run one step per frame: Tick checks which buttons a tap would reach and queues at most
 * one press, which the following Tick delivers through the event system. Clip and statistics
 * phases alternate until the rounds are done or an update is demanded; a last phase then waits for
 * queued backend work. Ads, prompts and errors are dealt with ahead of the phase logic. Looking
 * times are measured on the game clock, giving up and the last wait on the real one.
 */
#include "apps/snortlock/Autoplay.h"

#include <chrono>

#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "engine/ads/FullScreenAdOverlay.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/App.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Transform.h"

namespace snortlock {

using com::Brackenlow::Snortlock::PrankVideoPlayer;
using engine::Format;
using engine::Log;

namespace {
// How long a player looks at each screen before pressing on.
constexpr double kWatchSeconds = 1.5;
constexpr double kStatsSeconds = 4.5;
constexpr double kErrorSeconds = 1.0;
// Counted on the real clock, since sending does not speed up with the game's time scale.
constexpr double kFlushSeconds = 15;
constexpr double kSettleSeconds = 0.7;

}  // namespace

// An empty pattern becomes "NL", so the modulo by its length in Tick never divides by zero. The
// give-up time starts here, which means loading before the first clip counts towards it.
Autoplay::Autoplay(int rounds, std::string verdicts, int shareEvery, engine::ScreenCapture* capture,
                   double giveUpSeconds)
    : targetRounds_(rounds), giveUpSeconds_(giveUpSeconds), verdicts_(verdicts.empty() ? "NL" : std::move(verdicts)),
      shareEvery_(shareEvery), capture_(capture), lastProgress_(Now()) {
    startSubscription_ = PrankVideoPlayer::OnVideoStart.Subscribe([this] { OnVideoStart(); });
}

// The subscribed callback holds this object's pointer, so it must be gone before the object is.
Autoplay::~Autoplay() { PrankVideoPlayer::OnVideoStart.Unsubscribe(startSubscription_); }

double Autoplay::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Autoplay::GameNow() { return engine::Time::timeAsDouble(); }

void Autoplay::OnVideoStart() { clipStartedAt_ = GameNow(); }

engine::GameObject* Autoplay::Reachable(const char* name) const {
    engine::GameObject* object = engine::GameObject::Find(name);
    if (!object) return nullptr;
    auto* button = object->GetComponent<engine::Button>();
    if (!button || !button->interactable || !engine::EventSystem::Reachable(*object)) return nullptr;
    return object;
}

// One timer serves all names: asking about another reachable button restarts it, while an
// unreachable one clears it only if it was the one being timed. The call that starts the timer
// sees zero seconds elapsed, so a positive wait takes at least one later frame.
bool Autoplay::SettledFor(const char* name, double seconds) {
    if (!Reachable(name)) {
        if (settling_ == name) settling_.clear();
        return false;
    }
    if (settling_ != name) {
        settling_ = name;
        settlingSince_ = GameNow();
    }
    return GameNow() - settlingSince_ >= seconds;
}

// The challenge screen says what it is about: its loading card has scaled in, or the verdict
// buttons have slid in to be pressed.
bool Autoplay::StartScreenShown() const {
    // A verdict button counts once its whole height is on the screen, with half a pixel of slack
    // for rounding.
    if (engine::GameObject* verdict = Reachable("laughedButton")) {
        engine::Rect bounds = verdict->GetComponent<engine::Transform>()->WorldLayout().PixelBounds();
        if (bounds.YMax() <= static_cast<float>(engine::Screen::height()) + 0.5f) return true;
    }
    engine::GameObject* card = engine::GameObject::Find("Loading Content");
    auto* transform = card && card->activeInHierarchy() ? card->GetComponent<engine::Transform>() : nullptr;
    return transform && transform->localScale.x >= 0.999f && transform->localScale.y >= 0.999f;
}

void Autoplay::Shoot(const std::string& what) {
    if (capture_) capture_->Request(what + ".png");
}

// The press happens on the next frame, so that a screenshot asked for now shows the screen
// as it was before the tap.
void Autoplay::Press(const char* name) {
    // There is a single slot, so a caller must return after Press or a second call would replace
    // the first. Clearing the timer makes the same button settle afresh if it shows again.
    pendingPress_ = name;
    settling_.clear();
}

// Once, while the first clip plays: open the leaderboard, the achievements and the sound
// settings as a player would from the clip screen, look, and close them.
void Autoplay::StepThroughPanels() {
    static const char* const kOpen[] = {"leaderboardButton", "achievementsButton", "settingsButton"};
    static const char* const kClose[] = {"leaderboardPanelClose", "achievementsPanelClose", "settingsClose"};
    static const char* const kShot[] = {"round01_0_leaderboard", "round01_0_achievements", "round01_0_settings"};
    // Even steps open a panel and odd steps close it: step 3 gives panel 1 and an odd remainder,
    // so it closes the achievements. The three arrays must keep the same order, and kPanelSteps
    // must be twice their length.
    int panel = panelStep_ / 2;
    if (panelStep_ % 2 == 0) {
        if (!Reachable(kOpen[panel])) return;
        Press(kOpen[panel]);
        ++panelStep_;
        return;
    }
    if (!SettledFor(kClose[panel], kErrorSeconds)) return;
    Shoot(kShot[panel]);
    Press(kClose[panel]);
    ++panelStep_;
}

// True makes Tick end there for this frame, which keeps the phase logic from pressing anything
// behind a panel.
bool Autoplay::HandleInterruptions() {
    // A full-screen ad is closed as soon as its close button shows, as an impatient player would.
    const char* adClose = engine::ads::FullScreenAdOverlay::CloseButtonName;
    if (Reachable(adClose)) {
        // The ad number runs on through the whole run and does not restart with the round. rounds_
        // counts finished rounds, hence the + 1: an ad before any verdict is saved as
        // round01_0_ad01.
        Shoot(Format("round{0:00}_0_ad{1:00}", rounds_ + 1, ++ads_));
        Log::Info(Format("Autoplay -> Closing the interstitial before round {0}", rounds_ + 1));
        Press(adClose);
        lastProgress_ = Now();
        return true;
    }
    if (Reachable("rateCloseButton")) {
        // Rate, share when sharing is asked for, then close.
        static const char* const kSteps[] = {"rateButton", "rateShareButton", "rateCloseButton"};
        // The steps run 0, 1, 2 and back to 0 for the next prompt; without sharing, 1 is skipped.
        // The close button only tells that the prompt is up, and true is returned even while the
        // step's own button is still settling.
        if (promptStep_ == 1 && shareEvery_ == 0) promptStep_ = 2;
        if (!SettledFor(kSteps[promptStep_], kErrorSeconds)) return true;
        if (promptStep_ == 0) {
            Shoot(Format("round{0:00}_0_rate", rounds_ + 1));
            Log::Info(Format("Autoplay -> The rate prompt before round {0}", rounds_ + 1));
        }
        Press(kSteps[promptStep_]);
        promptStep_ = (promptStep_ + 1) % 3;
        lastProgress_ = Now();
        return true;
    }
    if (SettledFor("updateButton", kErrorSeconds)) {
        Shoot(Format("round{0:00}_0_update", rounds_ + 1));
        Log::Info(Format("Autoplay -> An update is required; stopping after {0} rounds", rounds_));
        Press("updateButton");
        flushStartedAt_ = Now();
        // Flushing skips this function, so the button is not pressed again. The press queued above
        // is still delivered, because Tick handles it before it looks at the phase.
        Advance(Phase::Flushing);
        return true;
    }
    return false;
}

// Each change of phase restarts the give-up time, so the limit applies to a single phase without
// progress and not to the whole run.
void Autoplay::Advance(Phase phase) {
    phase_ = phase;
    lastProgress_ = Now();
}

void Autoplay::Tick() {
    if (done_) return;
    if (!splashShot_) {
        // Once its transitions have run their course: the longest takes 0.6 s.
        if (!StartScreenShown()) startShownSince_ = -1;
        else if (startShownSince_ < 0) startShownSince_ = GameNow();
        if (startShownSince_ >= 0 && GameNow() - startShownSince_ >= kSettleSeconds) {
            splashShot_ = true;
            Shoot("round00_start");
        }
    }
    if (!pendingPress_.empty()) {
        // The slot is emptied before the click, so a press that fails is logged and not repeated.
        // The phase has already moved on by then, and a run left waiting for a screen that never
        // comes is ended by the give-up check.
        std::string name = std::exchange(pendingPress_, {});
        auto* events = engine::EventSystem::current();
        auto* target = engine::GameObject::Find(name);
        if (!events || !target || !events->Click(*target)) Log::Warning("Autoplay -> Could not press " + name);
        return;
    }
    // Flushing is left out because it has its own, shorter limit.
    if (phase_ != Phase::Flushing && Now() - lastProgress_ > giveUpSeconds_) {
        Log::Error(Format("Autoplay -> No round played for {0} seconds after {1} of {2} rounds; giving up", giveUpSeconds_,
                          rounds_, targetRounds_));
        exitCode_ = 3;
        done_ = true;
        return;
    }
    if (phase_ != Phase::Flushing && HandleInterruptions()) return;
    // lastProgress_ is deliberately untouched here: an error that returns after each retry still
    // reaches the give-up limit.
    if (SettledFor("retryButton", kErrorSeconds)) {
        Shoot(Format("round{0:00}_error{1:00}", rounds_ + 1, ++errors_));
        Press("retryButton");
        return;
    }
    switch (phase_) {
        case Phase::Clip: {
            // The time is -1 until the clip reports its start, so a slow load does not use up the
            // watching time.
            if (clipStartedAt_ < 0 || GameNow() - clipStartedAt_ < kWatchSeconds) return;
            if (panelStep_ < kPanelSteps) {
                StepThroughPanels();
                return;
            }
            // With shareEvery_ at 3, sharing falls on rounds_ 2 and 5, the third and sixth rounds.
            // The flag is set when the press is queued and keeps it to one share a round.
            if (SharingThisRound() && !sharedThisRound_) {
                if (!Reachable("shareButton")) return;
                Log::Info(Format("Autoplay -> Round {0}: sharing the clip", rounds_ + 1));
                Press("shareButton");
                sharedThisRound_ = true;
                return;
            }
            // The pattern repeats: with "NL", rounds_ 0, 1 and 2 give N, L and N.
            bool laughed = verdicts_[static_cast<std::size_t>(rounds_) % verdicts_.size()] == 'L';
            const char* verdict = laughed ? "laughedButton" : "notLaughedButton";
            if (!Reachable(verdict)) return;
            Shoot(Format("round{0:00}_1_clip", rounds_ + 1));
            Press(verdict);
            // Without this reset the next round would measure its watching time from the old clip
            // and press at once.
            clipStartedAt_ = -1;
            sharedThisRound_ = false;
            Log::Info(Format("Autoplay -> Round {0}: {1}", rounds_ + 1, laughed ? "laughed" : "did not laugh"));
            Advance(Phase::Stats);
            return;
        }
        case Phase::Stats:
            if (!SettledFor("nextButton", kStatsSeconds)) return;
            Shoot(Format("round{0:00}_2_stats", rounds_ + 1));
            // A round counts only after its statistics have settled. After the last one, next is
            // not pressed, so no further clip is asked for.
            ++rounds_;
            if (rounds_ >= targetRounds_) {
                flushStartedAt_ = Now();
                Advance(Phase::Flushing);
                return;
            }
            Press("nextButton");
            Advance(Phase::Clip);
            return;
        case Phase::Flushing: {
            // Verdict transactions and analytics are sent in the background; let them land.
            auto& app = engine::realtime::App::DefaultInstance();
            bool idle = app.Store().Pending().empty() && app.GetAnalytics().QueuedCount() == 0;
            if (idle || Now() - flushStartedAt_ > kFlushSeconds) {
                if (!idle) Log::Warning("Autoplay -> Quitting with backend work still queued; it is sent on the next run");
                Log::Info(Format("Autoplay -> {0} rounds played", rounds_));
                done_ = true;
            }
            return;
        }
    }
}

}  // namespace snortlock
