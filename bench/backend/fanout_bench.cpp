// 1,000 open event streams on one location: delay from a write to its delivery on all.
#include <algorithm>
#include <cstdio>
#include <thread>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

// Seeds /fan with v = -1, opens all the streams on it and waits for each one's first snapshot, so
// that the timed writes start with the streams already attached. Each write then changes the
// single value below that location, and the next one waits until WaitAll has seen it everywhere or
// given up.
int main() {
    constexpr size_t kStreams = 1000;
    constexpr int kWrites = 100;
    TempDir data;
    BackendProcess server(data.Path());
    auto client = server.Client();
    client->Put("/fan.json", server.AdminHeaders(), R"({"v":-1})", "application/json");
    StreamClients streams(server.Url(), "/fan.json?auth=" + server.AdminCredential(), kStreams);
    // Two closing braces: the first snapshot carries the whole object, {"v":-1}, inside the
    // event's own object. Later writes go to /fan/v, so their data is a bare number.
    auto opened = streams.WaitAll("\"data\":{\"v\":-1}}", std::chrono::seconds(60));
    size_t connected = std::count_if(opened.begin(), opened.end(),
                                     [](auto t) { return t != StreamClients::Clock::time_point::max(); });

    Deliveries deliveries;
    for (int i = 0; i < kWrites; ++i) {
        auto start = StreamClients::Clock::now();
        client->Put("/fan/v.json?print=silent", server.AdminHeaders(), std::to_string(i), "application/json");
        // The closing brace ends the number, so that waiting for 1 cannot match the event for 12.
        deliveries.Add(start, streams.WaitAll("\"data\":" + std::to_string(i) + "}", std::chrono::seconds(10)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("fanout_streams_open: %zu streams\n", connected);
    std::printf("fanout_p99_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.99));
    std::printf("fanout_p50_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.50));
    std::printf("fanout_p99_delay_per_stream: %.1f ms\n", Percentile(deliveries.each, 0.99));
    std::printf("fanout_missed_deliveries: %zu events\n", deliveries.missed);
}
