#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "backend/Auth.h"

namespace snortlock::backend {

// Id tokens: "<payload>.<mac>", base64url of {"uid","iat","exp"} and of its HMAC-SHA256 by the
// server's secret.
class TokenService {
public:
    TokenService(std::string secret, int64_t lifetimeSeconds);

    int64_t LifetimeSeconds() const { return lifetime_; }
    std::string Issue(const std::string& uid) const;
    // A player's Auth for a well-signed, unexpired token.
    std::optional<Auth> Verify(const std::string& token) const;

    static int64_t Now();

private:
    std::string Mac(const std::string& payload) const;

    std::string secret_;
    int64_t lifetime_;
};

}  // namespace snortlock::backend
