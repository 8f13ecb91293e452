#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// GET /healthz: 200 while this process serves, 503 once it is stopping, so a load balancer
// sends it nothing more.
class HealthEndpoint {
public:
    explicit HealthEndpoint(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

private:
    ServerContext& context_;
};

}  // namespace snortlock::backend
