#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
// Decoding never fails: every sequence that breaks it becomes one U+FFFD.
class Utf8 {
public:
    static constexpr char32_t Replacement = 0xFFFD;

    // Whether `text` has no sequence that Decode would replace.
    static bool IsValid(std::string_view text);

    struct Decoded {
        std::vector<char32_t> chars;
        std::vector<std::uint32_t> byteOffsets;  // where each char starts; one extra: the length
    };
    static Decoded Decode(std::string_view text);
    static void Append(std::string& out, char32_t c);
    static std::string Encode(const std::vector<char32_t>& chars);

private:
    // Whether a well-formed character `c` starts at `i`; `length`: the bytes it takes, or those
    // of the broken sequence that one Replacement stands for.
    static bool At(std::string_view text, std::size_t i, char32_t& c, std::size_t& length);
};

}  // namespace engine
