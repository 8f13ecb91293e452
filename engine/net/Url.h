#pragma once
#include <string>
#include <string_view>

namespace engine::net {

// Percent-encodes everything but unreserved characters (RFC 3986), for a query value or a path
// segment taken from outside.
std::string UrlEncode(std::string_view text);

}  // namespace engine::net
