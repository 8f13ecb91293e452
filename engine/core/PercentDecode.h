#pragma once
#include <string>
#include <string_view>

namespace engine {

// The value of a hex digit (either case), or -1.
int HexDigit(char c);

// Every %XX escape (two hex digits) becomes its byte; anything else, a stray '%' included, is
// kept as written. With `plusAsSpace` (form-encoded queries) a '+' is a space.
std::string PercentDecode(std::string_view text, bool plusAsSpace = false);

}  // namespace engine
