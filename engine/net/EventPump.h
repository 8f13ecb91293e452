#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace engine::net {

// Delivers network events to the main thread in order, a frame's budget at a time, so a
// large burst (a catalogue's first snapshot) spreads over frames instead of stalling one.
class EventPump {
public:
    static EventPump& Default();

    explicit EventPump(std::chrono::microseconds budget = std::chrono::milliseconds(4));

    // From any thread.
    void Post(std::function<void()> work);

private:
    void Run();

    std::chrono::microseconds budget_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    bool scheduled_ = false;
};

}  // namespace engine::net
