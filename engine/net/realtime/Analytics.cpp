/*
 * Stores events in the app's store and sends them to the backend in batches, one request at a
 * time. LogEvent adds a row and has ScheduleFlush post a Flush to the main thread. Flush sends the
 * first rows, and its completion either removes them and flushes again, or leaves them stored and
 * tries later. sending_ marks the request in flight and flushScheduled_ the posted Flush.
 */
#include "engine/net/realtime/Analytics.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"

namespace engine::realtime {

Analytics::Analytics(App& app) : app_(app) {}

Analytics& Analytics::DefaultInstance() { return App::DefaultInstance().GetAnalytics(); }

bool Analytics::IsValidName(const std::string& name) {
    // The cast matters: std::isalpha is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    if (name.empty() || name.size() > 40 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

void Analytics::LogEvent(const std::string& name, const std::string& parameter, Value value) {
    // Checked before storing because a refusal by the server drops the whole batch, valid events
    // included.
    if (!IsValidName(name) || !IsValidName(parameter)) {
        Log::Error("Analytics -> event dropped, invalid name: " + name + " / " + parameter);
        return;
    }
    if (!app_.IsAvailable()) return;
    nlohmann::json param;
    // Keeps the value's own type in the JSON: the integer 3 stays a number, the string "3" stays a
    // string.
    std::visit([&](const auto& v) { param = v; }, value);
    // The id is kept with the event, so a batch sent again after a lost answer or a kill is
    // known to the server as the same events.
    app_.Store().AddEvent(
        nlohmann::json{{"id", App::NewRandomId()}, {"name", name}, {"params", {{parameter, param}}}}.dump());
    ScheduleFlush();
}

// Asks IsOpen() and not IsAvailable(), which would run the app's first-time setup just to count.
std::int64_t Analytics::QueuedCount() const { return app_.Store().IsOpen() ? app_.Store().EventCount() : 0; }

void Analytics::ScheduleFlush() {
    // Nothing is posted while a batch is in flight: its completion calls Flush or sets a timer for
    // it, and new rows are picked up then.
    if (sending_ || flushScheduled_) return;
    flushScheduled_ = true;
    // Events of one frame go out together.
    MainThread::Post(lifetime_.Guard([this] {
        flushScheduled_ = false;
        Flush();
    }));
}

void Analytics::Flush() {
    if (sending_ || !app_.IsAvailable()) return;
    auto events = app_.Store().Events(kBatchSize);
    if (events.empty()) return;
    nlohmann::json batch = nlohmann::json::array();
    for (const auto& e : events) {
        auto event = nlohmann::json::parse(e.json, nullptr, false);
        // Queued before events were named: the row names it, as steadily.
        if (event.is_object() && !event.contains("id")) event["id"] = app_.InstallationId() + "-" + std::to_string(e.id);
        batch.push_back(std::move(event));
    }
    std::int64_t last = events.back().id;
    const auto& options = app_.Options();
    net::HttpRequest request;
    request.method = "POST";
    request.url = options.analyticsUrl + "/v1/analytics:collect?key=" + net::UrlEncode(options.apiKey);
    request.headers = {"Content-Type: application/json"};
    if (!app_.GetAuth().IdToken().empty())
        request.headers.push_back("Authorization: Bearer " + app_.GetAuth().IdToken());
    request.body = nlohmann::json{{"client_id", app_.InstallationId()}, {"events", batch}}.dump();
    request.connectTimeout = options.connectTimeout;
    request.timeout = options.requestTimeout;
    sending_ = true;
    app_.Http().Send(std::move(request), lifetime_.Guard([this, last](const net::HttpResponse& response) {
        // Must be cleared before the Flush() below, which returns at once while it is set.
        sending_ = false;
        // A 400 is final, but 401 and 429 may pass later, so they keep the rows and retry, as do
        // 5xx answers and transport errors.
        bool refused = response.error.empty() && response.status >= 400 && response.status < 500 &&
                       response.status != 401 && response.status != 429;
        if (response.Ok() || refused) {
            // A refused batch would be refused forever; it was checked before queueing.
            if (refused) Log::Error("Analytics -> batch refused: " + response.Describe());
            app_.Store().RemoveEventsThrough(last);
            backoff_.Succeed();
            // Goes on until the store is empty: 60 queued events leave as 25, 25 and 10.
            Flush();
            return;
        }
        app_.Http().After(backoff_.Next(), lifetime_.Guard([this] { Flush(); }));
    }));
}

}  // namespace engine::realtime
