/*
 * Keeps settings in three sets: defaults_ given by the game, fetched_ from the backend, and
 * active_, which GetValue reads first. FetchAsync leaves active_ alone; new entries take effect
 * when ActivateAsync copies them there. The active and fetched sets and the fetch time go to the
 * app's store, and Load brings them back. The defaults are not saved, so they have to be set again
 * in each run.
 */
#include "engine/net/backend/RemoteConfig.h"

#include <charconv>

#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "engine/net/backend/App.h"

namespace engine::backend {
namespace {

constexpr const char* kActiveKey = "config.active";
constexpr const char* kFetchedKey = "config.fetched";
constexpr const char* kLastFetchKey = "config.lastFetchMs";

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Entries as the backend sends them: every value a string.
nlohmann::json StringEntries(const nlohmann::json& entries) {
    nlohmann::json out = nlohmann::json::object();
    if (!entries.is_object()) return out;
    // A value that is not a string becomes its JSON text: true turns into "true", 3 into "3".
    // GetValue skips values that are not strings, so without this they would be lost.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        out[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    return out;
}

}  // namespace

// The whole text must be a number: "42" gives 42, while "42ms", "+5", an empty text and a number
// too large for 64 bits give 0.
std::int64_t ConfigValue::LongValue() const {
    std::int64_t value = 0;
    const char* begin = text_.data();
    const char* end = begin + text_.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

RemoteConfig::RemoteConfig(App& app) : app_(app) {}

RemoteConfig& RemoteConfig::DefaultInstance() { return App::DefaultInstance().GetRemoteConfig(); }

// A key that is absent, or whose text does not parse to the expected type, leaves its member as it
// was.
void RemoteConfig::Load() {
    auto read = [this](const char* key) {
        auto text = app_.Store().Get(key);
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    };
    auto active = read(kActiveKey);
    if (active.is_object()) active_ = active;
    auto fetched = read(kFetchedKey);
    if (fetched.is_object()) fetched_ = fetched;
    auto last = read(kLastFetchKey);
    if (last.is_number_integer()) lastFetchMs_ = last.get<std::int64_t>();
}

void RemoteConfig::Save() {
    if (!app_.Store().IsOpen()) return;
    app_.Store().Put(kActiveKey, active_.dump());
    app_.Store().Put(kFetchedKey, fetched_.dump());
    app_.Store().Put(kLastFetchKey, std::to_string(lastFetchMs_));
}

net::Task<> RemoteConfig::SetDefaultsAsync(const Defaults& defaults) {
    defaults_ = nlohmann::json::object();
    for (const auto& [key, value] : defaults) {
        defaults_[key] = std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                     : std::to_string(std::get<std::int64_t>(value));
    }
    return net::TaskSource<>::FromResult({});
}

// A failed fetch settles the task with an error and changes neither fetched_ nor lastFetchMs_, so
// the entries held so far stay and the attempt does not count as a fresh fetch.
net::Task<> RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    if (!app_.IsAvailable()) return net::TaskSource<>::FromError("the backend client is unavailable");
    // With an expiration of 3600 s and a fetch ten minutes ago, 600000 < 3600000 holds and no
    // request is sent. An expiration of zero lets the request through, since 0 < 0 is false.
    if (fetched_.is_object() && NowMs() - lastFetchMs_ < cacheExpiration.count() * 1000)
        return net::TaskSource<>::FromResult({});
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "POST";
    request.url = options.configUrl + "/v1/projects/" + net::UrlEncode(options.projectId) +
                  "/namespaces/firebase:fetch?key=" + net::UrlEncode(options.apiKey);
    request.headers = {"Content-Type: application/json"};
    // The tag goes out only with a set in hand, because a 304 answer carries no entries and relies
    // on those in fetched_.
    if (fetched_.is_object() && fetched_.value("etag", "") != "")
        request.headers.push_back("If-None-Match: " + fetched_["etag"].get<std::string>());
    request.body = nlohmann::json{{"appId", options.appId},
                                  {"appInstanceId", app_.InstallationId()},
                                  {"sdkVersion", "snortlock-1"}}
                       .dump();
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    net::TaskSource<> source;
    app_.Http().Send(std::move(request), lifetime_.Guard([this, source](const net::HttpResponse& response) {
        // Must come before the Ok() test, which counts 304 as a failure. The entries stay and only
        // their age starts anew.
        if (response.error.empty() && response.status == 304) {
            lastFetchMs_ = NowMs();
            Save();
            source.SetResult({});
            return;
        }
        auto json = response.Ok() ? nlohmann::json::parse(response.body, nullptr, false) : nlohmann::json();
        if (!response.Ok() || !json.is_object() || !json.contains("state")) {
            source.SetError("fetch failed: " + (response.Ok() ? std::string("unreadable answer") : response.Describe()));
            return;
        }
        std::string state = json.value("state", "");
        if (state == "UPDATE") {
            // Replaces the whole set: an entry the answer leaves out is gone, and after activation
            // its key falls back to the default.
            fetched_ = {{"entries", StringEntries(json.value("entries", nlohmann::json()))},
                        {"etag", response.Header("etag")}};
        } else if (state != "NO_CHANGE" || !fetched_.is_object()) {
            // Any state but UPDATE and NO_CHANGE leaves an empty set, and so does NO_CHANGE with
            // nothing held. NO_CHANGE with a set in hand keeps it.
            fetched_ = {{"entries", nlohmann::json::object()}, {"etag", response.Header("etag")}};
        }
        lastFetchMs_ = NowMs();
        Save();
        source.SetResult({});
    }));
    return source.GetTask();
}

net::Task<bool> RemoteConfig::ActivateAsync() {
    bool changed = false;
    // fetched_ is kept after activation, so a second call without new entries finds both equal and
    // gives false.
    if (fetched_.is_object() && fetched_.contains("entries") && fetched_["entries"] != active_) {
        active_ = fetched_["entries"];
        changed = true;
        Save();
    }
    return net::TaskSource<bool>::FromResult(changed);
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    // The order of the list is the precedence. find() on a JSON value that is not an object gives
    // end(), so a set never filled is simply passed over.
    for (const auto* source : {&active_, &defaults_}) {
        auto it = source->find(key);
        if (it != source->end() && it->is_string()) return ConfigValue(it->get<std::string>());
    }
    return ConfigValue(std::string());
}

std::chrono::system_clock::time_point RemoteConfig::LastFetchTime() const {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(lastFetchMs_));
}

}  // namespace engine::backend
