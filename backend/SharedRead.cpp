/*
 * Lets concurrent callers share runs of one callback, numbering the runs so that each caller can
 * tell which began late enough.
 */
#include "backend/SharedRead.h"

namespace snortlock::backend {

void SharedRead::Run() {
    std::unique_lock lock(mutex_);
    // One under way may have started before this call.
    const uint64_t wanted = started_ + 1;
    // With run 3 under way, a new caller wants 4, so run 3 finishing does not release it.
    while (finished_ < wanted) {
        if (running_) {
            done_.wait(lock);
            continue;
        }
        running_ = true;
        const uint64_t mine = ++started_;
        lock.unlock();
        try {
            read_();
        } catch (...) {
            lock.lock();
            running_ = false;
            done_.notify_all();
            throw;
        }
        lock.lock();
        running_ = false;
        finished_ = mine;
        done_.notify_all();
    }
}

}  // namespace snortlock::backend
