#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/EventQueue.h"
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Push messages: a stream per device that first delivers the device's registration token,
// then every message sent to it, also those sent while it was away (kept in the Store with a
// delivery cursor per device). Delivery is at least once: a message whose connection died
// before it was confirmed is sent again on the next connect (message_id tells them apart).
class PushMessaging {
public:
    explicit PushMessaging(ServerContext& context);
    void Register(HttpRouter& server);

    // `message`: {"title"?, "body"?, "data"?: {k: v}}; `device` empty: every device.
    // Returns the message id.
    std::string Send(const Json& message, const std::string& device);
    // Hands the messages stored since the last call (sent through any process of a shared
    // store) to the open streams of their devices. With the store out of reach, later.
    void CatchUp();
    void EndStreams();

private:
    // An open stream, and the last message it was handed.
    struct Stream {
        std::shared_ptr<EventQueue> queue;
        int64_t upTo = 0;
    };
    void Connect(const HttpRequest& req, HttpResponse& res);
    std::string RegistrationToken(const std::string& device) const;
    // Marks the message as received by the device, so a reconnect does not resend it.
    EventQueue::Delivered Delivery(const std::string& device, int64_t id);
    // Under mutex_: queues the message numbered `id` on `stream` unless it was handed it already.
    void Hand(const std::string& device, Stream& stream, int64_t id, const std::shared_ptr<const std::string>& event);

    ServerContext& context_;
    std::mutex mutex_;
    std::multimap<std::string, Stream> streams_;
    int64_t handedUpTo_ = 0;  // the last message CatchUp read; under mutex_
};

}  // namespace snortlock::backend
