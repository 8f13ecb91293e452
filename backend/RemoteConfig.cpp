/*
 * Keeps a JSON object of string values as one stored setting, which administrators merge changes
 * into and clients with an API key fetch. Publish checks and merges; Fetch reads the stored text
 * itself and answers with a state, so a client that already holds the current text is not sent it
 * again.
 */
#include "backend/RemoteConfig.h"

#include "backend/ConfigRules.h"
#include "backend/Crypto.h"
#include "backend/Http.h"

namespace snortlock::backend {

namespace {
constexpr const char* kTemplateSetting = "config_template";
}

void RemoteConfig::Register(HttpRouter& server) {
    server.Post("/v1/projects/{project}/namespaces/{namespace}:fetch",
                [this](const HttpRequest& req, HttpResponse& res) { Fetch(req, res); }, context_.ApiKeyGate());
    server.Put("/admin/config", [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.RequireAdmin(req, res)) return;
        auto body = Http::ParseBody(req);
        if (!body || !body->is_object() || !(*body)["entries"].is_object())
            return Http::Error(res, 400, "expected {\"entries\": {key: string value}}");
        if (std::string problem = Publish((*body)["entries"]); !problem.empty()) return Http::Error(res, 400, problem);
        res.status = 204;
    }, context_.AdminGate());
}

std::string RemoteConfig::Publish(const Json& entries) {
    for (const auto& [key, value] : entries.items()) {
        // This loop only checks, so a bad entry anywhere in the object leaves the stored template
        // as it was.
        if (!value.is_string() && !value.is_null()) return "config values are strings (null removes): " + key;
        if (value.is_null()) continue;
        if (std::string problem = ConfigRules::Problem(key, value.get<std::string>()); !problem.empty()) return problem;
    }
    // Reading, merging and storing must be one step: two merges starting from the same text would
    // lose the keys of whichever stored first.
    std::lock_guard lock(mutex_);
    Store& store = context_.GetStore();
    Json current = Current();
    for (const auto& [key, value] : entries.items()) {
        if (value.is_null()) current.erase(key);
        else current[key] = value;
    }
    store.SetSetting(kTemplateSetting, current.dump());
    return {};
}

Json RemoteConfig::Current() {
    auto stored = context_.GetStore().GetSetting(kTemplateSetting);
    return stored ? Json::parse(*stored) : Json::object();
}

void RemoteConfig::Fetch(const HttpRequest& req, HttpResponse& res) {
    if (!context_.CheckApiKey(req, res)) return;
    auto body = Http::ParseBody(req);
    if (!body || !body->is_object()) return Http::Error(res, 400, "expected a JSON object body");
    auto stored = context_.GetStore().GetSetting(kTemplateSetting);
    if (!stored) return Http::SendJson(res, 200, Json{{"state", "NO_TEMPLATE"}});
    // The tag depends on nothing but the stored text, so it stays valid across restarts and
    // changes when a value does.
    std::string etag = "etag-" + Crypto::Sha256Hex(*stored).substr(0, 32);
    res.SetHeader("ETag", etag);
    if (req.Header("If-None-Match") == etag) return Http::SendJson(res, 200, Json{{"state", "NO_CHANGE"}});
    Json entries = Json::parse(*stored);
    // Removing the last key leaves "{}" stored, which is a template without entries and not a
    // missing one.
    if (entries.empty()) return Http::SendJson(res, 200, Json{{"state", "EMPTY_CONFIG"}});
    Http::SendJson(res, 200, Json{{"entries", entries}, {"state", "UPDATE"}});
}

}  // namespace snortlock::backend
