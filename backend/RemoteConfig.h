#pragma once
#include <mutex>

#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// The remote configuration template (string entries) and its fetch endpoint.
class RemoteConfig {
public:
    explicit RemoteConfig(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

    // Merges `entries` (key -> string, null removes) into the template, creating it.
    void Publish(const Json& entries);

private:
    void Fetch(const HttpRequest& req, HttpResponse& res);

    ServerContext& context_;
    std::mutex mutex_;
};

}  // namespace snortlock::backend
