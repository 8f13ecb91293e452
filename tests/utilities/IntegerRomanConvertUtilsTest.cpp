/*
 * Checks the conversion between 32-bit integers and Roman numerals in both directions, where a
 * pair of parentheses multiplies what it encloses by 1000. A table pins the written form, round
 * trips tie reading to writing, and hand-written text covers what only the reader meets. Refusals
 * come back as values, an empty string from writing and -1 from reading, and are counted in a
 * captured log.
 */
#include "kit/Utilities/Scripts/IntegerRomanConvertUtils.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Log.h"

using Tessarin::Utilities::IntegerRomanConvertUtils;

namespace {

TEST(IntegerRomanConvertUtils, WritesNumeralsWithParenthesisedThousands) {
    // The largest value splits into 2147 millions, 483 thousands and 647, so MMCXLVII sits in two
    // pairs, CDLXXXIII in one and DCXLVII in none.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, ""},           {1, "I"},           {4, "IV"},          {9, "IX"},
        {14, "XIV"},       {1994, "MCMXCIV"},  {3999, "MMMCMXCIX"}, {4000, "(IV)"},
        {12345, "(XII)CCCXLV"}, {4000000, "((IV))"},
        {std::numeric_limits<std::int32_t>::max(), "((MMCXLVII)CDLXXXIII)DCXLVII"},
    };
    for (const auto& [value, roman] : cases) EXPECT_EQ(IntegerRomanConvertUtils::IntegerToRoman(value), roman) << value;
}

TEST(IntegerRomanConvertUtils, ReadsBackWhatItWrites) {
    for (std::int32_t n : {1, 3999, 4000, 12345, 4000000, 999999, std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(IntegerRomanConvertUtils::RomanToInteger(IntegerRomanConvertUtils::IntegerToRoman(n)), n) << n;
    for (std::int32_t n = 0; n < 5000; ++n)
        ASSERT_EQ(IntegerRomanConvertUtils::RomanToInteger(IntegerRomanConvertUtils::IntegerToRoman(n)), n) << n;
}

TEST(IntegerRomanConvertUtils, ReadsEitherCaseAndSubtractsBeforeAnyLargerLetter) {
    // IIX reads as 10 - 1 - 1 = 8. Empty text and an empty pair are 0, not errors.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"(XII)CCCXLV", 12345}, {"mcmxciv", 1994}, {"IX", 9}, {"XIX", 19}, {"IIX", 8}, {"", 0}, {"()", 0},
        {"(iv)", 4000},
    };
    for (const auto& [roman, value] : cases) EXPECT_EQ(IntegerRomanConvertUtils::RomanToInteger(roman), value) << roman;
}

// Values without a numeral and text that is none are told apart from numerals, not crashed on.
TEST(IntegerRomanConvertUtils, OutOfRangeValuesAndTextThatIsNoNumeralAreRefused) {
    engine::LogCapture log;
    EXPECT_EQ(IntegerRomanConvertUtils::IntegerToRoman(-1), "");
    EXPECT_EQ(IntegerRomanConvertUtils::IntegerToRoman(std::numeric_limits<std::int32_t>::min()), "");
    EXPECT_EQ(log.Count("IntegerRomanConvertUtils -> No Roman numeral for"), 2);

    // The depth would exhaust the stack of a reader that recursed once per parenthesis.
    const std::string deep = std::string(100000, '(') + std::string(100000, ')');
    // c_str() keeps every element a const char*, so the braced list has one deducible type.
    for (std::string text : {"ABC", "X Y", "(XII", "(((I", "IIIIIIIIIIIV", "((((I))))", "(((MMM)))", deep.c_str()})
        EXPECT_EQ(IntegerRomanConvertUtils::RomanToInteger(text), -1) << text.substr(0, 20);
    EXPECT_EQ(log.Count("IntegerRomanConvertUtils -> Not a Roman numeral: "), 8);
}

}  // namespace
