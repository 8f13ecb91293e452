#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/StaticEvent.h"
#include "engine/core/StickyEvent.h"
#include "engine/net/Lifetime.h"
#include "engine/net/realtime/EventStream.h"

namespace engine::realtime {

class App;

struct FirebaseNotification {
    std::string Title;
    std::string Body;
};

struct FirebaseMessage {
    std::string MessageId;
    std::string From;
    std::optional<FirebaseNotification> Notification;
    // In the order the sender wrote them.
    std::optional<std::vector<std::pair<std::string, std::string>>> Data;
};

struct TokenReceivedEventArgs {
    std::string Token;
};

struct MessageReceivedEventArgs {
    FirebaseMessage Message;
};

// Push messages from the backend's per-device stream: the registration token first, then each
// message. Events are raised on the main thread. The stream may bring the token before anyone
// listens (it opens before the app's handlers attach): a handler attached later gets the
// current token once.
class Messaging {
public:
    static inline StickyEvent<TokenReceivedEventArgs> TokenReceived;
    static inline StaticEvent<const MessageReceivedEventArgs&> MessageReceived;

    explicit Messaging(App& app);
    ~Messaging();

    // Opens the stream (the app does once its dependencies are available).
    void Start();

    // Reads one message event's data; nullopt when it is not a message.
    static std::optional<FirebaseMessage> ParseMessage(const std::string& json);

private:
    void OnEnd(const EventStream::End& end);
    void Deliver(const FirebaseMessage& message);

    App& app_;
    std::unique_ptr<EventStream> stream_;
    // Ids already raised, so a message sent again after a reconnect is raised once.
    std::set<std::string> seen_;
    std::deque<std::string> seenOrder_;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
