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

namespace {

constexpr size_t kSlow = 5000;
constexpr int kRequests = 100;

// 100 GETs among kSlow slow-header sockets on a server started with `args`; figures under `name`.
void Run(const std::string& name, const std::vector<std::string>& args) {
    TempDir data;
    BackendProcess server(data.Path(), args);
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
            for (int i = 0; i < 20 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    auto client = [&server] {
        auto client = server.Client();
        // A server that does not answer costs the run a second per request, not twenty.
        client->set_read_timeout(1, 0);
        client->set_connection_timeout(1, 0);
        return client;
    };

    // The sockets are open once connected, but the server takes them off its accept queue in
    // order: one request through that queue first, so the figures are of a server holding them.
    client()->Get("/open.json", server.AdminHeaders());

    std::vector<double> latencies;
    int failures = 0;
    for (int i = 0; i < kRequests; ++i) {
        auto start = Clock::now();
        auto result = client()->Get("/open.json", server.AdminHeaders());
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
    std::printf("%s_slow_sockets_open: %zu sockets\n", name.c_str(), open);
    std::printf("%s_get_p99: %.1f ms\n", name.c_str(), latencies[std::min(latencies.size() - 1, size_t(kRequests * 0.99))]);
    std::printf("%s_get_p50: %.1f ms\n", name.c_str(), latencies[latencies.size() / 2]);
    std::printf("%s_get_failures: %d requests\n", name.c_str(), failures);
}

}  // namespace

int main() {
    StreamClients::RaiseDescriptorLimit(2 * kSlow + 2048);
    // Room for every slow socket; the head deadline would close them within the run.
    Run("slow_heads_under_cap", {"--max-connections", "10000", "--head-timeout", "120"});
    // The default cap (4,096) with more slow sockets than it: a new request must still get in.
    Run("slow_heads_past_default_cap", {"--head-timeout", "120"});
}
