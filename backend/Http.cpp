#include "backend/Http.h"

#include <cctype>

namespace snortlock::backend {

void Http::SendJson(HttpResponse& res, int status, const Json& body) {
    res.status = status;
    res.SetContent(body.dump(), "application/json; charset=utf-8");
}

void Http::Error(HttpResponse& res, int status, const std::string& message) {
    SendJson(res, status, Json{{"error", message}});
}

std::optional<Json> Http::ParseBody(const HttpRequest& req) {
    if (!NestedWithin(req.body, kMaxBodyDepth)) return std::nullopt;
    Json value = Json::parse(req.body, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

bool Http::NestedWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool Http::WantsEventStream(const HttpRequest& req) {
    return req.Header("Accept").find("text/event-stream") != std::string::npos;
}

bool Http::HasBadEscape(std::string_view target) {
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') continue;
        // "%41" passes, while "%4" ends too early and "%%41" has a '%' where a digit belongs.
        if (i + 2 >= target.size() || !std::isxdigit(static_cast<unsigned char>(target[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(target[i + 2])))
            return true;
        i += 2;
    }
    return false;
}

bool Http::IsTrue(const HttpRequest& req, const char* param) {
    return req.HasParam(param) && req.Param(param) == "true";
}

bool Http::IsClientId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

void Http::TooMany(HttpResponse& res, int retryAfterSeconds) {
    res.SetHeader("Retry-After", std::to_string(retryAfterSeconds));
    Error(res, 429, "Too many requests; try again later.");
}

}  // namespace snortlock::backend
