// The backend past one process: named tally commits on one process over SQLite, one over
// PostgreSQL and three over one PostgreSQL database, and the fan-out of a write to streams
// held by three processes. The database flushes every commit, as in production.
#include <cstdio>
#include <thread>

#include "BackendCluster.h"
#include "BenchFigures.h"
#include "StreamClients.h"
#include "TallyRun.h"

using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

namespace {

const std::vector<std::string> kServe = {"--sign-ups-per-minute", "1000000"};

std::vector<const BackendAddress*> Processes(const BackendCluster& cluster) {
    std::vector<const BackendAddress*> processes;
    for (int i = 0; i < BackendCluster::kProcesses; ++i) processes.push_back(&cluster.Process(i));
    return processes;
}

// One write at a time on process 0, each read by every stream of every process.
void FanOut(const BackendCluster& cluster, size_t streamsPerProcess) {
    const auto& writer = cluster.Process(0);
    auto client = writer.Client();
    client->Put("/fan.json", writer.AdminHeaders(), R"({"v":-1})", "application/json");
    std::vector<std::unique_ptr<StreamClients>> streams;
    for (int i = 0; i < BackendCluster::kProcesses; ++i)
        streams.push_back(std::make_unique<StreamClients>(cluster.Process(i).Url(),
                                                          "/fan.json?auth=" + writer.AdminCredential(),
                                                          streamsPerProcess));
    size_t open = 0;
    for (auto& group : streams)
        for (auto t : group->WaitAll("\"data\":{\"v\":-1}}", std::chrono::seconds(120)))
            open += t != StreamClients::Clock::time_point::max();
    Deliveries deliveries;
    for (int i = 0; i < 20; ++i) {
        auto start = StreamClients::Clock::now();
        client->Put("/fan/v.json?print=silent", writer.AdminHeaders(), std::to_string(i), "application/json");
        std::vector<StreamClients::Clock::time_point> arrived;
        for (auto& group : streams) {
            auto times = group->WaitAll("\"data\":" + std::to_string(i) + "}", std::chrono::seconds(20));
            arrived.insert(arrived.end(), times.begin(), times.end());
        }
        deliveries.Add(start, arrived);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("cluster_fanout_streams_open: %zu streams\n", open);
    std::printf("cluster_fanout_p99_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.99));
    std::printf("cluster_fanout_p50_delay_to_all_streams: %.1f ms\n", Percentile(deliveries.toAll, 0.50));
    std::printf("cluster_fanout_missed_deliveries: %zu events\n", deliveries.missed);
    std::fflush(stdout);
}

}  // namespace

// "cluster_bench fanout [STREAMS]": the fan-out alone, to STREAMS streams per process (5,000);
// "cluster_bench tallies": the tallies alone.
int main(int argc, char** argv) {
    StreamClients::RaiseDescriptorLimit(40000);
    if (argc > 1 && std::string(argv[1]) == "fanout") {
        PostgresCluster database(true);
        BackendCluster cluster({}, &database);
        FanOut(cluster, argc > 2 ? std::stoul(argv[2]) : 5000);
        return 0;
    }
    {
        TempDir data;
        BackendProcess server(data.Path(), kServe);
        PrintTallies("sqlite_1_process_named_tally_1000_players_1000_clips",
                     RunTallies({&server}, 1000, 1000, "a", true));
    }
    PostgresCluster database(true);
    {
        database.CreateDatabase("one_process");
        TempDir data;
        std::vector<std::string> args = kServe;
        args.insert(args.end(), {"--store", database.Target("one_process")});
        BackendProcess server(data.Path(), args);
        PrintTallies("postgresql_1_process_named_tally_1000_players_1000_clips",
                     RunTallies({&server}, 1000, 1000, "a", true));
    }
    BackendCluster cluster({}, &database);
    PrintTallies("postgresql_3_processes_named_tally_1000_players_1000_clips",
                 RunTallies(Processes(cluster), 1000, 1000, "a", true));
    // One verdict each: every one of them races the 999 others on one tally.
    PrintTallies("postgresql_3_processes_named_tally_1000_players_hot_clip",
                 RunTallies(Processes(cluster), 1000, 1, "hot", true, 1));
    if (argc > 1 && std::string(argv[1]) == "tallies") return 0;
    FanOut(cluster, 5000);
}
