/*
 * Gathers the parts of a read error while the failed read unwinds, then joins them into one line.
 */
#include "engine/json/JsonReadError.h"

namespace engine {

bool JsonReadError::Fail(std::string_view expected, const Json& found) {
    expected_ = expected;
    found_ = found.type_name();
    return false;
}

void JsonReadError::Within(std::string_view member) { placesInnermostFirst_.emplace_back(member); }

void JsonReadError::WithinIndex(std::size_t index) {
    placesInnermostFirst_.push_back("[" + std::to_string(index) + "]");
}

std::string JsonReadError::Message() const {
    std::string path;
    for (auto it = placesInnermostFirst_.rbegin(); it != placesInnermostFirst_.rend(); ++it) {
        // A dot goes before a member name, but not before an index or at the start: the places
        // name, [2], items give items[2].name.
        if (!path.empty() && it->front() != '[') path.push_back('.');
        path.append(*it);
    }
    return "expected " + expected_ + " at " + (path.empty() ? std::string("the top level") : path) + ", found " +
           found_;
}

}  // namespace engine
