#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace snortlock::backend {

// The server-sent events waiting for one stream. Producers never block: a reader that falls
// too far behind loses its stream (it reconnects and starts from a fresh snapshot). Events are
// shared, never copied: one buffer serves every stream it is pushed to. The cap counts what
// waits behind the first event, so a first snapshot of any size is delivered.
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

    // `wake` runs when an event arrives on an empty queue or the stream ends; on the pushing
    // thread, outside the queue's lock, so it must only hand the news on.
    void Watch(std::function<void()> wake);

    enum class Next { Events, Idle, Ended };
    // Moves every queued event to `out` and their callbacks to `delivered` (Events), or says
    // that none is queued yet (Idle) or will come (Ended).
    Next Take(std::vector<std::shared_ptr<const std::string>>& out, std::vector<Delivered>& delivered);

private:
    void Wake(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::shared_ptr<const std::function<void()>> wake_;
    struct Item {
        std::shared_ptr<const std::string> text;
        Delivered delivered;
    };
    std::deque<Item> events_;
    size_t queuedBytes_ = 0;  // of the events behind the first
    bool ended_ = false;
};

}  // namespace snortlock::backend
