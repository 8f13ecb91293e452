#include "backend/Analytics.h"

#include <cctype>

#include "backend/Http.h"
#include "backend/UtcTime.h"

namespace snortlock::backend {

namespace {

constexpr size_t kMaxTextLength = 100;
constexpr const char* kClientUserPrefix = "client:";

// The reason a batch is refused, or empty.
std::string CheckEvent(const Json& event) {
    if (!event.is_object() || !event.contains("name") || !event.at("name").is_string())
        return "every event needs a name";
    const auto& name = event.at("name").get_ref<const std::string&>();
    if (!Analytics::IsValidName(name)) return "invalid event name: " + name;
    if (event.contains("id") && !(event.at("id").is_string() && Http::IsClientId(event.at("id"))))
        return "an event id is 1 to 64 letters, digits, - or _";
    if (!event.contains("params")) return {};
    const Json& params = event.at("params");
    if (!params.is_object()) return "params of " + name + " must be an object";
    if (params.size() > Analytics::kMaxParams) return "at most 25 params per event";
    for (const auto& [key, value] : params.items()) {
        if (!Analytics::IsValidName(key)) return "invalid parameter name in " + name + ": " + key;
        bool scalar = (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxTextLength) ||
                      value.is_number();
        if (!scalar) return "parameter " + key + " of " + name + " must be a string (up to 100) or a number";
    }
    return {};
}

}  // namespace

bool Analytics::IsValidName(const std::string& name) {
    // The ctype functions are undefined for negative values, which bytes above 127 have where char
    // is signed, hence the cast here and the unsigned loop variable below.
    if (name.empty() || name.size() > kMaxNameLength || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

void Analytics::Register(HttpRouter& server) {
    server.Post("/v1/analytics:collect",
                [this](const HttpRequest& req, HttpResponse& res) { Collect(req, res); }, context_.ApiKeyGate());
    server.Get("/admin/events", [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.RequireAdmin(req, res)) return;
        Json events = Json::array();
        for (const auto& e : context_.GetStore().Events())
            events.push_back({{"name", e.name}, {"params", e.params}, {"user", e.user}, {"time", e.time}});
        Http::SendJson(res, 200, events);
    });
}

void Analytics::Collect(const HttpRequest& req, HttpResponse& res) {
    if (!context_.CheckApiKey(req, res)) return;
    auto auth = context_.Authenticate(req);
    if (!auth) return Http::Error(res, 401, "Unauthorized request.");
    auto body = Http::ParseBody(req);
    if (!body || !body->is_object()) return Http::Error(res, 400, "expected a JSON object body");
    const Json& clientId = (*body)["client_id"];
    if (!clientId.is_string() || clientId.get_ref<const std::string&>().empty() ||
        clientId.get_ref<const std::string&>().size() > kMaxTextLength)
        return Http::Error(res, 400, "client_id must be a non-empty string");
    const Json& events = (*body)["events"];
    if (!events.is_array() || events.empty() || events.size() > kMaxEvents)
        return Http::Error(res, 400, "events must hold 1 to 25 events");
    // Only a token names a player: a client id is what the installation says it is, so it is
    // kept apart from every uid.
    const bool player = auth->kind == Auth::Kind::Player;
    std::string user = player ? auth->uid : kClientUserPrefix + clientId.get<std::string>();
    std::string time = UtcTime::Now();
    std::vector<Store::AnalyticsEvent> batch;
    for (const Json& event : events) {
        std::string problem = CheckEvent(event);
        if (!problem.empty()) return Http::Error(res, 400, problem);
        // Named by the installation, whatever the token: a batch first sent before sign-in and
        // sent again after it is the same batch.
        std::string id = event.value("id", "");
        if (!id.empty()) id = clientId.get<std::string>() + ":" + id;
        batch.push_back({event.at("name"), event.value("params", Json::object()), user, time, std::move(id)});
    }
    if (int wait = rate_.Take(player ? auth->uid : "peer " + req.peer, static_cast<double>(batch.size())))
        return Http::TooMany(res, wait);
    context_.GetStore().InsertEvents(batch);
    res.status = 204;
}

}  // namespace snortlock::backend
