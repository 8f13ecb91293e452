#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Collects batches of analytics events, each stored with its user and the server time.
class Analytics {
public:
    static constexpr size_t kMaxEvents = 25;
    static constexpr size_t kMaxNameLength = 40;

    explicit Analytics(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

    // 1..40 letters, digits and underscores, starting with a letter.
    static bool IsValidName(const std::string& name);

private:
    void Collect(const HttpRequest& req, HttpResponse& res);

    ServerContext& context_;
};

}  // namespace snortlock::backend
