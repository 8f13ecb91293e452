#pragma once
#include <chrono>

namespace engine::net {

// Exponential back-off with jitter: each failure doubles the ceiling up to a cap, and the
// delay is drawn from the upper half of it so that many clients do not retry in step.
class Backoff {
public:
    Backoff(std::chrono::milliseconds first, std::chrono::milliseconds cap) : first_(first), cap_(cap) {}

    std::chrono::milliseconds Next();
    void Reset() { failures_ = 0; }
    int Failures() const { return failures_; }
    // Skips ahead so that the next delay is at least the given ceiling.
    void AtLeast(int failures) { failures_ = failures_ > failures ? failures_ : failures; }

    // A uniformly random delay in [0, ceiling].
    static std::chrono::milliseconds Jitter(std::chrono::milliseconds ceiling);

private:
    std::chrono::milliseconds first_;
    std::chrono::milliseconds cap_;
    int failures_ = 0;
};

}  // namespace engine::net
