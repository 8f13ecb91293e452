#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace snortlock::backend {

// The server-sent events waiting for one stream. Producers never block: a reader that falls
// too far behind loses its stream (it reconnects and starts from a fresh snapshot).
class EventQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMaxQueuedBytes = 8u << 20;

    // "event: <name>\ndata: <data>\n\n"
    static std::string Format(std::string_view name, std::string_view data);

    // `delivered` runs once a later write on the same connection succeeded, which shows the
    // peer was still there to receive this one (at-least-once delivery).
    using Delivered = std::function<void()>;

    void Push(std::shared_ptr<const std::string> event, Delivered delivered = {});
    // Ends the stream once what is queued (and `lastEvent`, if any) has been read. False when
    // it had already ended.
    bool End(std::string lastEvent = {});

    enum class Next { Events, Idle, Ended };
    // Appends every queued event to `out` and their callbacks to `delivered` (Events), or waits
    // until `deadline` (Idle) or the end.
    Next Wait(std::string& out, std::vector<Delivered>& delivered, Clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    struct Item {
        std::shared_ptr<const std::string> text;
        Delivered delivered;
    };
    std::deque<Item> events_;
    size_t queuedBytes_ = 0;
    bool ended_ = false;
};

}  // namespace snortlock::backend
