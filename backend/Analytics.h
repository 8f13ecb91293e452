#pragma once
#include "backend/HttpRouter.h"
#include "backend/RateLimiter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Collects batches of analytics events, each stored with its user and the server time, and
// once per (user, event id) when the client names its events. A player (or, signed out, a
// peer address) stores at most kEventsPerMinute events a minute, each of bounded size.
class Analytics {
public:
    static constexpr size_t kMaxEvents = 25;
    static constexpr size_t kMaxNameLength = 40;
    static constexpr size_t kMaxParams = 25;
    static constexpr double kEventsPerMinute = 1200;

    explicit Analytics(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

    // 1..40 letters, digits and underscores, starting with a letter.
    static bool IsValidName(const std::string& name);

private:
    void Collect(const HttpRequest& req, HttpResponse& res);

    ServerContext& context_;
    RateLimiter rate_{kEventsPerMinute, kEventsPerMinute};
};

}  // namespace snortlock::backend
