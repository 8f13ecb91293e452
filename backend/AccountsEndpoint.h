#pragma once
#include "backend/HttpRouter.h"
#include "backend/RateLimiter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Anonymous sign-up and the refresh of id tokens.
class AccountsEndpoint {
public:
    explicit AccountsEndpoint(ServerContext& context)
        : context_(context), signUps_(context.Options().signUpsPerMinute, context.Options().signUpsPerMinute) {}
    void Register(HttpRouter& server);

private:
    ServerContext& context_;
    RateLimiter signUps_;  // per peer address
};

}  // namespace snortlock::backend
