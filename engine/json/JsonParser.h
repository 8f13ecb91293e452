#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

// Parses JSON text into a document; never throws. Objects keep their members in document order
// and a repeated member keeps its first place and its last value. Large objects parse in
// linear time (the document type's own parser searches every member on insertion).
class JsonParser {
public:
    // Deeper documents are refused, so no later recursive walk can exhaust the stack.
    static constexpr std::size_t kMaxDepth = 256;

    // True with the document in out; false with a one-line reason in error.
    static bool Parse(std::string_view text, Json& out, std::string& error);
};

}  // namespace engine
