#pragma once
#include <string>

namespace engine {

// The back-off of one thing retried after failures (a clip download, a promotion video): the
// first failure of a streak waits `first` seconds, each further one doubles the wait up to
// `cap`, and a success ends the streak. Times are seconds on the caller's clock.
class RetryBackoff {
public:
    explicit RetryBackoff(double first = 0.5, double cap = 30) : first_(first), cap_(cap) {}

    // Records a failure at `now`. True for the failures worth a log line: the first of a
    // streak and each one that doubles its length (2, 4, 8, ...), so a streak that goes on
    // for hours costs a handful of lines.
    bool Fail(double now);
    void Succeed() { failures_ = 0; }

    // Whether a new try may start at `now`.
    bool Ready(double now) const { return failures_ == 0 || now >= readyAt_; }
    // Seconds from `now` until a new try may start.
    double Remaining(double now) const { return Ready(now) ? 0 : readyAt_ - now; }
    // The wait after the last failure; 0 outside a streak.
    double Delay() const { return failures_ == 0 ? 0 : delay_; }
    int Failures() const { return failures_; }
    // What to add to a failure's log line past the first of a streak, e.g.
    // " (4 failures in a row; next try in 4 s)"; empty for the first.
    std::string StreakNote() const;

private:
    double first_;
    double cap_;
    int failures_ = 0;
    double delay_ = 0;
    double readyAt_ = 0;
};

}  // namespace engine
