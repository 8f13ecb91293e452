/*
 * Turns a Range header and a file size into the single span of bytes to answer with. Each
 * comma-separated item is trimmed, parsed and clipped to the file, then merged into one covering
 * span. A malformed item anywhere gives up on the header and yields the whole file, while
 * well-formed items that all miss the file yield Unsatisfiable.
 */
#include "backend/ByteRange.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace snortlock::backend {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Accepts only decimal digits that fill the whole text. An empty text, a sign, trailing characters
// or a value beyond 64 bits gives nullopt.
std::optional<uint64_t> Number(std::string_view text) {
    uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteRange ByteRange::Parse(std::string_view header, uint64_t size) {
    const ByteRange whole;
    constexpr std::string_view unit = "bytes=";
    if (header.size() < unit.size() || header.substr(0, unit.size()) != unit) return whole;
    std::string_view items = header.substr(unit.size());
    bool satisfiable = false;
    // The starting ends are neutral for min and max, so the first item that fits sets both.
    ByteRange span{Kind::Part, UINT64_MAX, 0};
    for (;;) {
        size_t comma = items.find(',');
        std::string_view item = Trim(items.substr(0, comma));
        size_t dash = item.find('-');
        if (dash == std::string_view::npos) return whole;
        std::string_view from = item.substr(0, dash), to = item.substr(dash + 1);
        std::optional<uint64_t> first, last;
        if (from.empty()) {
            // "-N": the last N bytes.
            auto count = Number(to);
            if (!count) return whole;
            if (*count > 0 && size > 0) {
                // With size 100, "-30" gives 70 to 99, and "-500" is cut to the whole file, 0 to
                // 99. "-0" fits nothing.
                first = size - std::min(*count, size);
                last = size - 1;
            }
        } else {
            auto start = Number(from);
            auto end = to.empty() ? std::optional<uint64_t>(UINT64_MAX) : Number(to);
            if (!start || !end || *end < *start) return whole;
            // With size 100, "90-200" becomes 90 to 99, while "100-" starts past the end and adds
            // nothing. Passing this test also means size is at least 1, so size - 1 cannot wrap.
            if (*start < size) {
                first = start;
                last = std::min(*end, size - 1);
            }
        }
        if (first) {
            satisfiable = true;
            // "0-9,50-59" ends up as 0 to 59, gap included.
            span.first = std::min(span.first, *first);
            span.last = std::max(span.last, *last);
        }
        if (comma == std::string_view::npos) break;
        items.remove_prefix(comma + 1);
    }
    if (!satisfiable) return {Kind::Unsatisfiable, 0, 0};
    return span;
}

}  // namespace snortlock::backend
