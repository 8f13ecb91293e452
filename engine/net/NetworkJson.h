#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::net {

// JSON that came over the network (catalogue, tables, configuration, push, ads, database
// answers). A document nested deeper than kMaxJsonDepth is refused like malformed text, so no
// recursive walk over it (normalising, comparing, converting) can exhaust the stack.
constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object of the text lies deeper than kMaxJsonDepth. Linear, no recursion.
bool WithinJsonDepth(std::string_view text);

// The document, or a discarded value when the text is malformed or too deep.
nlohmann::json ParseNetworkJson(std::string_view text);

}  // namespace engine::net
