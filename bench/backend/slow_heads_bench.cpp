// 5,000 sockets trickling request heads, a byte every 2 s each, while normal GETs are made over
// a few seconds, each on a new connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <thread>

#include "BackendProcess.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;
using Clock = std::chrono::steady_clock;

int main() {
    constexpr size_t kSlow = 5000;
    constexpr int kRequests = 100;
    StreamClients::RaiseDescriptorLimit(2 * kSlow + 2048);
    TempDir data;
    // The head deadline would close the slow sockets within the run; here they must stay.
    BackendProcess server(data.Path(), {"--max-connections", "10000", "--head-timeout", "120"});
    auto admin = server.Client();
    admin->Put("/open.json", server.AdminHeaders(), R"({"a":1})", "application/json");

    int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> slow;
    for (size_t i = 0; i < kSlow; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
        const char head[] = "GET /open.json HTTP/1.1\r\nHost: slow\r\n";
        if (write(fd, head, sizeof head - 1) < 0) break;
        slow.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    });

    std::vector<double> latencies;
    int failures = 0;
    for (int i = 0; i < kRequests; ++i) {
        auto start = Clock::now();
        auto client = server.Client();
        auto result = client->Get("/open.json", server.AdminHeaders());
        if (!result || result->status != 200) ++failures;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    stop = true;
    trickle.join();
    size_t open = 0;
    // Still open: nothing to read yet, neither an answer nor the end of the stream.
    char byte;
    for (int fd : slow) open += recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    for (int fd : slow) close(fd);

    std::sort(latencies.begin(), latencies.end());
    std::printf("slow_heads_open: %zu sockets\n", open);
    std::printf("slow_heads_get_p99: %.1f ms\n", latencies[std::min(latencies.size() - 1, size_t(kRequests * 0.99))]);
    std::printf("slow_heads_get_p50: %.1f ms\n", latencies[latencies.size() / 2]);
    std::printf("slow_heads_get_max: %.1f ms\n", latencies.back());
    std::printf("slow_heads_get_failures: %d requests\n", failures);
}
