/*
 * Wraps OpenSSL's hashing, HMAC, random bytes and constant-time comparison, and adds an unpadded
 * base64url coder of its own. RandomToken passes its raw bytes through Base64Url, so tokens are
 * plain text. The functions keep no state between calls.
 */
#include "backend/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace snortlock::backend {

namespace {
// The order is the encoding: FromBase64Url computes the same positions by arithmetic, so the two
// must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Two lowercase digits per byte, high half first, so the result has 64 characters.
std::string Crypto::Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// Returns the 32 raw bytes of the code, not text; they may include zero bytes.
std::string Crypto::HmacSha256(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length);
    return std::string(reinterpret_cast<char*>(mac), length);
}

std::string Crypto::Base64Url(std::string_view bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            // Bits already written stay in the buffer, but the mask hides them and later shifts
            // push them out.
            out.push_back(kAlphabet[(buffer >> bits) & 63]);
        }
    }
    // Left-over bits are filled up with zeros on the right: the byte "M" (77) gives T from its top
    // six bits and Q from the last two, so "TQ".
    if (bits > 0) out.push_back(kAlphabet[(buffer << (6 - bits)) & 63]);
    return out;
}

std::string Crypto::FromBase64Url(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '-') value = 62;
        else if (c == '_') value = 63;
        else return {};
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The argument counts random bytes, not characters: 32 bytes give 43 characters.
std::string Crypto::RandomToken(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes available");
    return Base64Url(raw);
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Sizes are compared first, so CRYPTO_memcmp never reads past the shorter text. For equal
    // sizes, the time does not depend on where the texts differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace snortlock::backend
