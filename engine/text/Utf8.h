#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// UTF-8 decoding that never fails: every invalid, overlong, surrogate or truncated sequence
// becomes one U+FFFD.
class Utf8 {
public:
    static constexpr char32_t Replacement = 0xFFFD;

    struct Decoded {
        std::vector<char32_t> chars;
        std::vector<std::uint32_t> byteOffsets;  // where each char starts; one extra: the length
    };
    static Decoded Decode(std::string_view text);
    static void Append(std::string& out, char32_t c);
    static std::string Encode(const std::vector<char32_t>& chars);
};

}  // namespace engine
