#pragma once
#include <string>
#include <string_view>

namespace snortlock::backend {

// The few primitives the server needs, over OpenSSL.
class Crypto {
public:
    static std::string Sha256Hex(std::string_view data);
    static std::string HmacSha256(std::string_view key, std::string_view data);
    static std::string Base64Url(std::string_view bytes);
    static std::string FromBase64Url(std::string_view text);  // empty on bad input
    // Cryptographically random bytes, as base64url text.
    static std::string RandomToken(size_t bytes);
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

}  // namespace snortlock::backend
