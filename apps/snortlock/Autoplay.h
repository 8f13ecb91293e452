#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Object.h"

namespace engine {
class GameObject;
class ScreenCapture;
}  // namespace engine

namespace snortlock {

// Plays the game as a player would, through the event system: once a clip has been playing
// for a moment it presses the verdict given by the next letter of `verdicts` (L laughed, N
// not), presses next on the stats screen once it has settled, and retry on the error panel.
// It closes a full-screen ad as soon as its close button shows, rates the game on the rate-and-share
// prompt and closes it, and with `shareEvery` set shares from the clip screen every
// shareEvery-th round and from each prompt. A required update is pressed once and ends the
// run. A button is pressed only when a tap at its centre would reach it. After `rounds`
// verdicts and their stats screens it waits for the backend client to send what it holds and
// quits. With a capture, each screen of each round is saved as a PNG. Looking times run on
// the game's clock, so a faster clock plays faster.
class Autoplay {
public:
    // With no round played for `giveUpSeconds` (retries on the error panel do not count) play is
    // taken to be stuck and autoplay ends with exit code 3.
    Autoplay(int rounds, std::string verdicts, int shareEvery, engine::ScreenCapture* capture,
             double giveUpSeconds = 120);
    ~Autoplay();

    // Once before every frame.
    void Tick();
    bool Done() const { return done_; }
    // 0 when every round was played; 3 when the game stopped making progress.
    int ExitCode() const { return exitCode_; }
    int RoundsPlayed() const { return rounds_; }
    // A round's clip has started and its verdict is not given yet.
    bool ClipPlaying() const { return phase_ == Phase::Clip && clipStartedAt_ >= 0; }

private:
    enum class Phase { Clip, Stats, Flushing };

    void OnVideoStart();
    void StepThroughPanels();
    // Presses through an interstitial, the rate prompt or the update panel; true when one is up.
    bool HandleInterruptions();
    bool SharingThisRound() const { return shareEvery_ > 0 && (rounds_ + 1) % shareEvery_ == 0; }
    static constexpr int kPanelSteps = 6;
    // The button under the centre of the named object, when a tap would reach it.
    engine::GameObject* Reachable(const char* name) const;
    // True once `name` has been reachable for `seconds` without a break.
    bool SettledFor(const char* name, double seconds);
    void Press(const char* name);
    bool StartScreenShown() const;
    void Shoot(const std::string& what);
    void Advance(Phase phase);
    // Seconds on the real clock (progress) and on the game's clock (looking).
    static double Now();
    static double GameNow();

    int targetRounds_;
    double giveUpSeconds_;
    std::string verdicts_;
    int shareEvery_;
    int promptStep_ = 0;
    bool sharedThisRound_ = false;
    engine::ScreenCapture* capture_;
    Phase phase_ = Phase::Clip;
    int rounds_ = 0;
    int errors_ = 0;
    int ads_ = 0;
    double clipStartedAt_ = -1;  // game time
    double lastProgress_;
    double flushStartedAt_ = 0;
    std::string settling_;
    double settlingSince_ = 0;
    std::string pendingPress_;
    bool splashShot_ = false;
    double startShownSince_ = -1;  // game time since the start screen has been up
    int panelStep_ = 0;
    bool done_ = false;
    int exitCode_ = 0;
    std::uint64_t startSubscription_ = 0;
};

}  // namespace snortlock
