/*
 * Holds a mutex-guarded queue of work that Drain runs, in posting order, on whichever thread calls
 * it.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::thread::id g_mainId = std::this_thread::get_id();
}  // namespace

void MainThread::Post(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(work));
}

int MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Swapped out so the work runs without the lock; a job may then call Post without
        // deadlocking.
        batch.swap(g_queue);
    }
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

void MainThread::MarkCurrent() { g_mainId = std::this_thread::get_id(); }
bool MainThread::IsCurrent() { return std::this_thread::get_id() == g_mainId; }

}  // namespace engine
