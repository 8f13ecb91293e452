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
    static std::optional<Json> ParseBody(const HttpRequest& req);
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
