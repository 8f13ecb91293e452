#pragma once
#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

#include "backend/JsonTree.h"

namespace snortlock::backend {

// Small helpers shared by the endpoints.
class Http {
public:
    static void SendJson(httplib::Response& res, int status, const Json& body);
    // {"error": message}
    static void Error(httplib::Response& res, int status, const std::string& message);
    static std::optional<Json> ParseBody(const httplib::Request& req);
    static bool WantsEventStream(const httplib::Request& req);
    // A '%' not followed by two hex digits.
    static bool HasBadEscape(std::string_view target);
    static bool IsTrue(const httplib::Request& req, const char* param);
};

}  // namespace snortlock::backend
