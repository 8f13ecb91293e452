/*
 * Lends idle connections, last returned first, and opens new ones up to the limit; a Lease gives
 * its connection back through Return, which wakes one waiter.
 */
#include "backend/PgPool.h"

namespace snortlock::backend {

PgPool::PgPool(std::string target, size_t size) : target_(std::move(target)), size_(size) {}

PgPool::Lease PgPool::Take() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // Claimed before unlocking, so that others can use the pool during a slow connect without
    // exceeding the limit.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<PgConnection>(target_));
    } catch (...) {
        // Without giving the slot back, each failed connect would shrink the pool for good.
        lock.lock();
        --open_;
        returned_.notify_one();
        throw;
    }
}

void PgPool::Return(std::unique_ptr<PgConnection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
    returned_.notify_one();
}

}  // namespace snortlock::backend
