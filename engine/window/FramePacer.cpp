/*
 * Keeps an absolute deadline that moves on by one period per Wait, so a late wake-up in one frame
 * does not add up over the next ones.
 */
#include "engine/window/FramePacer.h"

#include <thread>

namespace engine {

// A rate of zero or less falls back to 60.
FramePacer::FramePacer(double framesPerSecond)
    : period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (framesPerSecond > 0 ? framesPerSecond : 60)))),
      next_(std::chrono::steady_clock::now() + period_) {}

void FramePacer::Wait() {
    auto now = std::chrono::steady_clock::now();
    if (now < next_) std::this_thread::sleep_until(next_);
    next_ += period_;
    if (next_ < now) next_ = now + period_;  // a long frame: do not race to catch up
}

}  // namespace engine
