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
    explicit PushMessaging(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

    // `message`: {"title"?, "body"?, "data"?: {k: v}}; `device` empty: every device.
    // Returns the message id.
    std::string Send(const Json& message, const std::string& device);
    void EndStreams();

private:
    void Connect(const HttpRequest& req, HttpResponse& res);
    std::string RegistrationToken(const std::string& device) const;
    // Marks the message as received by the device, so a reconnect does not resend it.
    EventQueue::Delivered Delivery(const std::string& device, int64_t id);

    ServerContext& context_;
    std::mutex mutex_;
    std::multimap<std::string, std::shared_ptr<EventQueue>> streams_;
};

}  // namespace snortlock::backend
