#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// For operators and load balancers: GET /healthz (the process answers and its store is
// reachable: 200 "ok", else 503) and GET /metrics (Prometheus text format).
class OperatorEndpoint {
public:
    explicit OperatorEndpoint(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

private:
    ServerContext& context_;
};

}  // namespace snortlock::backend
