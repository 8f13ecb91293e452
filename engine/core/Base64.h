#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // Strict: nullopt for a length that is not a multiple of four, a character outside the
    // alphabet, misplaced padding or padding bits that are not zero.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace engine
