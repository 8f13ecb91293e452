/*
 * Turns logical Arabic text into the order a left-to-right renderer needs. The overloads all end
 * in the one taking showTashkeel and useHinduNumbers, which sets the shared flags, splits the text
 * at line breaks and has ArabicFixerTool shape each line. The rtl overload with false first
 * separates cased-script words, which pass through unshaped, from the runs between them.
 */
#include "kit/Arabic Support/Scripts/ArabicFixer.h"

#include <string_view>
#include <vector>

#include "engine/core/Utf8.h"
#include "kit/Arabic Support/Scripts/ArabicFixerTool.h"

namespace Tessarin::ArabicSupport {

namespace {

// The platform's line break.
constexpr std::string_view NewLine = "\n";

std::string FixLine(std::string_view line) {
    engine::Utf8::Decoded decoded = engine::Utf8::Decode(line);
    std::u32string fixed = ArabicFixerTool::FixLine(std::u32string(decoded.chars.begin(), decoded.chars.end()));
    return engine::Utf8::Encode(std::vector<char32_t>(fixed.begin(), fixed.end()));
}

// Keeps empty parts, so two spaces in a row yield an empty word and an empty text yields one empty
// part; the result is never empty. The parts are views into `text`, which must outlive them, and
// `separator` must not be empty or `start` would stop advancing.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// A letter of a script with letter case, once lower-cased: what marks a word as not Arabic.
bool IsLowerCaseLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x0100 && c <= 0x024F) ||
           (c >= 0x03AC && c <= 0x03CE) || (c >= 0x0430 && c <= 0x045F);
}

char32_t ToLower(char32_t c) {
    // 0xD7 is the multiplication sign, which has no case; shifting it would give the division sign
    // 0xF7.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x0410 && c <= 0x042F)) return c + 0x20;
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
    if (c >= 0x0100 && c <= 0x017F && c % 2 == 0 && c != 0x0130) return c + 1;
    return c;
}

}  // namespace

std::string ArabicFixer::Fix(const std::string& str) { return Fix(str, false, true); }

// Only a word's middle character decides, so punctuation at its ends does not count: "(abc)" has 5
// characters and index 2 is 'b'. Digits are not cased letters, so "123" joins the Arabic run.
std::string ArabicFixer::Fix(const std::string& str, bool rtl) {
    if (rtl) return Fix(str, false, true);
    std::string result, run;
    for (std::string_view word : Split(str, " ")) {
        std::vector<char32_t> chars = engine::Utf8::Decode(word).chars;
        // An empty word (two spaces in a row) belongs to the run around it.
        if (!chars.empty() && IsLowerCaseLetter(ToLower(chars[chars.size() / 2]))) {
            if (!run.empty()) result += Fix(run, false, true);
            result.append(word).append(" ");
            run.clear();
        } else {
            run.append(word).append(" ");
        }
    }
    if (!run.empty()) result += Fix(run, false, true);
    return result;
}

std::string ArabicFixer::Fix(const std::string& str, bool showTashkeel, bool useHinduNumbers) {
    ArabicFixerTool::showTashkeel = showTashkeel;
    ArabicFixerTool::useHinduNumbers = useHinduNumbers;
    std::vector<std::string_view> lines = Split(str, NewLine);
    if (lines.size() == 1) return FixLine(str);
    std::string fixed;
    // Three lines come out as 3, 2, 1, with a break after each but the last one written.
    for (std::size_t i = lines.size(); i-- > 0;) {
        fixed += FixLine(lines[i]);
        if (i > 0) fixed.append(NewLine);
    }
    return fixed;
}

std::string ArabicFixer::Fix(const std::string& str, bool showTashkeel, bool combineTashkeel, bool useHinduNumbers) {
    // The shorter overloads leave this flag alone, so the value set here also governs their later
    // calls.
    ArabicFixerTool::combineTashkeel = combineTashkeel;
    return Fix(str, showTashkeel, useHinduNumbers);
}

}  // namespace Tessarin::ArabicSupport
