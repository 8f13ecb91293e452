/*
 * Decodes in one pass from left to right, so what an escape produces is not decoded again: %2541
 * gives %41.
 */
#include "engine/core/PercentDecode.h"

namespace engine {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int high = -1, low = -1;
        if (c == '%' && i + 2 < text.size()) {
            high = HexDigit(text[i + 1]);
            low = HexDigit(text[i + 2]);
        }
        // Both digits must be valid: in %4G the second is not, so the '%' is copied and 4 and G
        // follow as plain characters.
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += plusAsSpace && c == '+' ? ' ' : c;
        }
    }
    return out;
}

}  // namespace engine
