// 20,000 event streams on one server process: delay from one write to its delivery on every
// stream, the server's threads and its resident memory per stream.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

int main() {
    constexpr size_t kWanted = 20000;
    constexpr int kWrites = 20;
    constexpr size_t kReaders = 4;
    // Each stream is a descriptor in this process and one in the server. Without the right to
    // raise the hard limit, both stay a little under it.
    StreamClients::RaiseDescriptorLimit(kWanted + 1024);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const size_t kStreams = std::min<size_t>(kWanted, limit.rlim_cur - 64);
    TempDir data;
    BackendProcess server(data.Path(), {"--max-connections", std::to_string(kStreams + 1000)});
    auto client = server.Client();
    client->Put("/fan.json", server.AdminHeaders(), R"({"v":-1})", "application/json");
    double rssBefore = ProcStatus(server.Pid(), "VmRSS");

    // Read by a few threads, so that the reading side does not dominate the delay it measures.
    std::vector<std::unique_ptr<StreamClients>> groups;
    for (size_t i = 0; i < kReaders; ++i)
        groups.push_back(std::make_unique<StreamClients>(server.Url(), "/fan.json?auth=" + server.AdminCredential(),
                                                         kStreams / kReaders + (i < kStreams % kReaders)));
    auto opened = WaitAll(groups, "\"data\":{\"v\":-1}}", std::chrono::seconds(120));
    size_t connected = std::count_if(opened.begin(), opened.end(),
                                     [](auto t) { return t != StreamClients::Clock::time_point::max(); });
    double rssWithStreams = ProcStatus(server.Pid(), "VmRSS");
    double threads = ProcStatus(server.Pid(), "Threads");

    Deliveries deliveries;
    for (int i = 0; i < kWrites; ++i) {
        auto start = StreamClients::Clock::now();
        client->Put("/fan/v.json?print=silent", server.AdminHeaders(), std::to_string(i), "application/json");
        deliveries.Add(start, WaitAll(groups, "\"data\":" + std::to_string(i) + "}", std::chrono::seconds(20)));
    }
    std::printf("streams_descriptor_limit: %zu files\n", static_cast<size_t>(limit.rlim_cur));
    std::printf("streams_open: %zu streams\n", connected);
    std::printf("streams_p99_delivery_per_stream: %.1f ms\n", Percentile(deliveries.each, 0.99));
    std::printf("streams_p50_delivery_per_stream: %.1f ms\n", Percentile(deliveries.each, 0.50));
    std::printf("streams_p99_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.99));
    std::printf("streams_missed_deliveries: %zu events\n", deliveries.missed);
    std::printf("streams_server_threads: %.0f threads\n", threads);
    std::printf("streams_server_rss: %.1f MiB\n", rssWithStreams / 1024.0);
    std::printf("streams_rss_per_stream: %.1f KiB\n", connected ? (rssWithStreams - rssBefore) / connected : 0.0);
}
