/*
 * Keeps one event stream open to the push backend and turns its "token" and "message" events into
 * TokenReceived and MessageReceived. The sink parses each payload and posts the outcome to the
 * event pump, so handlers run from the pump and not inside the sink. Messages then pass through a
 * bounded memory of ids, which drops a repeat before it is raised. When the stream ends, the same
 * stream object is told to reconnect.
 */
#include "engine/net/realtime/Messaging.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/EventPump.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/Url.h"
#include "engine/net/realtime/App.h"

namespace engine::realtime {
namespace {

constexpr std::size_t kRememberedIds = 1000;

std::string Text(const nlohmann::ordered_json& json, const char* name) {
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Messaging::Messaging(App& app) : app_(app) {}
// The token was this client's; a listener attached after it is gone must not take it as current.
Messaging::~Messaging() { TokenReceived.Forget(); }

// Lenient about fields: a missing or wrongly typed one is left empty, so "{}" still gives a
// message. Only text that is too deep, invalid or not an object gives nullopt.
std::optional<FirebaseMessage> Messaging::ParseMessage(const std::string& text) {
    if (!net::WithinJsonDepth(text)) return std::nullopt;
    // ordered_json keeps members in document order, which Data promises; plain json would sort
    // them by key.
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    FirebaseMessage message;
    message.MessageId = Text(json, "message_id");
    message.From = Text(json, "from");
    if (auto it = json.find("notification"); it != json.end() && it->is_object())
        message.Notification = FirebaseNotification{Text(*it, "title"), Text(*it, "body")};
    if (auto it = json.find("data"); it != json.end() && it->is_object()) {
        message.Data.emplace();
        // Values that are not strings are kept as their JSON text: {"n":5} gives the pair "n",
        // "5".
        for (auto entry = it->begin(); entry != it->end(); ++entry)
            message.Data->emplace_back(entry.key(), entry->is_string() ? entry->get<std::string>() : entry->dump());
    }
    return message;
}

void Messaging::Start() {
    if (stream_) return;
    // The sink captures these guarded callbacks by value and never this; ParseMessage is static,
    // so parsing needs no object either.
    auto deliverToken = lifetime_.Guard([](const std::string& token) { TokenReceived.Raise({token}); });
    auto deliverMessage = lifetime_.Guard([this](const FirebaseMessage& message) { Deliver(message); });
    auto sink = [deliverToken, deliverMessage](const net::SseEvent& event, std::string&) {
        if (event.event == "token") {
            auto json = net::ParseNetworkJson(event.data);
            if (json.is_object() && json.contains("token") && json["token"].is_string())
                net::EventPump::Default().Post([deliverToken, token = json["token"].get<std::string>()]() mutable {
                    deliverToken(token);
                });
        } else if (event.event == "message") {
            if (auto message = ParseMessage(event.data)) {
                net::EventPump::Default().Post([deliverMessage, message = *message]() mutable { deliverMessage(message); });
            } else {
                Log::Warning("Messaging -> unreadable message event ignored");
            }
        }
        return true;
    };
    auto makeRequest = [this] {
        const auto& options = app_.Options();
        net::HttpRequest request;
        request.url = options.pushUrl + "/v1/push/stream?key=" + net::UrlEncode(options.apiKey) +
                      "&device=" + net::UrlEncode(app_.InstallationId());
        request.headers = {"Accept: text/event-stream"};
        request.connectTimeout = options.connectTimeout;
        request.timeout = std::chrono::milliseconds(0);
        request.idleTimeout = options.streamIdleTimeout;
        return request;
    };
    stream_ = std::make_unique<EventStream>(app_.Http(), makeRequest, sink,
                                            [this](const EventStream::End& end) { OnEnd(end); });
    stream_->Start();
}

void Messaging::OnEnd(const EventStream::End& end) {
    // True only for a 4xx that really arrived: 404 gives true, while 503 or a lost connection
    // gives false.
    bool refused = end.error.empty() && end.status >= 400 && end.status < 500;
    Log::Warning("Messaging -> the push stream ended (" + (end.error.empty() ? "HTTP " + std::to_string(end.status) : end.error) +
                 "); reconnecting");
    stream_->Reconnect(refused);
}

void Messaging::Deliver(const FirebaseMessage& message) {
    if (!message.MessageId.empty()) {
        // insert reports false for an id already held, and the repeat stops here. A message
        // without an id cannot be compared, so it is raised each time.
        if (!seen_.insert(message.MessageId).second) return;
        seenOrder_.push_back(message.MessageId);
        // The set and the queue hold the same ids. The 1001st id pushes out the oldest, which
        // would be raised again if it came back.
        if (seenOrder_.size() > kRememberedIds) {
            seen_.erase(seenOrder_.front());
            seenOrder_.pop_front();
        }
    }
    MessageReceived.Raise({message});
}

}  // namespace engine::realtime
