#pragma once
#include <string>
#include <string_view>

namespace engine::net {

// Percent-encodes everything but unreserved characters (RFC 3986), for a query value or a path
// segment taken from outside.
std::string UrlEncode(std::string_view text);

// Every %XX escape (two hex digits) becomes its byte; anything else, a stray '%' included, is
// kept as written.
std::string UrlDecode(std::string_view text);

}  // namespace engine::net
