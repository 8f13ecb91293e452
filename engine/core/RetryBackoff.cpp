/*
 * Tracks a failure streak through a doubling ceiling, from which each wait is taken whole or drawn
 * at random. Fail does the arithmetic, and Next wraps it for callers that need only the duration.
 */
#include "engine/core/RetryBackoff.h"

#include <algorithm>
#include <random>

#include "engine/core/Format.h"

namespace engine {
namespace {

std::mt19937_64& Generator() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return generator;
}

}  // namespace

bool RetryBackoff::Fail(double now) {
    ++failures_;
    ceiling_ = failures_ == 1 ? first_ : std::min(ceiling_ * 2, cap_);
    wait_ = ceiling_;
    if (spread_ == Spread::UpperHalf) {
        std::uniform_real_distribution<double> pick(ceiling_ / 2, ceiling_);
        wait_ = pick(Generator());
    }
    readyAt_ = now + wait_;
    // True for powers of two, which have a single bit set: 4 & 3 is 0, but 6 & 5 is 4.
    return (failures_ & (failures_ - 1)) == 0;
}

std::chrono::milliseconds RetryBackoff::Next() {
    Fail(0);
    return std::chrono::milliseconds(static_cast<long long>(wait_ * 1000 + 0.5));
}

void RetryBackoff::AtLeast(int failures) {
    if (failures <= failures_) return;
    // The ceiling the streak would have reached, so that the next failure doubles it.
    double ceiling = first_;
    // With first 0.5 and cap 30, AtLeast(4) leaves a ceiling of 4, and the next Fail raises it to
    // 8.
    for (int i = 1; i < failures && ceiling < cap_; ++i) ceiling *= 2;
    failures_ = failures;
    ceiling_ = std::min(ceiling, cap_);
}

std::string RetryBackoff::StreakNote() const {
    if (failures_ < 2) return {};
    return Format(" ({0} failures in a row; next try in {1} s)", failures_, wait_);
}

std::chrono::milliseconds RetryBackoff::Jitter(std::chrono::milliseconds ceiling) {
    if (ceiling.count() <= 0) return std::chrono::milliseconds(0);
    std::uniform_int_distribution<long long> pick(0, ceiling.count());
    return std::chrono::milliseconds(pick(Generator()));
}

}  // namespace engine
