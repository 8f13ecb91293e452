/*
 * Runs queued jobs on threads that are created on demand and then reused. The queue, the idle
 * count and the shutdown flag are guarded by one mutex, which is released while a job runs.
 */
#include "backend/ConnectionPool.h"

namespace snortlock::backend {

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // idle_ still counts a thread that was notified but has not woken, so it is compared with
        // the whole queue: one idle thread and two waiting jobs start another thread. At the
        // limit, the job waits in the queue.
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { Work(); });
    }
    ready_.notify_one();
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    // Joined without the mutex, because the workers need it to finish. A second call finds no
    // threads left to join.
    for (auto& thread : threads) thread.join();
}

void ConnectionPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
        --idle_;
        // Tested on the queue and not on the flag, so jobs queued before shutdown still run.
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace snortlock::backend
