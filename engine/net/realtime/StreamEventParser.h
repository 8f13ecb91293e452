#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::realtime {

// Reads the JSON of a stream event, whose first snapshot of a location can be megabytes, with
// simdjson; what it refuses (numbers beyond 64 bits, nesting past its depth limit) is read by
// nlohmann's parser instead, so the document is the one that parser gives. A repeated member
// keeps its last value. Invalid text gives a discarded value.
class StreamEventParser {
public:
    static nlohmann::json Parse(std::string_view text);
};

}  // namespace engine::realtime
