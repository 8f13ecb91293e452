// The backend past one process: named tally commits on one process over SQLite, one over
// PostgreSQL and three over one PostgreSQL database, and the fan-out of a write to streams
// held by three processes. The database flushes every commit, as in production.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

#include "BackendCluster.h"
#include "BenchFigures.h"
#include "StreamClients.h"
#include "TallyRun.h"

using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

namespace {

const std::vector<std::string> kServe = {"--sign-ups-per-minute", "1000000"};
// Verdicts per player on the 1,000 clips: a few seconds of commits, so that a run is not over
// before the batches settle, nor one moment's load on the machine all of it.
constexpr int kVerdicts = 30;

std::vector<const BackendAddress*> Processes(const BackendCluster& cluster) {
    std::vector<const BackendAddress*> processes;
    for (int i = 0; i < BackendCluster::kProcesses; ++i) processes.push_back(&cluster.Process(i));
    return processes;
}

// The arrivals of the streams that opened: one refused misses no delivery.
std::vector<StreamClients::Clock::time_point> OfOpened(const std::vector<StreamClients::Clock::time_point>& opened,
                                                       const std::vector<StreamClients::Clock::time_point>& arrived) {
    std::vector<StreamClients::Clock::time_point> kept;
    for (size_t i = 0; i < arrived.size(); ++i)
        if (opened[i] != StreamClients::Clock::time_point::max()) kept.push_back(arrived[i]);
    return kept;
}

// Streams of one location on every process, each process's opened and read by a thread of its
// own (so that one reader does not add its turn to the delay it measures); one write at a time
// on process 0, committed to the database and followed by the other two. `throughBalancer`
// ("cluster_bench fanout STREAMS balancer"): the streams are opened through HAProxy, as players
// open them, which holds two descriptors for each.
void FanOut(const BackendCluster& cluster, size_t streamsPerProcess, bool throughBalancer = false) {
    const size_t wanted = streamsPerProcess * BackendCluster::kProcesses;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted + 1024) {
        std::fprintf(stderr, "fan-out to %zu streams needs %zu open files; this process may have %zu\n", wanted,
                     wanted + 1024, static_cast<size_t>(limit.rlim_cur));
        return;
    }
    const auto& writer = cluster.Process(0);
    auto client = writer.Client();
    client->Put("/fan.json", writer.AdminHeaders(), R"({"v":-1})", "application/json");
    auto opening = StreamClients::Clock::now();
    std::vector<std::unique_ptr<StreamClients>> groups(BackendCluster::kProcesses);
    {
        std::vector<std::exception_ptr> failures(groups.size());
        std::vector<std::thread> openers;
        for (size_t i = 0; i < groups.size(); ++i)
            openers.emplace_back([&, i] {
                try {
                    const auto& at = throughBalancer ? cluster.Balancer() : cluster.Process(static_cast<int>(i));
                    groups[i] = std::make_unique<StreamClients>(at.Url(),
                                                                "/fan.json?auth=" + writer.AdminCredential(),
                                                                streamsPerProcess);
                } catch (...) {
                    failures[i] = std::current_exception();
                }
            });
        for (auto& opener : openers) opener.join();
        for (auto& failure : failures)
            if (failure) std::rethrow_exception(failure);
    }
    auto opened = WaitAll(groups, "\"data\":{\"v\":-1}}", std::chrono::seconds(120));
    size_t open = std::count_if(opened.begin(), opened.end(),
                                [](auto t) { return t != StreamClients::Clock::time_point::max(); });
    double openSeconds = std::chrono::duration<double>(StreamClients::Clock::now() - opening).count();
    // Directly opened, the first group is on the writing process and the others follow the
    // change log: the two delays apart.
    Deliveries deliveries, onWriter, onFollowers;
    for (int i = 0; i < 20; ++i) {
        auto start = StreamClients::Clock::now();
        client->Put("/fan/v.json?print=silent", writer.AdminHeaders(), std::to_string(i), "application/json");
        auto arrived = OfOpened(opened, WaitAll(groups, "\"data\":" + std::to_string(i) + "}", std::chrono::seconds(20)));
        deliveries.Add(start, arrived);
        if (!throughBalancer && open == wanted) {
            auto followers = arrived.begin() + static_cast<std::ptrdiff_t>(streamsPerProcess);
            onWriter.Add(start, {arrived.begin(), followers});
            onFollowers.Add(start, {followers, arrived.end()});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const char* via = throughBalancer ? "_through_balancer" : "";
    std::printf("cluster_fanout%s_streams_open: %zu streams\n", via, open);
    std::printf("cluster_fanout%s_open_time: %.1f s\n", via, openSeconds);
    std::printf("cluster_fanout%s_p99_delay_to_all_streams: %.1f ms\n", via, Percentile(deliveries.toAll, 0.99));
    std::printf("cluster_fanout%s_p50_delay_to_all_streams: %.1f ms\n", via, Percentile(deliveries.toAll, 0.50));
    std::printf("cluster_fanout%s_p99_delay_per_stream: %.1f ms\n", via, Percentile(deliveries.each, 0.99));
    std::printf("cluster_fanout%s_missed_deliveries: %zu events\n", via, deliveries.missed);
    if (!onWriter.each.empty()) {
        std::printf("cluster_fanout_p50_delay_per_stream_on_the_writing_process: %.1f ms\n",
                    Percentile(onWriter.each, 0.50));
        std::printf("cluster_fanout_p50_delay_per_stream_on_the_following_processes: %.1f ms\n",
                    Percentile(onFollowers.each, 0.50));
    }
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
        FanOut(cluster, argc > 2 ? std::stoul(argv[2]) : 5000, argc > 3 && std::string(argv[3]) == "balancer");
        return 0;
    }
    {
        TempDir data;
        BackendProcess server(data.Path(), kServe);
        PrintTallies("sqlite_1_process_named_tally_1000_players_1000_clips",
                     RunTallies({&server}, 1000, 1000, "a", true, kVerdicts));
    }
    PostgresCluster database(true);
    {
        database.CreateDatabase("one_process");
        TempDir data;
        std::vector<std::string> args = kServe;
        args.insert(args.end(), {"--store", database.Target("one_process")});
        BackendProcess server(data.Path(), args);
        PrintTallies("postgresql_1_process_named_tally_1000_players_1000_clips",
                     RunTallies({&server}, 1000, 1000, "a", true, kVerdicts));
    }
    BackendCluster cluster({}, &database);
    PrintTallies("postgresql_3_processes_named_tally_1000_players_1000_clips",
                 RunTallies(Processes(cluster), 1000, 1000, "a", true, kVerdicts));
    // One verdict each: every one of them races the 999 others on one tally.
    PrintTallies("postgresql_3_processes_named_tally_1000_players_hot_clip",
                 RunTallies(Processes(cluster), 1000, 1, "hot", true, 1));
    if (argc > 1 && std::string(argv[1]) == "tallies") return 0;
    FanOut(cluster, 5000);
}
