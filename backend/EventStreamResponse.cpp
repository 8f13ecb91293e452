#include "backend/EventStreamResponse.h"

#include "backend/TokenService.h"

namespace snortlock::backend {

namespace {

struct StreamState {
    std::shared_ptr<EventQueue> queue;
    EventQueue::Clock::duration keepAlive;
    EventQueue::Clock::time_point nextKeepAlive;
    EventQueue::Clock::time_point expiry = EventQueue::Clock::time_point::max();
    std::vector<EventQueue::Delivered> unconfirmed;  // written, waiting for a later write to succeed

    // Writes `text`; a success confirms what the previous writes carried.
    bool Send(httplib::DataSink& sink, const std::string& text, std::vector<EventQueue::Delivered> carried = {}) {
        if (!sink.write(text.data(), text.size())) return false;
        for (auto& delivered : unconfirmed) delivered();
        unconfirmed = std::move(carried);
        return true;
    }
};

}  // namespace

void EventStreamResponse::Start(httplib::Response& res, std::shared_ptr<EventQueue> queue, double keepAliveSeconds,
                                int64_t expiresAt, std::function<void()> onClose) {
    auto state = std::make_shared<StreamState>();
    state->queue = std::move(queue);
    state->keepAlive = std::chrono::duration_cast<EventQueue::Clock::duration>(
        std::chrono::duration<double>(keepAliveSeconds));
    auto now = EventQueue::Clock::now();
    state->nextKeepAlive = now + state->keepAlive;
    if (expiresAt > 0) {
        auto expiresOnWallClock = std::chrono::system_clock::time_point(std::chrono::seconds(expiresAt));
        state->expiry = now + std::chrono::duration_cast<EventQueue::Clock::duration>(
                                  expiresOnWallClock - std::chrono::system_clock::now());
    }

    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [state](size_t, httplib::DataSink& sink) {
            std::string text;
            std::vector<EventQueue::Delivered> carried;
            switch (state->queue->Wait(text, carried, std::min(state->nextKeepAlive, state->expiry))) {
                case EventQueue::Next::Events:
                    state->nextKeepAlive = EventQueue::Clock::now() + state->keepAlive;
                    return state->Send(sink, text, std::move(carried));
                case EventQueue::Next::Ended:
                    sink.done();
                    return true;
                case EventQueue::Next::Idle:
                    break;
            }
            auto now = EventQueue::Clock::now();
            if (now >= state->expiry) {
                bool sent = state->Send(sink, EventQueue::Format("auth_revoked", "\"credential is no longer valid\""));
                sink.done();
                return sent;
            }
            if (now < state->nextKeepAlive) return true;
            state->nextKeepAlive = now + state->keepAlive;
            return state->Send(sink, EventQueue::Format("keep-alive", "null"));
        },
        [onClose = std::move(onClose)](bool) {
            if (onClose) onClose();
        });
}

}  // namespace snortlock::backend
