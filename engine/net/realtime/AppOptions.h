#pragma once
#include <chrono>
#include <string>

namespace engine::realtime {

// Where and how the client reaches its backend. Read from a JSON settings file:
//   {"databaseUrl": "http://127.0.0.1:8790", "apiKey": "...", "projectId": "...", "appId": "...",
//    optional: "authUrl", "configUrl", "analyticsUrl", "pushUrl" (default: databaseUrl),
//    "connectTimeoutMs", "requestTimeoutMs", "streamIdleTimeoutMs"}
struct AppOptions {
    std::string databaseUrl;
    std::string apiKey;
    std::string projectId;
    std::string appId;
    std::string authUrl;
    std::string configUrl;
    std::string analyticsUrl;
    std::string pushUrl;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds requestTimeout{30000};
    // Streams get a keep-alive about every 15 s; silence much longer than that is a dead link.
    std::chrono::milliseconds streamIdleTimeout{45000};

    // Empty on success, else the reason ("missing", "invalid: ...").
    static std::string Load(const std::string& path, AppOptions& out);
    static std::string Parse(const std::string& text, AppOptions& out);
};

}  // namespace engine::realtime
