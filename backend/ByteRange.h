#pragma once
#include <cstdint>
#include <string_view>

namespace snortlock::backend {

// The part of a file a Range header asks for. A header that cannot be parsed asks for the
// whole file; several ranges are answered as the one span that covers them, so an answer is
// never longer than the file.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    uint64_t first = 0;
    uint64_t last = 0;  // inclusive, at most size - 1

    static ByteRange Parse(std::string_view header, uint64_t size);
};

}  // namespace snortlock::backend
