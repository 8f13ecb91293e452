#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/EventQueue.h"
#include "backend/HttpResponse.h"

namespace snortlock::backend {

// An EventQueue sent as a text/event-stream response. It decides what to send and when; the
// connection that carries it does the writing, so an open stream holds no thread.
class EventStreamResponse {
public:
    using Clock = EventQueue::Clock;

    // Streams until the queue ends or the client leaves, with a keep-alive event after every
    // `keepAliveSeconds` of quiet. When `expiresAt` (unix seconds, 0: never) passes, the stream
    // ends with auth_revoked. `onClose` runs once the response is done.
    static void Start(HttpResponse& res, std::shared_ptr<EventQueue> queue, double keepAliveSeconds,
                      int64_t expiresAt, std::function<void()> onClose);

    EventStreamResponse(std::shared_ptr<EventQueue> queue, double keepAliveSeconds, int64_t expiresAt,
                        std::function<void()> onClose);

    struct Batch {
        std::vector<std::shared_ptr<const std::string>> events;
        bool last = false;  // the stream ends after these
    };
    // `wake` runs (on any thread) when there may be something new to send.
    void Watch(std::function<void()> wake);
    // What to send now; empty and not last when nothing is due before WakeAt().
    Batch Next(Clock::time_point now);
    Clock::time_point WakeAt() const { return std::min(nextKeepAlive_, expiry_); }
    // The batch from the last Next reached the peer's socket. Returns the callbacks that this
    // confirms: those of the batch before it, which the peer was still there to receive.
    std::vector<EventQueue::Delivered> Written();
    // The connection is done with the stream; runs `onClose`, once.
    void Close();

private:
    std::shared_ptr<EventQueue> queue_;
    Clock::duration keepAlive_;
    Clock::time_point nextKeepAlive_;
    Clock::time_point expiry_ = Clock::time_point::max();
    std::vector<EventQueue::Delivered> carried_;      // by the batch being written
    std::vector<EventQueue::Delivered> unconfirmed_;  // written, waiting for a later write to succeed
    std::function<void()> onClose_;
};

}  // namespace snortlock::backend
