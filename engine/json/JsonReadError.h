#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"

namespace engine {

// Why a JSON value did not fit the type it was read into, and where. The place is gathered on
// the way out of a failed read, so successful reads pay nothing for it.
class JsonReadError {
public:
    // Records the mismatch and returns false, for `return error.Fail(...)`.
    bool Fail(std::string_view expected, const Json& found);
    // Called by each enclosing record, dictionary or list, innermost first.
    void Within(std::string_view member);
    void WithinIndex(std::size_t index);

    // e.g. "expected a boolean at cat.videoStats.prank_1.watched, found string".
    std::string Message() const;

private:
    std::string expected_;
    std::string found_;
    std::vector<std::string> placesInnermostFirst_;
};

}  // namespace engine
