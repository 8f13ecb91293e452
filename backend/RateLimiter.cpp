/*
 * Keeps a balance per key that is refilled lazily: no timer runs, and each Take first credits the
 * time since the key's last call, then tries to spend, all under one mutex.
 */
#include "backend/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace snortlock::backend {

namespace {

constexpr size_t kFirstForget = 1024;

}  // namespace

RateLimiter::RateLimiter(double perMinute, double burst)
    : perSecond_(perMinute / 60), burst_(burst), forgetAt_(kFirstForget) {}

void RateLimiter::ForgetFull(Clock::time_point now) {
    // An entry that would be full by now equals the one a new key gets, so dropping it changes no
    // answer.
    std::erase_if(allowances_, [&](const auto& entry) {
        std::chrono::duration<double> elapsed = now - entry.second.at;
        return entry.second.left + elapsed.count() * perSecond_ >= burst_;
    });
    // Sweeps stay rare however many clients are busy at once.
    forgetAt_ = std::max(kFirstForget, allowances_.size() * 2);
}

int RateLimiter::Take(const std::string& key, double cost) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (allowances_.size() >= forgetAt_) ForgetFull(now);
    Allowance& allowance = allowances_.try_emplace(key, Allowance{burst_, now}).first->second;
    std::chrono::duration<double> elapsed = now - allowance.at;
    allowance.left = std::min(burst_, allowance.left + elapsed.count() * perSecond_);
    allowance.at = now;
    if (allowance.left >= cost) {
        allowance.left -= cost;
        return 0;
    }
    // At 30 per minute (0.5 a second), with 0.25 left and a cost of 1, 0.75 / 0.5 = 1.5 rounds up
    // to 2 seconds.
    double missing = std::min(cost, burst_) - allowance.left;
    return std::max(1, static_cast<int>(std::ceil(missing / perSecond_)));
}

}  // namespace snortlock::backend
