/*
 * Turns values into text by .NET-style format strings and fills composite formats with the
 * results. FormatArgs cuts out each item and has FormatArg::ToString pick a path by the type held.
 * FormatNumber and FormatInteger then choose StandardFormat for a letter with optional digits, or
 * CustomFormat for a pattern of placeholders. Fixed-point digits come from FixedDigits, which
 * drops the sign, so its callers add the minus themselves.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

// Takes bare digits without a sign. A comma follows a digit when the count still to come is a
// multiple of three: "1234567" breaks after 1 (six left) and after 4 (three left), giving
// "1,234,567".
std::string Grouped(std::string digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(digits[i]);
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out.push_back(',');
    }
    return out;
}

// Fixed-point digits of |value| rounded half away from zero to `decimals` places.
void FixedDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
    double scaled = std::fabs(value);
    char buf[512];
    // One extra digit of printf, then round away from zero on it, as .NET formatting does.
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 3, scaled);
    std::string s(buf);
    auto dot = s.find('.');
    std::string ip = s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    std::string all = ip + fp.substr(0, decimals);
    // Only the first digit past the kept ones decides. 0.125 to two places prints as "0.12500";
    // the third decimal is 5, so "012" becomes "013" and the result is 0.13.
    bool roundUp = fp.size() > static_cast<std::size_t>(decimals) && fp[decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        // Carries through nines. 9.96 to one place keeps "99" and rounds up to "00"; the carry
        // runs off the front, so a '1' is inserted and "100" splits into "10" and "0".
        while (i >= 0) {
            if (all[i] == '9') {
                all[i] = '0';
                --i;
            } else {
                ++all[i];
                break;
            }
        }
        if (i < 0) all.insert(all.begin(), '1');
    }
    // Split from the right, because a carry may have lengthened the integer part.
    intPart = all.substr(0, all.size() - decimals);
    fracPart = all.substr(all.size() - decimals);
    if (intPart.empty()) intPart = "0";
}

// Lets callers drop the minus when rounding leaves nothing but zeros: -0.001 under "F2" gives
// "0.00", not "-0.00".
bool IsZeroText(const std::string& a, const std::string& b) {
    for (char c : a) if (c != '0') return false;
    for (char c : b) if (c != '0') return false;
    return true;
}

std::string CustomFormat(double value, std::string_view format) {
    // Only the first section of a ;-separated format is used.
    std::string_view fmt = format.substr(0, format.find(';'));
    bool percent = fmt.find('%') != std::string_view::npos;
    // Scaled before rounding, so the decimals apply to the percentage. The '%' itself reaches the
    // output as a literal.
    if (percent) value *= 100.0;

    auto dot = fmt.find('.');
    std::string_view intFmt = fmt.substr(0, dot);
    std::string_view fracFmt = dot == std::string_view::npos ? std::string_view() : fmt.substr(dot + 1);

    int intZeros = 0;
    bool seenDigit = false, grouping = false;
    for (std::size_t i = 0; i < intFmt.size(); ++i) {
        char c = intFmt[i];
        if (c == '0' || c == '#') {
            // Once a '0' has been seen, a later '#' also demands a digit: "#00" needs two digits,
            // and "0#" needs two as well.
            if (c == '0' && intZeros == 0) {
                // Count zeros from the first '0' to the end of the integer digits.
                for (std::size_t j = i; j < intFmt.size(); ++j)
                    if (intFmt[j] == '0' || intFmt[j] == '#') ++intZeros;
            }
            seenDigit = true;
        } else if (c == ',' && seenDigit) {
            // A comma groups only between digit placeholders: "#,0" groups, while "0," does not.
            auto rest = intFmt.substr(i + 1);
            if (rest.find_first_of("0#") != std::string_view::npos) grouping = true;
        }
    }
    int fracRequired = 0, fracOptional = 0;
    for (char c : fracFmt) {
        // A '0' makes the optional places before it required, since a digit cannot follow a gap:
        // ".#0" needs two decimals.
        if (c == '0') fracRequired = fracRequired + fracOptional + 1, fracOptional = 0;
        else if (c == '#') ++fracOptional;
    }
    int fracMax = fracRequired + fracOptional;

    std::string ip, fp;
    FixedDigits(value, fracMax, ip, fp);
    while (static_cast<int>(fp.size()) > fracRequired && !fp.empty() && fp.back() == '0') fp.pop_back();
    // Without a '0' placeholder a lone zero is dropped, so 0.5 under "#.#" gives ".5".
    if (ip == "0" && intZeros == 0) ip.clear();
    while (static_cast<int>(ip.size()) < intZeros) ip.insert(ip.begin(), '0');
    // Grouping follows the zero padding so that the padded digits are grouped too: 12 under
    // "0,000" becomes "0012", then "0,012".
    if (grouping && !ip.empty()) ip = Grouped(ip);
    bool negative = value < 0 && !IsZeroText(ip, fp);

    // Lay the digits into the pattern: literals before the first digit placeholder,
    // the number, literals after the last one.
    std::string prefix, suffix;
    auto first = fmt.find_first_of("0#");
    auto last = fmt.find_last_of("0#");
    // Copies quoted text without its quotes, up to the end if the quote is not closed, and keeps
    // the character after a backslash as it is. Bare commas and dots belong to the number layout
    // and are left out.
    auto literal = [](std::string_view part) {
        std::string out;
        for (std::size_t i = 0; i < part.size(); ++i) {
            char c = part[i];
            if (c == '\'' || c == '"') {
                auto end = part.find(c, i + 1);
                if (end == std::string_view::npos) end = part.size();
                out.append(part.substr(i + 1, end - i - 1));
                i = end;
            } else if (c == '\\' && i + 1 < part.size()) {
                out.push_back(part[++i]);
            } else if (c != ',' && c != '.') {
                out.push_back(c);
            }
        }
        return out;
    };
    if (first != std::string_view::npos) {
        prefix = literal(fmt.substr(0, first));
        suffix = literal(fmt.substr(last + 1));
    }
    std::string number = ip;
    if (!fp.empty()) number += "." + fp;
    // Zero under "#" or "#.#" leaves no digits at all, and the number stays empty.
    if (number.empty()) number = intZeros == 0 && fracRequired == 0 ? std::string() : "0";
    return (negative ? "-" : "") + prefix + number + suffix;
}

// Reads the digits after the format letter: "F3" gives 3. A bare letter, or a number too large for
// an int, gives the fallback.
int Precision(std::string_view format, int fallback) {
    if (format.size() <= 1) return fallback;
    int p = 0;
    auto r = std::from_chars(format.data() + 1, format.data() + format.size(), p);
    return r.ec == std::errc() ? p : fallback;
}

// Accepts one listed letter in either case, followed by nothing but digits: "N0" and "x8" pass,
// while "0.#" goes on to CustomFormat. StandardFormat relies on this check, as it reads format[0]
// without testing for an empty string.
bool IsStandard(std::string_view format) {
    if (format.empty()) return false;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    if (std::string_view("NFDPXGE").find(c) == std::string_view::npos) return false;
    for (std::size_t i = 1; i < format.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(format[i]))) return false;
    return true;
}

std::string StandardFormat(double value, bool integral, std::int64_t ivalue, std::string_view format) {
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
    std::string ip, fp;
    switch (kind) {
        case 'N':
        case 'F':
        case 'P': {
            // N, F and P default to two decimals; N and P group thousands, F does not. 0.1234
            // under "P1" becomes 12.34 and then "12.3 %".
            int decimals = Precision(format, 2);
            double v = kind == 'P' ? value * 100.0 : value;
            FixedDigits(v, decimals, ip, fp);
            std::string s = kind == 'F' ? ip : Grouped(ip);
            if (!fp.empty()) s += "." + fp;
            bool negative = v < 0 && !IsZeroText(ip, fp);
            return (negative ? "-" : "") + s + (kind == 'P' ? " %" : "");
        }
        case 'D': {
            std::int64_t v = integral ? ivalue : static_cast<std::int64_t>(value);
            // Adding one before negating avoids overflow for the smallest 64-bit integer, whose
            // magnitude does not fit in a signed one. For -5: -(-5 + 1) = 4, plus 1 is 5.
            std::string digits = std::to_string(v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v));
            // The width counts digits only, so -5 under "D3" gives "-005".
            int width = Precision(format, 0);
            while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
            return (v < 0 ? "-" : "") + digits;
        }
        case 'X': {
            // Negative values show their 64-bit two's complement pattern, so -1 gives sixteen F
            // digits. The case of the format letter sets the case of the digits.
            std::uint64_t v = static_cast<std::uint64_t>(integral ? ivalue : static_cast<std::int64_t>(value));
            char buf[32];
            std::snprintf(buf, sizeof buf, format[0] == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(v));
            std::string digits(buf);
            int width = Precision(format, 0);
            while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
            return digits;
        }
        default:
            return integral ? std::to_string(ivalue) : ShortestText(value);
    }
}

}  // namespace

std::string ShortestText(double value) {
    // Handled first because to_chars spells these values "nan" and "inf".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string ShortestText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatNumber(double value, std::string_view format) {
    if (format.empty()) return ShortestText(value);
    if (IsStandard(format)) return StandardFormat(value, false, 0, format);
    return CustomFormat(value, format);
}

// Passes the integer along with its double, so that D and X work on the exact value. N, F, P and
// custom patterns use the double, which holds integers exactly up to 2^53 in magnitude.
std::string FormatInteger(std::int64_t value, std::string_view format) {
    if (format.empty()) return std::to_string(value);
    if (IsStandard(format)) return StandardFormat(static_cast<double>(value), true, value, format);
    return CustomFormat(static_cast<double>(value), format);
}

// Strings and bools ignore the format. A float without a format keeps its own shortest text; with
// one it is widened to double first.
std::string FormatArg::ToString(std::string_view format) const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return FormatInteger(v, format);
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                return format.empty() ? std::to_string(v) : FormatInteger(static_cast<std::int64_t>(v), format);
            } else if constexpr (std::is_same_v<T, float>) {
                return format.empty() ? ShortestText(v) : FormatNumber(static_cast<double>(v), format);
            } else {
                return FormatNumber(v, format);
            }
        },
        value_);
}

std::string FormatArgs(std::string_view format, const FormatArg* args, std::size_t count) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            // "}}" and a lone '}' both put out a single '}'.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out.push_back('}');
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        auto close = format.find('}', i);
        // An item that is never closed ends the scan, and the rest of the text is copied as
        // written.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view itemFormat;
        // The format is split off at the first colon before the comma is looked for, so commas
        // inside it survive: "{0,8:#,0}" has alignment 8 and format "#,0".
        auto colon = item.find(':');
        if (colon != std::string_view::npos) {
            itemFormat = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        auto comma = item.find(',');
        std::string_view indexText = item.substr(0, comma);
        bool ok = true;
        if (comma != std::string_view::npos) {
            auto a = item.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            ok = std::from_chars(a.data(), a.data() + a.size(), alignment).ec == std::errc();
        }
        while (!indexText.empty() && indexText.back() == ' ') indexText.remove_suffix(1);
        std::size_t index = 0;
        ok = ok && !indexText.empty() &&
             std::from_chars(indexText.data(), indexText.data() + indexText.size(), index).ec == std::errc();
        if (!ok || index >= count) {
            out.append(format.substr(i, close - i + 1));
            i = close;
            continue;
        }
        std::string text = args[index].ToString(itemFormat);
        // The alignment is a minimum width in bytes, and longer text is not cut. "42" with
        // alignment 6 gets four spaces in front; with -6 they go behind.
        int pad = std::abs(alignment) - static_cast<int>(text.size());
        if (pad > 0 && alignment > 0) out.append(pad, ' ');
        out += text;
        if (pad > 0 && alignment < 0) out.append(pad, ' ');
        i = close;
    }
    return out;
}

std::string FormatUtcTime(std::string_view format, std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down rather than towards zero keeps the time of day non-negative before 1970: one
    // second before the epoch is 23:59:59 on 1969-12-31.
    const auto day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(floor<milliseconds>(time - day));
    return Format(format, static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), clock.hours().count(), clock.minutes().count(),
                  clock.seconds().count(), clock.subseconds().count());
}

}  // namespace engine
