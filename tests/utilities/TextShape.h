#pragma once
#include <string_view>

namespace testsupport {

// Whether `text` has the shape of `shape`, character for character: '#' stands for a decimal
// digit, 'h' for a lower-case hex digit, anything else for itself.
inline bool HasShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (shape[i] == '#' ? !digit : shape[i] == 'h' ? !(digit || (c >= 'a' && c <= 'f')) : c != shape[i]) return false;
    }
    return true;
}

}  // namespace testsupport
