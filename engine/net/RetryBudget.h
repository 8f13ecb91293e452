#pragma once

namespace engine::net {

// One allowance of failing background fetches (clip downloads, promotion videos) for the whole
// game, on top of each fetch's own back-off: a fetch takes a token to start and gives it back
// when it succeeds; a failed one keeps it spent, and tokens come back at a steady rate. So many
// keys failing at once (a full cache disk, thousands of broken videos) cost a few requests a
// minute, not a flood, while fetches that succeed are never held up. Times are seconds on the
// caller's clock; a clock that goes back is a new one, with a full allowance. Main thread only.
class RetryBudget {
public:
    RetryBudget(double burst, double secondsPerToken) : burst_(burst), secondsPerToken_(secondsPerToken), tokens_(burst) {}

    // The game's one budget for background fetches.
    static RetryBudget& Background();

    // True, with a token taken, when a fetch may start at `now`.
    bool Take(double now);
    // The fetch that took a token succeeded (or needed no fetch after all).
    void Return();

private:
    void Refill(double now);

    double burst_;
    double secondsPerToken_;
    double tokens_;
    double last_ = 0;
};

}  // namespace engine::net
