/*
 * Counts the failures of a streak and derives the next wait from the last one.
 */
#include "engine/core/RetryBackoff.h"

#include <algorithm>

#include "engine/core/Format.h"

namespace engine {

bool RetryBackoff::Fail(double now) {
    ++failures_;
    delay_ = failures_ == 1 ? first_ : std::min(delay_ * 2, cap_);
    readyAt_ = now + delay_;
    // A power of two has a single bit set: 4 & 3 is 0, but 6 & 5 is 4.
    return (failures_ & (failures_ - 1)) == 0;
}

std::string RetryBackoff::StreakNote() const {
    if (failures_ < 2) return {};
    return Format(" ({0} failures in a row; next try in {1} s)", failures_, delay_);
}

}  // namespace engine
