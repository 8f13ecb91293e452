#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// Anonymous sign-up and the refresh of id tokens.
class AccountsEndpoint {
public:
    explicit AccountsEndpoint(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

private:
    ServerContext& context_;
};

}  // namespace snortlock::backend
