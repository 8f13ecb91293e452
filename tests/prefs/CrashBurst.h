#pragma once
#include <string>

// The burst the crash writer commits as round r; the test checks a store against it.
namespace crashburst {

inline constexpr int kTextKeys = 6;

inline std::string Text(int round, int key) {
    // Sizes from empty to ~200 KB, with quotes, backslashes, multi-byte text and control bytes.
    const std::size_t size = static_cast<std::size_t>((round * 7919 + key * 104729) % 200000);
    const std::string piece = "r" + std::to_string(round) + "k" + std::to_string(key) + "'\"\\ ضحك 🎉\x01\n";
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    return text;
}

inline std::string TextKey(int key) { return "text '" + std::to_string(key) + "'"; }

}  // namespace crashburst
