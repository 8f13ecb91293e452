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

    // Merges `entries` (key -> string, null removes) into the template, creating it, once every
    // value passed ConfigRules; otherwise changes nothing and returns the reason.
    std::string Publish(const Json& entries);
    // The template's entries (key -> string), empty when none was published.
    Json Current();

private:
    void Fetch(const HttpRequest& req, HttpResponse& res);

    ServerContext& context_;
    std::mutex mutex_;
};

}  // namespace snortlock::backend
