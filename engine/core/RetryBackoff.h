#pragma once
#include <chrono>
#include <string>

namespace engine {

// The back-off of one thing retried after failures (a clip download, a promotion video, a
// stream, a queued write): the first failure of a streak waits `first` seconds, each further
// one doubles the wait up to `cap`, and a success ends the streak. Times are seconds on the
// caller's clock. With Spread::UpperHalf each wait is drawn from the upper half of its
// ceiling, so that many clients failing together do not retry in step.
class RetryBackoff {
public:
    enum class Spread { None, UpperHalf };
    explicit RetryBackoff(double first = 0.5, double cap = 30, Spread spread = Spread::None)
        : first_(first), cap_(cap), spread_(spread) {}

    // Records a failure at `now`. True for the failures worth a log line: the first of a
    // streak and each one that doubles its length (2, 4, 8, ...), so a streak that goes on
    // for hours costs a handful of lines.
    bool Fail(double now);
    // Records a failure and returns the wait, for callers that schedule the retry themselves.
    std::chrono::milliseconds Next();
    void Succeed() { failures_ = 0; }
    // Skips ahead so that the streak counts at least `failures`: the next wait is that long.
    void AtLeast(int failures);

    // Whether a new try may start at `now`.
    bool Ready(double now) const { return failures_ == 0 || now >= readyAt_; }
    // Seconds from `now` until a new try may start.
    double Remaining(double now) const { return Ready(now) ? 0 : readyAt_ - now; }
    // The wait after the last failure; 0 outside a streak.
    double Delay() const { return failures_ == 0 ? 0 : wait_; }
    int Failures() const { return failures_; }
    // What to add to a failure's log line past the first of a streak, e.g.
    // " (4 failures in a row; next try in 4 s)"; empty for the first.
    std::string StreakNote() const;

    // A uniformly random wait in [0, ceiling].
    static std::chrono::milliseconds Jitter(std::chrono::milliseconds ceiling);

private:
    double first_;
    double cap_;
    Spread spread_;
    int failures_ = 0;
    double ceiling_ = 0;  // the doubling wait; the wait itself when not spread
    double wait_ = 0;
    double readyAt_ = 0;
};

}  // namespace engine
