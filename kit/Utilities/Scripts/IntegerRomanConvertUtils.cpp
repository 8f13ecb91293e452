/*
 * Converts both ways by treating parentheses as a factor of 1,000 and recursing into them. Writing
 * takes one letter group per decimal digit from the tables. Reading looks only at each letter's
 * value against the largest to its right, so it also accepts spellings the writer never produces.
 */
#include "kit/Utilities/Scripts/IntegerRomanConvertUtils.h"

#include <limits>
#include <map>
#include <optional>

#include "engine/core/Log.h"

namespace Tessarin::Utilities {
namespace {

const std::map<char, std::int64_t> CharValues = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                                                 {'C', 100}, {'D', 500}, {'M', 1000}};
const char* const ThouLetters[] = {"", "M", "MM", "MMM"};
const char* const HundLetters[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
const char* const TensLetters[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
const char* const OnesLetters[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};

// Sums are kept in 64 bits and compared with this limit, so they can exceed 32 bits without
// overflowing.
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
// Deeper parentheses than this cannot hold a value that fits in 32 bits (except zero), and the
// bound keeps a long run of '(' from exhausting the stack.
constexpr int kMaxDepth = 4;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<std::int64_t> Parse(std::string_view roman, int depth) {
    std::int64_t sum = 0;
    while (!roman.empty()) {
        if (roman.front() == '(') {
            // The last ')' closes the first '('. "(XII)CCCXLV" gives 12 * 1000, then goes on with
            // CCCXLV. "(I)(II)" fails, as its inner text "I)(II" holds a ')' where a letter is
            // due.
            const auto p = roman.rfind(')');
            if (p == std::string_view::npos || depth == kMaxDepth) return std::nullopt;
            auto inner = Parse(roman.substr(1, p - 1), depth + 1);
            if (!inner) return std::nullopt;
            sum += 1000 * *inner;
            if (sum > kMax) return std::nullopt;
            roman = roman.substr(p + 1);
            continue;
        }
        // Read from the right: XIV adds 5, subtracts 1 because 5 is larger, then adds 10, giving
        // 14.
        std::int64_t total = 0, largest = 0;
        for (auto it = roman.rbegin(); it != roman.rend(); ++it) {
            auto value = CharValues.find(Upper(*it));
            if (value == CharValues.end()) return std::nullopt;
            const std::int64_t v = value->second;
            total += v < largest ? -v : v;
            if (v > largest) largest = v;
            if (total > kMax) return std::nullopt;
        }
        sum += total;
        // The letters use up the rest of the text, so a group in parentheses can only stand before
        // them.
        break;
    }
    // Many small letters before a larger one can go below zero: IIIIIIV is 5 - 6. Such text is
    // refused.
    if (sum > kMax || sum < 0) return std::nullopt;
    return sum;
}

}  // namespace

std::string IntegerRomanConvertUtils::IntegerToRoman(std::int32_t integer) {
    if (integer < 0) {
        engine::Log::Warning("IntegerRomanConvertUtils -> No Roman numeral for " + std::to_string(integer));
        return {};
    }
    // A remainder of 0 adds nothing, so 5,000 is (V). Each level divides by 1,000, so the largest
    // 32-bit value nests twice: 2,147,483, then 2,147.
    if (integer >= 4000) return "(" + IntegerToRoman(integer / 1000) + ")" + IntegerToRoman(integer % 1000);
    return std::string(ThouLetters[integer / 1000]) + HundLetters[(integer % 1000) / 100] +
           TensLetters[(integer % 100) / 10] + OnesLetters[integer % 10];
}

// Empty text gives 0, matching what IntegerToRoman writes for 0.
std::int32_t IntegerRomanConvertUtils::RomanToInteger(std::string_view roman) {
    auto value = Parse(roman, 0);
    if (!value) {
        engine::Log::Warning("IntegerRomanConvertUtils -> Not a Roman numeral: " + std::string(roman));
        return -1;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace Tessarin::Utilities
