#pragma once
#include <nlohmann/json.hpp>

namespace engine {

// The engine's JSON document type: objects keep their members in document order.
using Json = nlohmann::ordered_json;

}  // namespace engine
