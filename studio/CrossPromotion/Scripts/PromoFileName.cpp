#include "studio/CrossPromotion/Scripts/PromoFileName.h"

#include <cstdint>
#include <cstdio>

namespace Tarn::CrossPromotion {
namespace {

// Room left for the ".mp4" the caller appends and the ".part" of a download in progress.
constexpr std::size_t kMaxBytes = 255 - 4 - 5;
constexpr std::size_t kHashChars = 17;  // "~" and 16 hex digits

bool Unsafe(unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%'; }

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The longest prefix of at most max bytes that does not split a UTF-8 sequence or a %XX.
std::string_view Cut(std::string_view text, std::size_t max) {
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end >= 1 && text[end - 1] == '%')
        end -= 1;
    else if (end >= 2 && text[end - 2] == '%')
        end -= 2;
    return text.substr(0, end);
}

}  // namespace

std::string PromoFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) {
        if (!Unsafe(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
    }
    if (out == "." || out == "..") return out == "." ? "%2E" : "%2E%2E";
    if (out.size() <= kMaxBytes) return out;
    char hash[kHashChars + 1];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    return std::string(Cut(out, kMaxBytes - kHashChars)) + hash;
}

}  // namespace Tarn::CrossPromotion
