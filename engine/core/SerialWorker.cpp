/*
 * Post queues a job and starts a thread when none is running; Run drains the queue and lets that
 * thread end. The mutex is released while a job runs, so a job may itself call Post.
 */
#include "engine/core/SerialWorker.h"

namespace engine {

SerialWorker::~SerialWorker() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !running_; });
    lock.unlock();
    if (thread_.joinable()) thread_.join();
}

std::future<void> SerialWorker::Post(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
    if (!running_) {
        // The last thread has left its loop and needs no lock to end.
        if (thread_.joinable()) thread_.join();
        running_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    return done;
}

void SerialWorker::Run() {
    std::unique_lock lock(mutex_);
    while (!jobs_.empty()) {
        std::packaged_task<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        // An exception from the job is stored in its future and does not end the thread.
        job();
        lock.lock();
    }
    // Cleared under the same lock that saw the queue empty, so a concurrent Post is either picked
    // up by this loop or starts a new thread.
    running_ = false;
    wake_.notify_all();
}

}  // namespace engine
