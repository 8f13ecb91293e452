#include "backend/PushMessaging.h"

#include "backend/Crypto.h"
#include "backend/EventStreamResponse.h"
#include "backend/Http.h"

#include <cctype>

namespace snortlock::backend {

namespace {

constexpr const char* kSender = "snortlock-backend";

bool IsValidDevice(const std::string& device) {
    if (device.empty() || device.size() > 200) return false;
    // Unsigned, because std::isalnum is undefined for the negative values that bytes above 127
    // have where char is signed.
    for (unsigned char c : device)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != ':' && c != '.') return false;
    return true;
}

std::shared_ptr<const std::string> MessageEvent(const std::string& body) {
    return std::make_shared<const std::string>(EventQueue::Format("message", body));
}

}  // namespace

PushMessaging::PushMessaging(ServerContext& context)
    : context_(context), handedUpTo_(context.GetStore().LastMessageId()) {}

void PushMessaging::Register(HttpRouter& server) {
    server.Get("/v1/push/stream", [this](const HttpRequest& req, HttpResponse& res) { Connect(req, res); });
    server.Post("/admin/push", [this](const HttpRequest& req, HttpResponse& res) {
        if (!context_.RequireAdmin(req, res)) return;
        auto body = Http::ParseBody(req);
        if (!body || !body->is_object()) return Http::Error(res, 400, "expected a JSON object body");
        // Checked here because Send reads these fields with value(), which throws when the type is
        // not a string.
        for (const char* field : {"title", "body", "device"})
            if (body->contains(field) && !(*body)[field].is_string())
                return Http::Error(res, 400, std::string(field) + " must be a string");
        if (body->contains("data")) {
            const Json& data = (*body)["data"];
            bool strings = data.is_object();
            for (const auto& [key, value] : data.items()) strings = strings && value.is_string();
            if (!strings) return Http::Error(res, 400, "data must map keys to strings");
        }
        // An empty or absent device addresses all devices.
        std::string device = body->value("device", "");
        if (!device.empty() && !IsValidDevice(device)) return Http::Error(res, 400, "invalid device id");
        Http::SendJson(res, 200, Json{{"message_id", Send(*body, device)}});
    }, context_.AdminGate());
}

// Runs later and on another thread, so it holds its own copy of the device id; this object must
// outlive it.
EventQueue::Delivered PushMessaging::Delivery(const std::string& device, int64_t id) {
    return [this, device, id] { context_.GetStore().AdvanceDeviceCursor(device, id); };
}

std::string PushMessaging::RegistrationToken(const std::string& device) const {
    // Stable per device without storing it, and not guessable from the device id.
    return Crypto::Base64Url(Crypto::HmacSha256(context_.AdminCredential(), "push-token:" + device));
}

std::string PushMessaging::Send(const Json& message, const std::string& device) {
    std::string messageId = "0:" + Crypto::RandomToken(12);
    Json body = {{"message_id", messageId}, {"from", kSender}};
    if (message.contains("title") || message.contains("body"))
        body["notification"] = {{"title", message.value("title", "")}, {"body", message.value("body", "")}};
    if (message.contains("data") && !message.at("data").empty()) body["data"] = message.at("data");
    context_.GetStore().InsertMessage(device, body.dump());
    // With those sent elsewhere meanwhile, in their order.
    CatchUp();
    return messageId;
}

void PushMessaging::CatchUp() {
    std::lock_guard lock(mutex_);
    std::vector<Store::PushMessage> messages;
    try {
        messages = context_.GetStore().MessagesAfter(handedUpTo_, std::nullopt);
    } catch (const StoreError&) {
        return;  // stored, so handed on at the next catch-up or connect
    }
    for (const auto& message : messages) {
        auto event = MessageEvent(message.body);  // one for every stream it goes to
        for (auto& [device, stream] : streams_)
            if (message.device.empty() || message.device == device) Hand(device, stream, message.id, event);
        handedUpTo_ = message.id;
    }
}

void PushMessaging::Hand(const std::string& device, Stream& stream, int64_t id,
                         const std::shared_ptr<const std::string>& event) {
    if (id <= stream.upTo) return;
    stream.queue->Push(event, Delivery(device, id));
    stream.upTo = id;
}

void PushMessaging::Connect(const HttpRequest& req, HttpResponse& res) {
    if (!context_.CheckApiKey(req, res)) return;
    std::string device = req.Param("device");
    if (!IsValidDevice(device)) return Http::Error(res, 400, "device must be an installation id");
    if (!Http::WantsEventStream(req)) return Http::Error(res, 400, "Accept: text/event-stream required");

    auto queue = std::make_shared<EventQueue>();
    {
        std::lock_guard lock(mutex_);
        Store& store = context_.GetStore();
        auto cursor = store.DeviceCursor(device);
        if (!cursor) {
            // A new device starts with the messages sent from now on.
            cursor = store.LastMessageId();
            store.AdvanceDeviceCursor(device, *cursor);
        }
        queue->Push(std::make_shared<const std::string>(
            EventQueue::Format("token", Json{{"token", RegistrationToken(device)}}.dump())));
        Stream stream{queue, *cursor};
        for (const auto& message : store.MessagesAfter(*cursor, device))
            Hand(device, stream, message.id, MessageEvent(message.body));
        streams_.emplace(device, std::move(stream));
    }
    EventStreamResponse::Start(res, queue, context_.Options().keepAliveSeconds, 0, [this, queue] {
        std::lock_guard lock(mutex_);
        for (auto it = streams_.begin(); it != streams_.end(); ++it) {
            if (it->second.queue != queue) continue;
            streams_.erase(it);
            break;
        }
    });
    if (context_.Stopping()) queue->End();
}

void PushMessaging::EndStreams() {
    std::lock_guard lock(mutex_);
    for (auto& [device, stream] : streams_) stream.queue->End();
}

}  // namespace snortlock::backend
