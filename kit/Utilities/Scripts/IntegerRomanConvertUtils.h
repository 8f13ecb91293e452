#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Tessarin::Utilities {

// Roman numerals; a value of 4,000 or more puts its thousands in parentheses, as in
// (XII)CCCXLV for 12,345 and ((IV)) for 4,000,000.
class IntegerRomanConvertUtils {
public:
    // 0 gives the empty text. A negative value has no numeral: it gives the empty text too,
    // with a warning.
    static std::string IntegerToRoman(std::int32_t integer);
    // Letters in either case. A letter to the left of any larger one is subtracted (IIX is 8).
    // Text that is no numeral (another character, a '(' without its ')', a value beyond 32
    // bits, parentheses nested deeper than such a value needs) gives -1, with a warning.
    static std::int32_t RomanToInteger(std::string_view roman);
};

}  // namespace Tessarin::Utilities
