/*
 * Builds text for HTML pages: escaped strings, trimmed numbers and percentages.
 */
#include "backend/studio/Html.h"

#include <cmath>
#include <cstdio>

namespace snortlock::backend {

std::string Html::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte leaves UTF-8 intact, as its multi-byte sequences contain no ASCII bytes.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string Html::Number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Zeros are trimmed only after a decimal point: 2.50 becomes 2.5 and 3.00 becomes 3, but 100
    // keeps its zeros.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

std::string Html::Percent(double part, double whole) {
    if (whole <= 0) return "–";
    return Number(100.0 * part / whole, 1) + " %";
}

}  // namespace snortlock::backend
