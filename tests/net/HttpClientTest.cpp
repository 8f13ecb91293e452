/*
 * Exercises the HTTP client over real loopback sockets: mostly against a scripted server whose
 * routes the fixture installs, and in two tests against raw sockets that stay silent or hang up. A
 * test starts its requests, whose callbacks write to captured locals, and then pumps the main
 * thread until those locals are filled; completions posted to the main thread would not run
 * without that pumping. State touched by stream callbacks sits in atomics or behind a mutex, so
 * the checks do not depend on which thread delivers a chunk.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestSupport.h"
#include "engine/core/MainThread.h"
#include "engine/net/SseParser.h"

using namespace engine::net;
using nettest::PumpUntil;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Http().Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        // The JSON body matters as much as the status: a test looks for "boom" in the description
        // of the failure.
        server.Http().Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"error":"boom"})", "application/json");
        });
        // 10 << 20 is 10,485,760 bytes, ten times the limit that the body limit test sets.
        server.Http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10u << 20, 'x'), "application/octet-stream");
        });
        // Puts method, condition header and body into one string, so a single comparison shows
        // that all three arrived.
        server.Http().Put("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("ETag", "e1");
            res.set_content(req.method + " " + req.get_header_value("if-match") + " " + req.body, "text/plain");
        });
        server.Http().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            // One event spread over writes that split its lines.
            res.set_chunked_content_provider("text/event-stream", [](size_t offset, httplib::DataSink& sink) {
                // Joined, the parts read "event: put", "data: {"a":1}" and a blank line. The cuts
                // fall inside the value, the field name and the JSON, and the lone newline at the
                // end is the blank line that completes the event.
                static const char* parts[] = {"event: pu", "t\nda", "ta: {\"a\":", "1}\n", "\n"};
                for (const char* p : parts) sink.write(p, std::strlen(p));
                // Ends the chunked body properly, so the client sees a finished response and its
                // completion runs.
                sink.done();
                return true;
            });
        });
        server.Http().Get("/open", [](const httplib::Request&, httplib::Response& res) {
            // A stream that never ends by itself: a comment line every 20 ms until the client goes.
            res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The result of the write is handed back so that the provider stops once the
                // client's connection is gone.
                return sink.write(":\n", 2);
            });
        });
        // Started after the routes are in place, so no request can meet a server that lacks them.
        server.Start();
    }

    nettest::ScriptedServer server;
    // Declared after the server and so destroyed before it: the client is gone by the time the
    // server goes.
    HttpClient client;
};

}  // namespace

TEST_F(HttpClientTest, CompletionsArriveOnTheMainThreadWithBodyAndHeaders) {
    std::optional<HttpResponse> text, failure, big, put;
    client.Get(server.Url() + "/text", [&](const HttpResponse& r) {
        EXPECT_TRUE(engine::MainThread::IsCurrent());
        text = r;
    });
    client.Get(server.Url() + "/fail", [&](const HttpResponse& r) { failure = r; });
    client.Get(server.Url() + "/big", [&](const HttpResponse& r) { big = r; });
    HttpRequest request;
    request.method = "PUT";
    request.url = server.Url() + "/echo";
    request.headers = {"if-match: abc"};
    request.body = "{\"v\":1}";
    client.Send(request, [&](const HttpResponse& r) { put = r; });
    // The four requests are under way together and may finish in any order, so the wait is for all
    // of them.
    ASSERT_TRUE(PumpUntil([&] { return text && failure && big && put; }));
    EXPECT_TRUE(text->Ok());
    EXPECT_EQ(text->body, "hello");
    // A 500 is still a complete answer: the status is kept, Ok() is false and the description
    // takes in the body's text.
    EXPECT_FALSE(failure->Ok());
    EXPECT_EQ(failure->status, 500);
    EXPECT_NE(failure->Describe().find("boom"), std::string::npos);
    EXPECT_EQ(big->body.size(), 10u << 20);
    EXPECT_EQ(put->body, "PUT abc {\"v\":1}");
    EXPECT_EQ(put->Header("ETag"), "e1");
}

TEST_F(HttpClientTest, ProbeAndTextTaskReportFailures) {
    std::optional<std::string> good, bad;
    client.Probe(server.Url() + "/text", [&](const std::string& e) { good = e; });
    // Port 1 on loopback normally has no listener, so this fails at the connection, without a name
    // lookup or a wait for a timeout.
    client.Probe("http://127.0.0.1:1/nothing", [&](const std::string& e) { bad = e; });
    auto ok = client.GetText(server.Url() + "/text");
    auto fault = client.GetText(server.Url() + "/fail");
    ASSERT_TRUE(PumpUntil([&] { return good && bad && ok.IsDone() && fault.IsDone(); }));
    EXPECT_EQ(*good, "");
    EXPECT_NE(*bad, "");
    EXPECT_EQ(ok.Result(), "hello");
    // The server did answer and send a body, yet the task faults, so an error body does not pass
    // for the requested text.
    EXPECT_TRUE(fault.IsFaulted());
}

TEST_F(HttpClientTest, ABodyOverTheLimitFailsInsteadOfGrowing) {
    HttpRequest request;
    request.url = server.Url() + "/big";
    // 1 << 20 is 1,048,576 bytes. The route answers with success and ten times that, so only the
    // limit can make this request fail.
    request.maxBodyBytes = 1u << 20;
    std::optional<HttpResponse> response;
    client.Send(request, [&](const HttpResponse& r) { response = r; });
    ASSERT_TRUE(PumpUntil([&] { return response.has_value(); }));
    EXPECT_FALSE(response->Ok());
    EXPECT_NE(response->error.find("larger than"), std::string::npos);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWithoutBlocking) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the kernel pick a free one; getsockname reads it back below,
    // in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 4), 0);  // the kernel accepts; nobody ever reads or answers
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    HttpRequest request;
    request.url = url;
    // This request is bounded by its total time, the stream below by the time without data, so
    // both limits are tested on the same silent server.
    request.timeout = std::chrono::milliseconds(300);
    std::optional<HttpResponse> plain, stream;
    client.Send(request, [&](const HttpResponse& r) { plain = r; });
    HttpRequest streaming;
    streaming.url = url;
    // Zero takes the total limit out of play for the stream; the "no data" error checked below
    // must then come from the idle limit.
    streaming.timeout = std::chrono::milliseconds(0);
    streaming.idleTimeout = std::chrono::milliseconds(300);
    client.Stream(streaming, [](std::string_view) { return true; }, [&](const HttpResponse& r) { stream = r; });
    ASSERT_TRUE(PumpUntil([&] { return plain.has_value() && stream.has_value(); }));
    EXPECT_FALSE(plain->error.empty());
    EXPECT_NE(stream->error.find("no data"), std::string::npos);
    ::close(fd);
}

TEST_F(HttpClientTest, StreamsFeedTheParserAcrossSplitLinesAndCancelStopsCallbacks) {
    std::mutex mutex;
    std::vector<SseEvent> events;
    std::atomic<bool> ended{false};
    // Shared with the chunk callback, which holds its own reference. One parser has to see all
    // chunks, since it carries unfinished lines from one to the next.
    auto parser = std::make_shared<SseParser>([&](const SseEvent& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
        return true;
    });
    HttpRequest request;
    request.url = server.Url() + "/stream";
    request.timeout = std::chrono::milliseconds(0);
    client.Stream(request, [parser](std::string_view chunk) { return parser->Feed(chunk); },
                  [&](const HttpResponse&) { ended = true; });
    // The completion sets this flag, so the events are counted after the stream has ended rather
    // than halfway through it.
    ASSERT_TRUE(PumpUntil([&] { return ended.load(); }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "put");
    EXPECT_EQ(events[0].data, "{\"a\":1}");

    // Streams that cannot end by themselves, canceled before they start and while data flows.
    request.url = server.Url() + "/open";
    // Shared by both canceled streams: a completion from either one would set it and fail the
    // test.
    std::atomic<bool> canceledEnded{false};
    std::atomic<int> chunks{0};
    auto early = client.Stream(request, [](std::string_view) { return true; }, [&](const HttpResponse&) { canceledEnded = true; });
    // Canceled before the main thread is pumped again, so the stream has had no chance to report
    // anything there.
    client.Cancel(early);
    auto flowing = client.Stream(request, [&](std::string_view) {
                                     ++chunks;
                                     return true;
                                 },
                                 [&](const HttpResponse&) { canceledEnded = true; });
    // A first chunk proves that data is flowing, so the cancel below hits a running transfer.
    ASSERT_TRUE(PumpUntil([&] { return chunks.load() > 0; }));
    client.Cancel(flowing);
    // The route does not end by itself, so the count falls to zero through the cancels. Checking
    // the flag only afterwards gives a late completion time to show up.
    ASSERT_TRUE(PumpUntil([&] { return client.ActiveCount() == 0; }));
    EXPECT_FALSE(canceledEnded.load());
}

TEST_F(HttpClientTest, TimersPostToTheMainThreadInOrder) {
    std::vector<int> order;
    // The later timer is set first, so the result {1, 2} shows order by due time and not by
    // registration. The plain vector needs no lock because both callbacks run on the main thread.
    client.After(std::chrono::milliseconds(30), [&] { order.push_back(2); });
    client.After(std::chrono::milliseconds(0), [&] { order.push_back(1); });
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A server on a kept-alive connection that takes a conditional write in and closes without a
// word: libcurl would send the write again on a new connection, where it would meet its own
// landed write as a rival. Such a write goes out once; what became of it is the caller's to learn.
TEST_F(HttpClientTest, AWriteThatMustNotBeResentGoesOutOnceWhenTheConnectionDies) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/tally";
    std::atomic<int> puts{0};
    // Every request is answered 412 but the first write, whose connection closes without a word.
    auto serve = [&puts](int fd) {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            auto end = bytes.find("\r\n\r\n");
            if (end == std::string::npos) {
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                bytes.append(buffer, static_cast<size_t>(got));
                continue;
            }
            bool put = bytes.starts_with("PUT");
            bytes.erase(0, end + 4 + (put ? 2 : 0));  // the write's body is "{}"
            // fetch_add returns the old count, so only the first write sees 0 and hangs up. A
            // resent one would see 1, be answered, and leave the count at 2.
            if (put && puts.fetch_add(1) == 0) break;
            // The Content-Length tells the client where the answer ends without a close, which is
            // what keeps the connection open for the next request.
            const std::string answer = "HTTP/1.1 412 Precondition Failed\r\nContent-Length: 2\r\n\r\n{}";
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    };
    std::vector<std::thread> connections;
    std::vector<int> open;
    std::thread server([&] {
        for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            // The duplicate stays valid after serve closes its own descriptor, so the cleanup can
            // shut the socket down without hitting a reused number.
            open.push_back(::dup(fd));
            connections.emplace_back(serve, fd);
        }
    });
    std::optional<HttpResponse> read, write;
    // This read opens the connection that the write then reuses; a resend by libcurl concerns just
    // such a reused connection.
    client.Get(url, [&](const HttpResponse& r) { read = r; });
    ASSERT_TRUE(PumpUntil([&] { return read.has_value(); }));
    EXPECT_EQ(read->status, 412);
    HttpRequest request;
    request.method = "PUT";
    request.url = url;
    request.body = "{}";
    request.resendable = false;
    client.Send(request, [&](const HttpResponse& r) { write = r; });
    ASSERT_TRUE(PumpUntil([&] { return write.has_value(); }));
    // Leaves time for a second write to arrive before the count is read.
    nettest::PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(puts.load(), 1);
    EXPECT_FALSE(write->error.empty()) << write->status;
    // The write did leave the client. Reporting it as unsent would invite the caller to repeat a
    // write that may have landed.
    EXPECT_FALSE(write->notSent);
    ::shutdown(listener, SHUT_RDWR);
    // Shutting the listener down makes accept4 fail and ends the loop. Only after this join may
    // the test touch the two vectors, which the accepting thread fills.
    server.join();
    for (int fd : open) {
        ::shutdown(fd, SHUT_RDWR);  // the kept-alive connection's thread still waits on it
        ::close(fd);
    }
    for (auto& connection : connections) connection.join();
    ::close(listener);
}
