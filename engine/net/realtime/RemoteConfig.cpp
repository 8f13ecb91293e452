/*
 * Fetches configuration entries over HTTP, keeps them apart from the ones in use, and answers
 * lookups from the active set first and the defaults second. FetchAsync only replaces the fetched
 * set; values reach GetValue once ActivateAsync copies them over. Both save their result to the
 * app's store, and Load brings it back in a later run. Every set holds its values as text, which
 * ConfigValue converts on reading.
 */
#include "engine/net/realtime/RemoteConfig.h"

#include <charconv>
#include <set>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/Url.h"
#include "engine/net/realtime/App.h"

namespace engine::realtime {
namespace {

constexpr const char* kActiveKey = "config.active";
constexpr const char* kFetchedKey = "config.fetched";
constexpr const char* kLastFetchKey = "config.lastFetchMs";

// Wall-clock time, because the value is stored and compared in later runs, where a steady clock's
// reading would mean nothing.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Entries as the backend sends them: every value a string.
nlohmann::json StringEntries(const nlohmann::json& entries) {
    nlohmann::json out = nlohmann::json::object();
    if (!entries.is_object()) return out;
    // A flag true becomes "true" and a number 5 becomes "5"; GetValue skips entries that are not
    // strings.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        out[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    return out;
}

// Why a fetch answer has no sensible reading, empty when it has one: a JSON object with a known
// state, and with UPDATE an object of entries whose values are text or plain numbers or flags.
std::string Unreadable(const nlohmann::json& answer) {
    if (!answer.is_object()) return "not a JSON object";
    auto state = answer.find("state");
    if (state == answer.end() || !state->is_string()) return "no state";
    static const std::set<std::string> kStates = {"UPDATE", "NO_CHANGE", "NO_TEMPLATE", "EMPTY_CONFIG"};
    if (!kStates.count(state->get<std::string>())) return "unknown state " + state->dump();
    // The other states carry no entries that matter, so only UPDATE has them checked.
    if (*state != "UPDATE") return {};
    auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_object()) return "UPDATE without an object of entries";
    for (auto it = entries->begin(); it != entries->end(); ++it)
        if (it->is_object() || it->is_array() || it->is_null()) return "the entry " + it.key() + " holds no value";
    return {};
}

}  // namespace

// The whole text must be consumed: "12" gives 12, but "12a" stops at the letter and gives 0. Empty
// text, a leading space or plus sign, and numbers beyond 64 bits give 0 as well.
std::int64_t ConfigValue::LongValue() const {
    std::int64_t value = 0;
    const char* begin = text_.data();
    const char* end = begin + text_.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

RemoteConfig::RemoteConfig(App& app) : app_(app) {}

RemoteConfig& RemoteConfig::DefaultInstance() { return App::DefaultInstance().GetRemoteConfig(); }

// Each stored value is used only if it has the expected type; an absent or damaged one leaves the
// member as it was.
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
    // Without an open store the values still work, but only for this run.
    if (!app_.Store().IsOpen()) return;
    app_.Store().Put(kActiveKey, active_.dump());
    app_.Store().Put(kFetchedKey, fetched_.dump());
    app_.Store().Put(kLastFetchKey, std::to_string(lastFetchMs_));
}

net::Task<> RemoteConfig::SetDefaultsAsync(const Defaults& defaults) {
    // Each call replaces the whole set of defaults. Numbers are stored as text so that GetValue
    // finds them like fetched entries.
    defaults_ = nlohmann::json::object();
    for (const auto& [key, value] : defaults) {
        defaults_[key] = std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                     : std::to_string(std::get<std::int64_t>(value));
    }
    return net::TaskSource<>::FromResult({});
}

net::Task<> RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    if (!app_.IsAvailable()) return net::TaskSource<>::FromError("the backend client is unavailable");
    // With an expiration of 3600 seconds, a fetch at 1,000,000 ms serves calls until 4,600,000 ms.
    // The object check makes sure there is something to reuse.
    if (fetched_.is_object() && NowMs() - lastFetchMs_ < cacheExpiration.count() * 1000)
        return net::TaskSource<>::FromResult({});
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "POST";
    request.url = options.configUrl + "/v1/projects/" + net::UrlEncode(options.projectId) +
                  "/namespaces/firebase:fetch?key=" + net::UrlEncode(options.apiKey);
    request.headers = {"Content-Type: application/json"};
    // The ETag lets the server answer 304 when nothing changed; an empty one is not sent.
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
        // A 304 has no body to read, so it is handled before the body checks. The entries stay and
        // only the fetch time moves, which starts a new cache period.
        if (response.error.empty() && response.status == 304) {
            lastFetchMs_ = NowMs();
            Save();
            source.SetResult({});
            return;
        }
        // Failures leave lastFetchMs_ alone, so they do not count as a fresh fetch and the next
        // call may ask again.
        if (!response.Ok()) {
            source.SetError("fetch failed: " + response.Describe());
            return;
        }
        auto json = net::ParseNetworkJson(response.body);
        std::string unreadable = Unreadable(json);
        if (!unreadable.empty()) {
            // The studio must hear of a broken template; the player keeps playing on the last good values.
            Log::Error("RemoteConfig -> The fetched configuration is unreadable (" + unreadable +
                       "); the last good values stay in use");
            source.SetError("fetch failed: unreadable answer (" + unreadable + ")");
            return;
        }
        std::string state = json["state"].get<std::string>();
        if (state == "UPDATE") {
            // The new entries replace the old set without merging, so a key the backend dropped
            // disappears.
            fetched_ = {{"entries", StringEntries(json["entries"])}, {"etag", response.Header("etag")}};
        } else if (state != "NO_CHANGE" || !fetched_.is_object()) {
            // NO_TEMPLATE and EMPTY_CONFIG clear the entries. NO_CHANGE keeps them, unless nothing
            // was fetched before: then an empty set is recorded, so the cache check has an object
            // to find.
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
    // Compared by content, so activating the same entries again gives false and writes nothing. An
    // empty fetched set does replace the active one, and the defaults show through again.
    if (fetched_.is_object() && fetched_.contains("entries") && fetched_["entries"] != active_) {
        active_ = fetched_["entries"];
        changed = true;
        Save();
    }
    return net::TaskSource<bool>::FromResult(changed);
}

// With a default of "5" and an active "7" for one key, this gives "7". A key in neither set gives
// empty text, which LongValue reads as 0.
ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    for (const auto* source : {&active_, &defaults_}) {
        auto it = source->find(key);
        if (it != source->end() && it->is_string()) return ConfigValue(it->get<std::string>());
    }
    return ConfigValue(std::string());
}

std::chrono::system_clock::time_point RemoteConfig::LastFetchTime() const {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(lastFetchMs_));
}

}  // namespace engine::realtime
