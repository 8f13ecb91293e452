// 1,000 new connections arriving at once while 500 kept-alive clients keep the server busy: how
// long each waits for its answer (the accept queue included), and how many busy requests were
// answered meanwhile.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cstdio>
#include <thread>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "HttpConnection.h"
#include "IoThreads.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kBusy = 500;
constexpr size_t kBurst = 1000;
constexpr int kBursts = 3;
// For a whole burst, counted from its first connection, not for each connection.
constexpr auto kAnswerTimeout = std::chrono::seconds(15);

// The strings are taken by value because the coroutine starts after the call that made it, when a
// temporary URL would be gone. The two atomics are references into main, which joins the running
// thread before they go out of scope.
asio::awaitable<void> Hammer(std::string url, std::string target, const std::atomic<bool>& stop,
                             std::atomic<long>& answered) {
    HttpConnection connection(co_await asio::this_coro::executor, url);
    auto request = connection.Make(http::verb::get, target);
    // `stop` is looked at between requests, so a request under way is finished first.
    while (!stop) {
        co_await connection.Send(request);
        ++answered;
    }
}

// Opens kBurst connections, each sending `request` at once; the milliseconds until each had
// the first bytes of its answer (none for one that never had them).
std::vector<double> Burst(int port, const std::string& request) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int epoll = epoll_create1(0);
    std::vector<int> fds;
    // One start for the whole burst: a connection's wait also includes the time spent opening
    // those before it.
    auto start = Clock::now();
    for (size_t i = 0; i < kBurst; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        // Stored before connecting, so that a socket whose connect or send fails is still closed
        // at the end. Such a socket is not watched, so it yields no wait and main counts it as
        // unanswered.
        fds.push_back(fd);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            continue;
        epoll_event event{EPOLLIN, {.fd = fd}};
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
    }
    std::vector<double> waits;
    std::vector<epoll_event> ready(256);
    while (waits.size() < fds.size() && Clock::now() - start < kAnswerTimeout) {
        int n = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 100);
        auto now = Clock::now();
        for (int i = 0; i < n; ++i) {
            waits.push_back(std::chrono::duration<double, std::milli>(now - start).count());
            // The first readiness is the measure. Unread data would keep the level-triggered
            // socket ready, so it leaves the set to be counted once.
            epoll_ctl(epoll, EPOLL_CTL_DEL, ready[i].data.fd, nullptr);
        }
    }
    for (int fd : fds) close(fd);
    close(epoll);
    return waits;
}

}  // namespace

int main() {
    // Comes before the server starts, because a child process inherits the limits in force at that
    // moment. The sum is 2 * 1,500 + 1,024 = 4,024 descriptors.
    StreamClients::RaiseDescriptorLimit(2 * (kBusy + kBurst) + 1024);
    TempDir data;
    BackendProcess server(data.Path());
    server.Client()->Put("/x.json", server.AdminHeaders(), R"({"a":1})", "application/json");
    std::string target = "/x.json?auth=" + server.AdminCredential();
    int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: burst\r\nConnection: close\r\n\r\n";

    std::atomic<bool> stop{false};
    std::atomic<long> answered{0};
    IoThreads threads(4);
    // The index wraps round the 4 contexts, 125 clients on each. They are spawned before Run, as a
    // context without work would return at once.
    for (size_t i = 0; i < kBusy; ++i) asio::co_spawn(threads[i], Hammer(server.Url(), target, stop, answered), asio::detached);
    std::thread busy([&] { threads.Run(); });
    // Gives the clients a second to connect and reach a steady load; `before` then leaves the
    // requests of that second out of the rate.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::vector<double> waits;
    size_t unanswered = 0;
    long before = answered;
    auto start = Clock::now();
    for (int b = 0; b < kBursts; ++b) {
        auto burst = Burst(port, request);
        // Counted from kBurst, so sockets that could not even be created are included: 990 waits
        // mean 10 unanswered.
        unanswered += kBurst - burst.size();
        waits.insert(waits.end(), burst.begin(), burst.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // The pauses between bursts are part of this time, and the requests answered in them part of
    // the rate.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double rate = static_cast<double>(answered - before) / seconds;
    // Run returns once each client has seen `stop` and ended, and only then can the join finish.
    stop = true;
    busy.join();

    std::printf("accept_burst_answer_p50: %.1f ms\n", Percentile(waits, 0.5));
    std::printf("accept_burst_answer_p99: %.1f ms\n", Percentile(waits, 0.99));
    std::printf("accept_burst_answer_max: %.1f ms\n", Percentile(waits, 1.0));
    std::printf("accept_burst_unanswered: %zu connections\n", unanswered);
    std::printf("accept_burst_busy_requests: %.0f requests/s\n", rate);
}
