#pragma once
#include <optional>
#include <string>

#include "backend/Store.h"
#include "backend/TokenService.h"

namespace snortlock::backend {

// Anonymous accounts: a uid and a refresh token, of which only a hash is stored.
class Accounts {
public:
    Accounts(Store& store, const TokenService& tokens) : store_(store), tokens_(tokens) {}

    struct Session {
        std::string uid;
        std::string idToken;
        std::string refreshToken;
        int64_t expiresIn = 0;
    };
    Session SignUp();
    std::optional<Session> Refresh(const std::string& refreshToken);

private:
    Store& store_;
    const TokenService& tokens_;
};

}  // namespace snortlock::backend
