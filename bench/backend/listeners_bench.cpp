// 19,900 event streams, each on a record of its own: the delay from one PATCH that changes every
// record to its delivery on all streams, and how long writes stall while all streams close.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "BackendProcess.h"
#include "BenchFigures.h"
#include "StreamClients.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

namespace {

constexpr size_t kStreams = 19900;
constexpr size_t kReaders = 4;
constexpr int kPatches = 10;

std::string Clip(size_t i) { return "clip" + std::to_string(i); }

// Small writes one after another until `stop`; the slowest answer, in milliseconds.
double SlowestWriteUntil(BackendProcess& server, const std::atomic<bool>& stop) {
    auto client = server.Client();
    double slowest = 0;
    for (int i = 0; !stop; ++i) {
        auto start = StreamClients::Clock::now();
        client->Put("/beat.json?print=silent", server.AdminHeaders(), std::to_string(i), "application/json");
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(StreamClients::Clock::now() - start).count());
    }
    return slowest;
}

}  // namespace

int main() {
    StreamClients::RaiseDescriptorLimit(kStreams + 1024);
    TempDir data;
    BackendProcess server(data.Path(), {"--max-connections", std::to_string(kStreams + 600)});
    auto client = server.Client();

    std::vector<std::unique_ptr<StreamClients>> groups;
    for (size_t g = 0; g < kReaders; ++g) {
        std::vector<std::string> targets;
        for (size_t i = g; i < kStreams; i += kReaders)
            targets.push_back("/votes/c/" + Clip(i) + ".json?auth=" + server.AdminCredential());
        groups.push_back(std::make_unique<StreamClients>(server.Url(), targets));
    }
    auto opened = WaitAll(groups, "\"data\":null}", std::chrono::seconds(120));
    size_t connected = std::count_if(opened.begin(), opened.end(),
                                     [](auto t) { return t != StreamClients::Clock::time_point::max(); });

    Deliveries deliveries;
    std::vector<double> answers;  // of the patches, in milliseconds
    for (int p = 0; p < kPatches; ++p) {
        Json members = Json::object();
        for (size_t i = 0; i < kStreams; ++i) members[Clip(i) + "/laughers"] = p;
        std::string body = members.dump();
        auto start = StreamClients::Clock::now();
        client->Patch("/votes/c.json?print=silent", server.AdminHeaders(), body, "application/json");
        answers.push_back(std::chrono::duration<double, std::milli>(StreamClients::Clock::now() - start).count());
        deliveries.Add(start, WaitAll(groups, "\"data\":{\"laughers\":" + std::to_string(p) + "}}", std::chrono::seconds(30)));
    }

    std::atomic<bool> stop{false};
    double slowestWhileClosing = 0;
    std::thread writer([&] { slowestWhileClosing = SlowestWriteUntil(server, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& group : groups) group->CloseAll();
    // The server notices the closes over the next moments; writes go on meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    writer.join();

    std::printf("listeners_streams_open: %zu streams\n", connected);
    std::printf("listeners_p99_patch_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.99));
    std::printf("listeners_p50_patch_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.50));
    std::printf("listeners_p99_patch_delay_per_stream: %.1f ms\n", Percentile(deliveries.each, 0.99));
    std::printf("listeners_p50_patch_answer: %.1f ms\n", Percentile(answers, 0.50));
    std::printf("listeners_missed_deliveries: %zu events\n", deliveries.missed);
    std::printf("listeners_slowest_write_while_all_close: %.1f ms\n", slowestWhileClosing);
}
