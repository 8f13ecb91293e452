/*
 * Opens a server-sent event request, feeds its chunks through a parser to the sink on the network
 * thread, and posts the end of the request to the main thread. There the owner's handler learns
 * why it ended and may call Reconnect or ReconnectNow to open the next one.
 */
#include "engine/net/realtime/EventStream.h"

namespace engine::realtime {

EventStream::EventStream(net::HttpClient& http, RequestFactory makeRequest, EventSink sink, EndHandler onEnd)
    : http_(http), makeRequest_(std::move(makeRequest)), sink_(std::move(sink)), onEnd_(std::move(onEnd)) {}

EventStream::~EventStream() {
    if (requestId_) http_.Cancel(requestId_);
}

void EventStream::Start() {
    if (!requestId_ && !reconnectPending_) Connect();
}

void EventStream::Connect() {
    reconnectPending_ = false;
    std::uint64_t generation = ++generation_;
    // Worker-side state of this one connection.
    struct Connection {
        net::SseParser parser;
        End end;
        explicit Connection(net::SseParser::Sink sink) : parser(std::move(sink)) {}
    };
    auto connection = std::make_shared<Connection>(nullptr);
    // The parser's sink needs the connection that owns the parser, so the connection is made first
    // and the sink holds it weakly; a shared pointer would keep it alive forever.
    std::weak_ptr<Connection> weak = connection;
    connection->parser = net::SseParser([sink = sink_, weak](const net::SseEvent& event) {
        auto self = weak.lock();
        if (!self) return false;
        if (event.event != "keep-alive") self->end.receivedEvents = true;
        return sink(event, self->end.stoppedWith);
    });
    auto onEnd = lifetime_.Guard([this, generation](End end) {
        if (generation != generation_) return;
        // Cleared before onEnd_ runs, since a ReconnectNow called from that handler does nothing
        // while requestId_ is set.
        requestId_ = 0;
        if (end.receivedEvents) backoff_.Succeed();
        onEnd_(end);
    });
    requestId_ = http_.Stream(
        makeRequest_(),
        [connection](std::string_view chunk) { return connection->parser.Feed(chunk); },
        [connection, onEnd](const net::HttpResponse& response) mutable {
            End end = std::move(connection->end);
            end.status = response.status;
            end.body = response.body;
            end.error = response.error;
            // The parser's error is given only when neither a transport error nor the sink's own
            // reason explains the end.
            if (end.error.empty() && connection->parser.Failed() && end.stoppedWith.empty())
                end.error = connection->parser.Error();
            // The parser's sink holds only a weak reference, so this breaks no cycle; just
            // make the end visible on the main thread.
            net::EventPump::Default().Post([onEnd, end = std::move(end)]() mutable { onEnd(std::move(end)); });
        });
}

void EventStream::Reconnect(bool refused) {
    if (reconnectPending_) return;
    reconnectPending_ = true;
    if (refused) backoff_.AtLeast(4);
    std::uint64_t ticket = ++reconnectTicket_;
    http_.After(backoff_.Next(), lifetime_.Guard([this, ticket] {
        // With timer 1 waiting, ReconnectNow may connect and the next end start timer 2; timer 1
        // then finds 1 != 2 and does nothing.
        if (reconnectPending_ && ticket == reconnectTicket_) Connect();
    }));
}

void EventStream::ReconnectNow() {
    if (requestId_) return;
    Connect();
}

}  // namespace engine::realtime
