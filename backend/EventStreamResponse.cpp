/*
 * Feeds a connection from an event queue, adding keep-alive and expiry events of its own when the
 * queue is quiet. The connection alternates Next, which picks a batch, with Written, which reports
 * it sent, and calls Close at the end. Delivery callbacks move from carried_ to unconfirmed_ and
 * then out, one step per Written.
 */
#include "backend/EventStreamResponse.h"

#include <utility>

namespace snortlock::backend {

namespace {

std::shared_ptr<const std::string> Shared(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

void EventStreamResponse::Start(HttpResponse& res, std::shared_ptr<EventQueue> queue, double keepAliveSeconds,
                                int64_t expiresAt, std::function<void()> onClose) {
    res.SetHeader("Cache-Control", "no-cache");
    res.SetHeader("Content-Type", "text/event-stream");
    res.stream = std::make_shared<EventStreamResponse>(std::move(queue), keepAliveSeconds, expiresAt, std::move(onClose));
}

EventStreamResponse::EventStreamResponse(std::shared_ptr<EventQueue> queue, double keepAliveSeconds,
                                         int64_t expiresAt, std::function<void()> onClose)
    : queue_(std::move(queue)),
      keepAlive_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(keepAliveSeconds))),
      onClose_(std::move(onClose)) {
    auto now = Clock::now();
    nextKeepAlive_ = now + keepAlive_;
    if (expiresAt > 0) {
        auto expiresOnWallClock = std::chrono::system_clock::time_point(std::chrono::seconds(expiresAt));
        // The time left is measured on the wall clock and moved to the steady one, so 60 seconds
        // left becomes now plus 60 and later clock changes do not shift it. A time already past
        // ends the stream at the first idle Next.
        expiry_ = now + std::chrono::duration_cast<Clock::duration>(expiresOnWallClock - std::chrono::system_clock::now());
    }
}

void EventStreamResponse::Watch(std::function<void()> wake) { queue_->Watch(std::move(wake)); }

EventStreamResponse::Batch EventStreamResponse::Next(Clock::time_point now) {
    static const auto keepAliveEvent = Shared(EventQueue::Format("keep-alive", "null"));
    Batch batch;
    switch (queue_->Take(batch.events, carried_)) {
        case EventQueue::Next::Events:
            nextKeepAlive_ = now + keepAlive_;
            return batch;
        case EventQueue::Next::Ended:
            batch.last = true;
            return batch;
        case EventQueue::Next::Idle:
            break;
    }
    // Reached only with an empty queue, so waiting events go out before the revocation, which also
    // wins over a keep-alive due at the same moment.
    if (now >= expiry_) {
        batch.events.push_back(Shared(EventQueue::Format("auth_revoked", "\"credential is no longer valid\"")));
        batch.last = true;
    } else if (now >= nextKeepAlive_) {
        nextKeepAlive_ = now + keepAlive_;
        batch.events.push_back(keepAliveEvent);
    }
    return batch;
}

std::vector<EventQueue::Delivered> EventStreamResponse::Written() {
    // After batch A this returns nothing, and after batch B it returns A's callbacks. A keep-alive
    // counts as a batch too, so it confirms the events before it.
    std::vector<EventQueue::Delivered> confirmed = std::move(unconfirmed_);
    unconfirmed_ = std::move(carried_);
    carried_.clear();
    return confirmed;
}

void EventStreamResponse::Close() {
    queue_->Watch({});
    // Emptying the member first makes a second Close do nothing.
    if (auto onClose = std::exchange(onClose_, nullptr)) onClose();
}

}  // namespace snortlock::backend
