#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "backend/HttpRequest.h"
#include "backend/HttpResponse.h"
#include "backend/JsonTree.h"

namespace snortlock::backend {

// Small helpers shared by the endpoints.
class Http {
public:
    static void SendJson(HttpResponse& res, int status, const Json& body);
    // {"error": message}
    static void Error(HttpResponse& res, int status, const std::string& message);
    // Bodies nested deeper than this are refused before anything parses them.
    static constexpr int kMaxBodyDepth = 256;
    // The JSON body; nullopt when it is not JSON or nested deeper than kMaxBodyDepth.
    static std::optional<Json> ParseBody(const HttpRequest& req);
    // Whether no array or object in `text` opens more than `limit` levels deep; counted without
    // recursion, strings skipped.
    static bool NestedWithin(std::string_view text, int limit);
    static bool WantsEventStream(const HttpRequest& req);
    // A '%' not followed by two hex digits.
    static bool HasBadEscape(std::string_view target);
    static bool IsTrue(const HttpRequest& req, const char* param);
    // A client's name for a write or an event: 1 to 64 letters, digits, '-' or '_'.
    static bool IsClientId(const std::string& id);
    // 429 with the seconds to wait in Retry-After.
    static void TooMany(HttpResponse& res, int retryAfterSeconds);
};

}  // namespace snortlock::backend
