#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/RetryBackoff.h"
#include "engine/net/EventPump.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Lifetime.h"
#include "engine/net/SseParser.h"

namespace engine::realtime {

// One text/event-stream request that is reopened after it ends, with back-off. The owner
// decides, when it ends, whether and how soon to reconnect.
class EventStream {
public:
    struct End {
        long status = 0;          // HTTP status, 0 when none came
        std::string error;        // transport failure or the reader's reason
        std::string body;         // a non-2xx answer's body
        std::string stoppedWith;  // set when the reader ended it (the event's verdict)
        bool receivedEvents = false;
    };
    // Called on the main thread at each connect.
    using RequestFactory = std::function<net::HttpRequest()>;
    // Network thread. Return false to end the stream, saying why in stoppedWith.
    using EventSink = std::function<bool(const net::SseEvent& event, std::string& stoppedWith)>;
    // Main thread.
    using EndHandler = std::function<void(const End& end)>;

    EventStream(net::HttpClient& http, RequestFactory makeRequest, EventSink sink, EndHandler onEnd);
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    void Start();
    // Reconnects after the next back-off delay; a refused stream waits at least a few seconds.
    void Reconnect(bool refused = false);
    void ReconnectNow();
    bool IsOpen() const { return requestId_ != 0; }

private:
    void Connect();

    net::HttpClient& http_;
    RequestFactory makeRequest_;
    EventSink sink_;
    EndHandler onEnd_;
    RetryBackoff backoff_{0.25, 15, RetryBackoff::Spread::UpperHalf};
    net::HttpClient::RequestId requestId_ = 0;
    std::uint64_t generation_ = 0;
    bool reconnectPending_ = false;
    std::uint64_t reconnectTicket_ = 0;
    net::Lifetime lifetime_;
};

}  // namespace engine::realtime
