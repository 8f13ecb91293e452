#include "engine/net/EventPump.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::net {

EventPump& EventPump::Default() {
    // Never destroyed: the HTTP worker may still deliver a stream's data while the process
    // runs its exit handlers, and a pump destroyed before it would take the post in freed memory.
    static EventPump* pump = new EventPump();
    return *pump;
}

EventPump::EventPump(std::chrono::microseconds budget) : budget_(budget) {}

void EventPump::Post(std::function<void()> work) {
    bool schedule;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        schedule = !scheduled_;
        scheduled_ = true;
    }
    if (schedule) MainThread::Post([this] { Run(); });
}

void EventPump::Run() {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                scheduled_ = false;
                return;
            }
            if (std::chrono::steady_clock::now() - start >= budget_) {
                // The rest waits for the next frame's drain.
                MainThread::Post([this] { Run(); });
                return;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // One failing handler must not stall every later event.
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("EventPump -> a network event handler failed: ") + e.what());
        }
    }
}

}  // namespace engine::net
