/*
 * Checks UTF-8 in one pass, taking one whole sequence at a time and stopping at the first bad one;
 * empty text is valid.
 */
#include "backend/Utf8.h"

namespace snortlock::backend {

bool Utf8::IsValid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The sequence length and the range its second byte must fall in (Table 3-7 of Unicode).
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are left out, as they could only start overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The length test comes first, so no byte past the end is read: E2 82 at the end has two
        // bytes of three and fails.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (size_t k = 2; k < length; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}

}  // namespace snortlock::backend
