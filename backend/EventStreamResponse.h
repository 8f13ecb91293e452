#pragma once
#include <httplib.h>

#include <functional>
#include <memory>

#include "backend/EventQueue.h"

namespace snortlock::backend {

// Sends an EventQueue as a text/event-stream response.
class EventStreamResponse {
public:
    // Streams until the queue ends or the client leaves, with a keep-alive event after every
    // `keepAliveSeconds` of quiet. When `expiresAt` (unix seconds, 0: never) passes, the stream
    // ends with auth_revoked. `onClose` runs once the response is done.
    static void Start(httplib::Response& res, std::shared_ptr<EventQueue> queue, double keepAliveSeconds,
                      int64_t expiresAt, std::function<void()> onClose);
};

}  // namespace snortlock::backend
