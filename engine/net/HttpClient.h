#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Task.h"

namespace engine::net {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    std::chrono::milliseconds connectTimeout{10000};
    // The whole exchange; zero for none (streams).
    std::chrono::milliseconds timeout{30000};
    // Abort when nothing arrives for this long; zero for never. Streams use it to notice a
    // server that went silent without closing the connection.
    std::chrono::milliseconds idleTimeout{0};
    std::size_t maxBodyBytes = 64u << 20;
    // False for a write that must reach the server at most once (a conditional write): libcurl
    // never sends it again by itself after a kept-alive connection dies under it.
    bool resendable = true;
};

struct HttpResponse {
    long status = 0;
    // Why the exchange did not complete (connection, timeout, TLS...); empty when it did.
    std::string error;
    // True when the failure happened before anything could have reached the server.
    bool notSent = false;
    // True when the body is larger than the request's maxBodyBytes (said by its length, or
    // found on the way): asking again gives the same.
    bool tooLarge = false;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;

    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
    std::string Header(std::string_view name) const;
    // The transport error, or the status line's meaning for a non-2xx answer.
    std::string Describe() const;
};

// HTTP over libcurl's multi interface on one network thread, so the main thread never waits.
// Completions are posted to the main thread (engine::MainThread), which the runtime drains
// once per frame. TLS peers are always verified.
class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Completion = std::function<void(const HttpResponse&)>;
    // Stream callbacks run on the network thread, in order. Returning false ends the stream.
    using DataHandler = std::function<bool(std::string_view chunk)>;

    static HttpClient& Default();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    RequestId Send(HttpRequest request, Completion done);
    // GET with the body kept in memory.
    RequestId Get(std::string url, Completion done);
    // GET whose error state alone matters: done gets the failure text, empty on success.
    RequestId Probe(std::string url, std::function<void(const std::string& error)> done);
    // GET whose text is the task's result; a failure or a non-2xx answer faults it.
    Task<std::string> GetText(std::string url);

    // A long-lived request (for example text/event-stream). onData sees the body of a 2xx
    // answer as it arrives; onEnd runs once at the end (its body holds a non-2xx answer's
    // body). Both on the network thread; neither runs after Cancel has been processed.
    RequestId Stream(HttpRequest request, DataHandler onData, Completion onEnd);

    // Drops a request without calling its callbacks (a completion already posted may still run).
    void Cancel(RequestId id);

    // Posts work to the main thread once delay has passed (back-offs that need no frame clock).
    void After(std::chrono::milliseconds delay, std::function<void()> work);

    // Requests in flight (tests and diagnostics).
    std::size_t ActiveCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
