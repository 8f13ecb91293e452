#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace snortlock::backend {

// The server-sent events waiting for one stream. Producers never block: a reader that falls
// too far behind loses its stream (it reconnects and starts from a fresh snapshot).
class EventQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxQueuedBytes = 8u << 20;

    // "event: <name>\ndata: <data>\n\n"
    static std::string Format(std::string_view name, std::string_view data);

    void Push(std::shared_ptr<const std::string> event);
    // Ends the stream once what is queued (and `lastEvent`, if any) has been read.
    void End(std::string lastEvent = {});

    enum class Next { Events, Idle, Ended };
    // Appends every queued event to `out` (Events), or waits until `deadline` (Idle) or the end.
    Next Wait(std::string& out, Clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<const std::string>> events_;
    size_t queuedBytes_ = 0;
    bool ended_ = false;
};

}  // namespace snortlock::backend
