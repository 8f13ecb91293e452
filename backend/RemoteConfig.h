#pragma once
#include <httplib.h>

#include <mutex>

#include "backend/ServerContext.h"

namespace snortlock::backend {

// The remote configuration template (string entries) and its fetch endpoint.
class RemoteConfig {
public:
    explicit RemoteConfig(ServerContext& context) : context_(context) {}
    void Register(httplib::Server& server);

    // Merges `entries` (key -> string, null removes) into the template, creating it.
    void Publish(const Json& entries);

private:
    void Fetch(const httplib::Request& req, httplib::Response& res);

    ServerContext& context_;
    std::mutex mutex_;
};

}  // namespace snortlock::backend
