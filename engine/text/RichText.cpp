/*
 * Splits marked-up text into plain chars and a table of styles. Parse walks the source once: a
 * recognised tag changes the open-tag stacks and selects a style index, and any other char is
 * emitted with the current index and its source position. Stacks works out the style in force, and
 * Intern keeps equal styles from being stored twice.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace engine {
namespace {

// Longest text allowed between the angle brackets; it bounds the search for '>' after each '<'.
constexpr std::size_t MaxTagLength = 64;

std::optional<Color32> ParseHexColor(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return std::nullopt;
    // Alpha starts opaque, so the six-digit form needs no special case: #FF8000 gives 255, 128, 0,
    // 255.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 1; i < v.size(); i += 2) {
        int value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char c = v[k];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        bytes[(i - 1) / 2] = static_cast<std::uint8_t>(value);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::optional<float> ParseSize(const std::string& v) {
    std::string digits = v;
    // A bare "px" is too short to be stripped and then fails the digit check below.
    if (digits.size() > 2 && digits.ends_with("px")) digits.resize(digits.size() - 2);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) return std::nullopt;
    // The filter above lets a lone "." through, for which stof throws; the tag then counts as
    // malformed.
    try {
        float size = std::stof(digits);
        if (!std::isfinite(size) || size <= 0) return std::nullopt;
        return size;
    } catch (...) {
        return std::nullopt;
    }
}

// The open tags while parsing. Each kind has its own stack, so tags may close in any order: in
// <b><size=20></b> the size stays in force after the bold ends.
struct Stacks {
    int bold = 0;
    std::vector<Color32> colors;
    std::vector<float> sizes;

    // Applies the tag; false when it is not one (then it is shown as text).
    bool Apply(const std::string& tag, float sizeScale) {
        if (tag == "b") return ++bold, true;
        if (tag == "/b") return bold > 0 ? (--bold, true) : false;
        if (tag == "/color") return !colors.empty() ? (colors.pop_back(), true) : false;
        if (tag == "/size") return !sizes.empty() ? (sizes.pop_back(), true) : false;
        if (tag.starts_with("color=")) {
            auto c = ParseHexColor(tag.substr(6));
            return c ? (colors.push_back(*c), true) : false;
        }
        if (tag.starts_with("size=")) {
            auto s = ParseSize(tag.substr(5));
            // The scaled size is what gets stored: <size=20> with a scale of 1.5 pushes 30.
            return s ? (sizes.push_back(*s * sizeScale), true) : false;
        }
        return false;
    }
    // Rebuilds the style from the base each time, so closing a tag brings back the enclosing
    // value, or the base value when none is left.
    TextStyle Current(const TextStyle& base) const {
        TextStyle s = base;
        if (bold > 0) s.bold = true;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        return s;
    }
};

std::uint16_t Intern(std::vector<TextStyle>& styles, const TextStyle& s) {
    auto it = std::find(styles.begin(), styles.end(), s);
    if (it != styles.end()) return static_cast<std::uint16_t>(it - styles.begin());
    // Indices are 16 bits wide; once the table is full, the last entry is reused so that an index
    // can't wrap around.
    if (styles.size() >= 0xFFFF) return static_cast<std::uint16_t>(styles.size() - 1);
    styles.push_back(s);
    return static_cast<std::uint16_t>(styles.size() - 1);
}

}  // namespace

StyledText RichText::Parse(const std::vector<char32_t>& source, const TextStyle& base, bool rich, float sizeScale) {
    StyledText out;
    // The base style is entry 0, which `current` starts at and returns to when the last tag
    // closes.
    out.styles.push_back(base);
    out.chars.reserve(source.size());
    Stacks stacks;
    std::uint16_t current = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (rich && source[i] == '<') {
            std::size_t end = i + 1;
            while (end < source.size() && end - i <= MaxTagLength && source[end] != '>' && source[end] != '<') ++end;
            if (end < source.size() && source[end] == '>') {
                std::string tag;
                bool ascii = true;
                for (std::size_t k = i + 1; k < end; ++k) {
                    // Chars above 0x7F would be cut by the cast to char and might then look like a
                    // tag, so one of them rules the tag out.
                    ascii = ascii && source[k] < 0x80;
                    tag += static_cast<char>(source[k]);
                }
                if (ascii && stacks.Apply(tag, sizeScale)) {
                    current = Intern(out.styles, stacks.Current(base));
                    // The loop's own increment then steps past the '>'.
                    i = end;
                    continue;
                }
            }
        }
        // A rejected tag arrives here with its '<' alone; the rest of it follows as ordinary
        // chars, so a real tag starting further on is still found.
        out.chars.push_back(source[i]);
        out.sourceIndex.push_back(static_cast<std::uint32_t>(i));
        out.style.push_back(current);
    }
    // The end entry lets a position after the last char be mapped too: "a<b>c" gives the indices
    // 0, 4 and 5.
    out.sourceIndex.push_back(static_cast<std::uint32_t>(source.size()));
    return out;
}

}  // namespace engine
