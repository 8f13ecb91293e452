/*
 * Reads the backend's settings from a JSON file and checks them. Errors come back as text, with an
 * empty string for success. Parse works on a local copy and assigns it to out as its last step, so
 * a refused file leaves the caller's options as they were.
 */
#include "engine/net/realtime/AppOptions.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine::realtime {
namespace {

bool IsHttpUrl(const std::string& url) {
    return (url.starts_with("http://") || url.starts_with("https://")) && url.find_first_of(" \r\n\t") == std::string::npos;
}

std::string TrimSlash(std::string url) {
    while (url.ends_with('/')) url.pop_back();
    return url;
}

}  // namespace

std::string AppOptions::Load(const std::string& path, AppOptions& out) {
    std::ifstream file(path, std::ios::binary);
    // App::Initialize recognises this case by the closing words "is missing", so they must stay at
    // the end.
    if (!file) return "the settings file " + path + " is missing";
    std::stringstream text;
    text << file.rdbuf();
    std::string error = Parse(text.str(), out);
    return error.empty() ? error : "the settings file " + path + " is invalid: " + error;
}

std::string AppOptions::Parse(const std::string& text, AppOptions& out) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return "not a JSON object";
    // Starts from the defaults, not from out, so a timeout the file omits gets its default and not
    // the caller's earlier value.
    AppOptions options;
    // Gives the error text, or an empty one once the field is set.
    auto required = [&](const char* name, std::string& field) -> std::string {
        auto it = json.find(name);
        if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
            return std::string("\"") + name + "\" must be a non-empty string";
        field = it->get<std::string>();
        return {};
    };
    for (auto [name, field] : {std::pair{"databaseUrl", &options.databaseUrl}, {"apiKey", &options.apiKey},
                               {"projectId", &options.projectId}, {"appId", &options.appId}}) {
        if (auto error = required(name, *field); !error.empty()) return error;
    }
    options.databaseUrl = TrimSlash(options.databaseUrl);
    for (auto [name, field] : {std::pair{"authUrl", &options.authUrl}, {"configUrl", &options.configUrl},
                               {"analyticsUrl", &options.analyticsUrl}, {"pushUrl", &options.pushUrl}}) {
        auto it = json.find(name);
        // A wrong type is an error, while an absent or empty address falls back to databaseUrl. A
        // file with just the four required names therefore sends all services to one address.
        if (it != json.end() && !it->is_string()) return std::string("\"") + name + "\" must be a string";
        *field = TrimSlash(it != json.end() && !it->get<std::string>().empty() ? it->get<std::string>()
                                                                                  : options.databaseUrl);
    }
    // Runs after the fallbacks, so it sees the addresses that will be used. databaseUrl comes
    // first, so a bad one is caught there and not through a copy of it.
    for (const auto* url : {&options.databaseUrl, &options.authUrl, &options.configUrl, &options.analyticsUrl,
                            &options.pushUrl}) {
        if (!IsHttpUrl(*url)) return "\"" + *url + "\" is not an http(s) address";
    }
    for (auto [name, field] : {std::pair{"connectTimeoutMs", &options.connectTimeout},
                               {"requestTimeoutMs", &options.requestTimeout},
                               {"streamIdleTimeoutMs", &options.streamIdleTimeout}}) {
        auto it = json.find(name);
        if (it == json.end()) continue;
        // Refuses 0, -5, 1.5 and "3000". Zero must not get through, because HttpRequest takes a
        // zero timeout as no limit.
        if (!it->is_number_integer() || it->get<long long>() <= 0)
            return std::string("\"") + name + "\" must be a positive integer";
        *field = std::chrono::milliseconds(it->get<long long>());
    }
    out = options;
    return {};
}

}  // namespace engine::realtime
