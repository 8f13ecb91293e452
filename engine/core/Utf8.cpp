/*
 * Converts between UTF-8 bytes and code points. At decodes one sequence and reports how many bytes
 * to step over; IsValid stops at the first failure, while Decode stores Replacement for it and
 * carries on. Append does the reverse for one code point, and Encode runs it over a list.
 */
#include "engine/core/Utf8.h"

#include <algorithm>

namespace engine {

bool Utf8::At(std::string_view text, std::size_t i, char32_t& c, std::size_t& length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The caller must keep i below the text's size; only the continuation bytes are
    // bounds-checked.
    unsigned char b = s[i];
    int want = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    c = want == 1 ? b : want == 2 ? (b & 0x1F) : want == 3 ? (b & 0x0F) : (b & 0x07);
    int taken = 1;
    bool valid = want > 0;
    for (; valid && taken < want; ++taken) {
        if (i + taken >= n || (s[i + taken] & 0xC0) != 0x80) {
            valid = false;
            break;
        }
        c = (c << 6) | (s[i + taken] & 0x3F);
    }
    static const char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values past the Unicode range. C0 80, for instance,
    // decodes to 0, below the two-byte minimum of 0x80.
    if (valid && (c < smallest[want] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    // A broken sequence covers only the bytes accepted so far: E2 82 41 skips two, and 41 is then
    // read as its own character. The length is at least 1, so callers' loops advance.
    length = valid ? static_cast<std::size_t>(want) : static_cast<std::size_t>(std::max(1, taken));
    return valid;
}

bool Utf8::IsValid(std::string_view text) {
    char32_t c;
    for (std::size_t i = 0, length = 0; i < text.size(); i += length)
        if (!At(text, i, c, length)) return false;
    return true;
}

Utf8::Decoded Utf8::Decode(std::string_view text) {
    Decoded out;
    out.chars.reserve(text.size());
    out.byteOffsets.reserve(text.size() + 1);
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        out.byteOffsets.push_back(static_cast<std::uint32_t>(i));
        char32_t c;
        out.chars.push_back(At(text, i, c, length) ? c : Replacement);
    }
    // The closing offset lets character k span byteOffsets[k] to byteOffsets[k + 1], the last one
    // included.
    out.byteOffsets.push_back(static_cast<std::uint32_t>(text.size()));
    return out;
}

void Utf8::Append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = Replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8::Encode(const std::vector<char32_t>& chars) {
    std::string out;
    for (char32_t c : chars) Append(out, c);
    return out;
}

}  // namespace engine
