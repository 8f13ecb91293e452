/*
 * Issues and checks id tokens without keeping a record of them: the claims travel in the token,
 * and a MAC over their encoded text ties them to the secret.
 */
#include "backend/TokenService.h"

#include <chrono>

#include "backend/Crypto.h"
#include "backend/JsonTree.h"
#include "backend/UtcTime.h"

namespace snortlock::backend {

TokenService::TokenService(std::string secret, int64_t lifetimeSeconds)
    : secret_(std::move(secret)), lifetime_(lifetimeSeconds) {}

int64_t TokenService::Now() { return UtcTime::UnixSeconds(); }

std::string TokenService::Mac(const std::string& payload) const {
    return Crypto::Base64Url(Crypto::HmacSha256(secret_, payload));
}

std::string TokenService::Issue(const std::string& uid) const {
    // Claims are whole seconds; "exp" is rounded up so a token lasts at least its lifetime.
    auto since = std::chrono::system_clock::now().time_since_epoch();
    int64_t issuedAt = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // With a lifetime of 3600, a token issued at second 100.4 gets iat 100 and exp 3701.
    int64_t expiresAt = std::chrono::ceil<std::chrono::seconds>(since + std::chrono::seconds(lifetime_)).count();
    std::string payload = Crypto::Base64Url(Json{{"uid", uid}, {"iat", issuedAt}, {"exp", expiresAt}}.dump());
    return payload + "." + Mac(payload);
}

std::optional<Auth> TokenService::Verify(const std::string& token) const {
    size_t dot = token.find('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string payload = token.substr(0, dot);
    if (!Crypto::ConstantTimeEquals(token.substr(dot + 1), Mac(payload))) return std::nullopt;
    // With exceptions off, malformed JSON gives a discarded value, which is not an object.
    Json claims = Json::parse(Crypto::FromBase64Url(payload), nullptr, false);
    // Indexing a missing claim yields null, so it fails the type test like a claim of the wrong
    // type.
    if (!claims.is_object() || !claims["uid"].is_string() || !claims["exp"].is_number_integer()) return std::nullopt;
    int64_t expiresAt = claims["exp"].get<int64_t>();
    // The second named by exp is already too late: 3701 is refused once Now() is 3701.
    if (expiresAt <= Now()) return std::nullopt;
    return Auth{Auth::Kind::Player, claims["uid"].get<std::string>(), expiresAt};
}

}  // namespace snortlock::backend
