#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace snortlock::backend {

// An allowance per key (a player, a peer address) that refills at a steady rate up to a burst:
// one client cannot take more than its share however fast it asks. Thread-safe; keys that are
// full again are forgotten, so the table stays as small as the set of busy clients.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // `perMinute` refills the allowance of a key, at most up to `burst`.
    RateLimiter(double perMinute, double burst);

    // Takes `cost` from the allowance of `key` and returns 0; when it has less, takes nothing
    // and returns the whole seconds (at least 1) until it would have it, for a Retry-After.
    int Take(const std::string& key, double cost = 1);

private:
    struct Allowance {
        double left;
        Clock::time_point at;
    };
    void ForgetFull(Clock::time_point now);

    const double perSecond_;
    const double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Allowance> allowances_;
    size_t forgetAt_;
};

}  // namespace snortlock::backend
