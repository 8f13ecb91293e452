#pragma once
#include <string_view>

namespace snortlock::backend {

// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
// Text that fails it cannot be written back out as JSON, so it never enters the tree.
class Utf8 {
public:
    static bool IsValid(std::string_view text);
};

}  // namespace snortlock::backend
