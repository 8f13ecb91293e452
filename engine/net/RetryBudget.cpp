#include "engine/net/RetryBudget.h"

#include <algorithm>

namespace engine::net {

RetryBudget& RetryBudget::Background() {
    // Eight failures at once, then one every three seconds: some twenty a minute.
    static RetryBudget budget(8, 3);
    return budget;
}

void RetryBudget::Refill(double now) {
    if (now < last_) {
        tokens_ = burst_;
    } else {
        tokens_ = std::min(burst_, tokens_ + (now - last_) / secondsPerToken_);
    }
    last_ = now;
}

bool RetryBudget::Take(double now) {
    Refill(now);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void RetryBudget::Return() { tokens_ = std::min(burst_, tokens_ + 1); }

}  // namespace engine::net
