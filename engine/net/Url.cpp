/*
 * Converts text to and from percent-encoded form one byte at a time, so UTF-8 characters become
 * several escapes.
 */
#include "engine/net/Url.h"

#include "engine/core/PercentDecode.h"

namespace engine::net {

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // The high four bits come first: '/' is 0x2F, so 2 and 15 pick '2' and 'F', giving
            // "%2F".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) { return PercentDecode(text); }

}  // namespace engine::net
