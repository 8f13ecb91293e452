/*
 * Turns the event stream of one database path into added, changed and removed child events for its
 * handlers. The stream's sink applies events to the tree on the network thread and posts the
 * resulting changes to the event pump; Deliver then records them in known_ and calls the handlers.
 * When a stream ends, OnEnd chooses between refreshing the id token, cancelling the handlers and
 * reconnecting, guided by the reason the sink left in stoppedWith. Subscribe starts the stream and
 * replays known_ to a late Added handler.
 */
#include "engine/net/realtime/ChildListener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/net/EventPump.h"
#include "engine/net/NetworkJson.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/StreamEventParser.h"

namespace engine::realtime {
namespace {

// Marks a server cancel in stoppedWith, so that OnEnd can tell it from other reasons and strip the
// prefix to get the message.
constexpr std::string_view kCancel = "cancel: ";
constexpr std::string_view kAuthRevoked = "auth_revoked";

// Applies one put or patch to the tree; false (with why) when the event is malformed.
bool ApplyEvent(ChildTree& tree, const net::SseEvent& event, std::vector<ChildChange>& changes, std::string& why) {
    auto json = StreamEventParser::Parse(event.data);
    if (json.is_discarded() || !json.is_object() || !json.contains("path") || !json["path"].is_string() ||
        !json.contains("data")) {
        why = "malformed " + event.event + " event";
        return false;
    }
    const std::string path = json["path"].get<std::string>();
    // A put may carry any value, null included, which removes the node. A patch needs an object,
    // as its members are merged one by one.
    if (event.event == "put") {
        changes = tree.Put(path, std::move(json["data"]));
    } else if (json["data"].is_object()) {
        changes = tree.Patch(path, json["data"]);
    } else {
        why = "malformed patch event";
        return false;
    }
    return true;
}

// A body of {"error":"Permission denied"} gives that text; any other body gives the status, such
// as "HTTP 403".
std::string ErrorMessage(const EventStream::End& end) {
    auto json = net::ParseNetworkJson(end.body);
    if (json.is_object() && json.contains("error") && json["error"].is_string()) return json["error"].get<std::string>();
    return "HTTP " + std::to_string(end.status);
}

}  // namespace

ChildListener::ChildListener(Database& database, std::string path) : database_(database), path_(std::move(path)) {
    auto deliver = lifetime_.Guard([this](const ChildChange& change) { Deliver(change); });
    // The sink runs on the network thread, so it holds its own share of the tree and the guarded
    // deliver instead of this. Returning false stops the stream with stoppedWith as the reason; a
    // malformed event thus ends in a reconnect, after which a whole-tree put is diffed against the
    // tree.
    auto sink = [tree = tree_, deliver](const net::SseEvent& event, std::string& stoppedWith) {
        if (event.event == "put" || event.event == "patch") {
            std::vector<ChildChange> changes;
            if (!ApplyEvent(*tree, event, changes, stoppedWith)) return false;
            // Posted one by one in the order of the diff, each with its own copy of the change.
            for (auto& change : changes)
                net::EventPump::Default().Post([deliver, change = std::move(change)]() mutable { deliver(change); });
            return true;
        }
        if (event.event == "cancel") {
            auto reason = net::ParseNetworkJson(event.data);
            // A reason sent as a JSON string loses its quotes; anything else is passed on as it
            // came.
            stoppedWith = std::string(kCancel) + (reason.is_string() ? reason.get<std::string>() : event.data);
            return false;
        }
        if (event.event == "auth_revoked") {
            stoppedWith = kAuthRevoked;
            return false;
        }
        return true;  // keep-alive, and names this client does not know
    };
    stream_ = std::make_unique<EventStream>(
        database_.GetApp().Http(), [this] { return MakeRequest(); }, std::move(sink),
        [this](const EventStream::End& end) { OnEnd(end); });
}

ChildListener::~ChildListener() = default;

net::HttpRequest ChildListener::MakeRequest() {
    const auto& options = database_.GetApp().Options();
    net::HttpRequest request;
    request.url = database_.Url(path_);
    request.headers = {"Accept: text/event-stream"};
    request.connectTimeout = options.connectTimeout;
    // A stream is meant to stay open, so silence, not total duration, decides when the link is
    // dead.
    request.timeout = std::chrono::milliseconds(0);
    request.idleTimeout = options.streamIdleTimeout;
    return request;
}

void ChildListener::OnEnd(const EventStream::End& end) {
    // Both cases mean the id token is no longer accepted, so a new one is fetched before
    // reconnecting. This must come before the 4xx check below, which would cancel on a 401. A
    // failed refresh still reconnects and keeps the handlers.
    if (end.stoppedWith == kAuthRevoked || (end.error.empty() && end.status == 401)) {
        database_.GetApp().GetAuth().Refresh(lifetime_.Guard([this](bool ok) {
            if (ok) {
                stream_->ReconnectNow();
            } else {
                stream_->Reconnect(true);
            }
        }));
        return;
    }
    if (end.stoppedWith.starts_with(kCancel)) return Cancel(end.stoppedWith.substr(kCancel.size()));
    // Other 4xx answers are refusals and drop the handlers, while a 5xx falls through to a
    // reconnect.
    if (end.error.empty() && end.status >= 400 && end.status < 500) return Cancel(ErrorMessage(end));
    // A server that answers the stream and ends it before the first snapshot, again and
    // again, will not send it: reconnecting would go on for ever.
    const bool endedUnread = end.error.empty() && end.stoppedWith.empty() && end.status < 300 && !end.receivedEvents;
    // Any other kind of end that gets this far resets the count: empty, empty, network error,
    // empty counts 1, 2, 0, 1. Three in a row cancel.
    emptyEnds_ = endedUnread ? emptyEnds_ + 1 : 0;
    if (emptyEnds_ >= kEmptyEndsBeforeCancel) return Cancel("the server ended the stream before its first event");
    std::string why = !end.stoppedWith.empty() ? end.stoppedWith
                      : !end.error.empty()     ? end.error
                      : end.status >= 300      ? ErrorMessage(end)
                                               : std::string("closed by the server");
    Log::Warning("Database -> the stream of /" + path_ + " ended (" + why + "); reconnecting");
    stream_->Reconnect();
}

void ChildListener::Subscribe(std::uint64_t id, ChildEventType type, Handler handler) {
    handlers_.push_back({id, type, handler});
    // Just the Added type is replayed. A change that is queued but not yet delivered is missing
    // from this copy of known_ and reaches the handler through Deliver, so no child is announced
    // twice.
    if (type == ChildEventType::Added && !known_.empty()) {
        // Catch the late handler up with the children that already exist.
        auto replay = lifetime_.Guard([this, id, children = known_] {
            for (const auto& [key, snapshot] : children) {
                // The handler is looked up again for each child, so the replay stops once it
                // unsubscribes. The list is copied because the handler may alter it.
                for (const auto& entry : std::vector<Entry>(handlers_)) {
                    if (entry.id == id) entry.handler(ChildChangedEventArgs{std::nullopt, snapshot});
                }
            }
        });
        net::EventPump::Default().Post(replay);
    }
    // Called on each subscription; after a Cancel this is what opens a new stream.
    stream_->Start();
}

// Removes the handler alone: the stream and known_ stay, ready for the next subscriber.
void ChildListener::Unsubscribe(std::uint64_t id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
}

// known_ is updated before the handlers run, so a handler that subscribes another one from its
// callback has this child included in the replay. The new handler is not in the copy raised here
// and hears of the child once.
void ChildListener::Deliver(const ChildChange& change) {
    ChildChangedEventArgs args{std::nullopt, DataSnapshot(change.key, change.rawJson, change.value)};
    if (change.type == ChildEventType::Removed) {
        known_.erase(change.key);
    } else {
        known_.insert_or_assign(change.key, args.snapshot);
    }
    // A copy: handlers may subscribe or unsubscribe while they run.
    Raise(std::vector<Entry>(handlers_), change.type, args);
}

void ChildListener::Cancel(const std::string& message) {
    // A later subscription starts again with its full number of empty ends.
    emptyEnds_ = 0;
    // As the hosted client does, a listener the rules refused is not retried. What it knew is
    // forgotten, so a new subscriber is sent every child again. The stream has ended: the
    // network thread no longer touches the tree.
    std::vector<Entry> cancelled = std::move(handlers_);
    handlers_.clear();
    known_.clear();
    *tree_ = ChildTree();
    ChildChangedEventArgs args{DatabaseError{message}, DataSnapshot()};
    // An entry has one type, so going through the three types tells each handler once.
    for (auto type : {ChildEventType::Added, ChildEventType::Changed, ChildEventType::Removed})
        Raise(cancelled, type, args);
}

void ChildListener::Raise(const std::vector<Entry>& handlers, ChildEventType type, const ChildChangedEventArgs& args) {
    for (const auto& entry : handlers)
        if (entry.type == type) entry.handler(args);
}

}  // namespace engine::realtime
