/*
 * Runs the tally and read benchmarks: it seeds clips at zero, connects one coroutine player per
 * target, runs a step of all of them together and turns their counters into figures. RunAll is the
 * pump for every step; it spawns the step on each player's context and blocks until all have
 * finished, so steps follow one another without overlap. Connecting is a step of its own, done
 * before the clock starts. Index p picks a player's context both when it is built and when it is
 * run, which keeps each player on a single thread.
 */
#include "TallyRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>
#include <utility>  // before Boost 1.74's awaitable.hpp, which uses std::exchange without it

#include <boost/asio/co_spawn.hpp>

#include "AsyncPlayer.h"
#include "IoThreads.h"

using namespace snortlock::backend::testing;
using Clock = std::chrono::steady_clock;

namespace snortlock::backend::bench {

namespace {

// Enough for the client to drive a few server processes at full speed.
constexpr size_t kClientThreads = 4;

using Players = std::vector<std::unique_ptr<AsyncPlayer>>;

// Clips clip0... of `category` in the catalogue, each with a zero tally.
void SeedTallies(const BackendAddress& server, const std::string& category, int clips) {
    // Starting from zero matters to RunTallies, which compares the final tallies with exact
    // counts.
    std::vector<std::string> keys;
    for (int c = 0; c < clips; ++c) keys.push_back("clip" + std::to_string(c));
    server.AddToCatalogue(category, keys);
    auto client = server.Client();
    for (const auto& key : keys)
        client->Put(("/votes/" + category + "/" + key + ".json?print=silent").c_str(), server.AdminHeaders(),
                    R"({"laughers":0,"notLaughers":0})", "application/json");
}

// Runs `step` of every player at once; says on stderr how many failed and why the first did.
template <typename Step>
void RunAll(IoThreads& threads, Players& players, Step step) {
    // One slot per player, written on the thread of that player's context and read after Run has
    // joined the threads, so no lock is needed.
    std::vector<std::exception_ptr> failures(players.size());
    // Nothing runs yet: the contexts only start in Run, which would return at once if they had no
    // work queued.
    for (size_t p = 0; p < players.size(); ++p)
        boost::asio::co_spawn(threads[p], step(*players[p]), [&failures, p](std::exception_ptr e) { failures[p] = e; });
    threads.Run();
    auto first = std::find_if(failures.begin(), failures.end(), [](auto& e) { return e != nullptr; });
    if (first == failures.end()) return;
    try {
        std::rethrow_exception(*first);
    } catch (const std::exception& e) {
        // The null entries are the players that succeeded: with 1,000 players and 997 nulls, 3
        // failed.
        size_t failed = failures.size() - std::count(failures.begin(), failures.end(), nullptr);
        std::fprintf(stderr, "%zu players failed, the first: %s\n", failed, e.what());
    }
}

// Player p reads `targets[p]` on servers[p % servers.size()], on context p, connected.
Players Connected(IoThreads& threads, const std::vector<const BackendAddress*>& servers,
                  const std::vector<std::string>& targets, bool named) {
    Players players;
    for (size_t p = 0; p < targets.size(); ++p)
        players.push_back(std::make_unique<AsyncPlayer>(threads[p].get_executor(), servers[p % servers.size()]->Url(),
                                                        targets[p], static_cast<int>(p), named));
    RunAll(threads, players, [](AsyncPlayer& player) { return player.Open(); });
    return players;
}

// The CPU time this process has used (not the servers it started).
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are each turned into seconds, so 2 s and 500,000 µs make 2.5; the sum
    // covers all threads of the process.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Says on stderr how many requests had to be sent again, if any.
void ReportResent(const Players& players) {
    long resent = 0;
    for (const auto& player : players) resent += player->Resent();
    if (resent) std::fprintf(stderr, "%ld requests sent again after a 503 or a closed connection\n", resent);
}

}  // namespace

TallyFigures RunTallies(const std::vector<const BackendAddress*>& servers, int players, int clips,
                        const std::string& category, bool named, int verdicts) {
    const BackendAddress& server = *servers.front();
    SeedTallies(server, category, clips);
    std::vector<std::string> targets(players);
    {
        std::vector<std::thread> signers;
        // Signer t takes players t, t + 8, t + 16 and so on, so no two threads write the same
        // element of the presized `targets`. Each player signs up on the server it will later
        // connect to, by the same p % servers.size() as in Connected.
        for (int t = 0; t < 8; ++t)
            signers.emplace_back([&, t] {
                for (int p = t; p < players; p += 8)
                    targets[p] = "/votes/" + category + "/clip" + std::to_string(p % clips) +
                                 ".json?auth=" + servers[p % servers.size()]->SignUp()["idToken"].get<std::string>();
            });
        for (auto& s : signers) s.join();
    }
    // Declared before the players, which are built on its executors, so that it is destroyed after
    // them.
    IoThreads threads(kClientThreads);
    Players tallying = Connected(threads, servers, targets, named);
    auto start = Clock::now();
    RunAll(threads, tallying, [verdicts](AsyncPlayer& player) { return player.Play(verdicts); });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ReportResent(tallying);

    std::vector<double> all;
    long conflicts = 0;
    for (const auto& player : tallying) {
        all.insert(all.end(), player->Latencies().begin(), player->Latencies().end());
        conflicts += player->Conflicts();
    }
    std::sort(all.begin(), all.end());
    auto client = server.Client();
    Json tallies = Json::parse(client->Get(("/votes/" + category + ".json").c_str(), server.AdminHeaders())->body);
    long total = 0;
    bool exact = true;
    for (int c = 0; c < clips; ++c) {
        // Players are dealt to clips in turn, so the first players % clips clips get one more.
        // With 10 players, 4 clips and 3 verdicts, clips 0 and 1 expect 9 and clips 2 and 3 expect
        // 6, 30 in all.
        int expected = (players / clips + (c < players % clips ? 1 : 0)) * verdicts;
        int got = tallies["clip" + std::to_string(c)]["laughers"];
        exact = exact && got == expected;
        total += got;
    }
    // Exact also means that the players recorded as many latencies as the server counted laughs,
    // so a commit lost or counted twice on either side shows.
    exact = exact && total == static_cast<long>(players) * verdicts && all.size() == static_cast<size_t>(total);
    // Needs `all` sorted. The index is rounded down and held to the last element: 250 latencies at
    // 0.99 give 247.5, so index 247. With no latencies the answer is 0.
    auto at = [&all](double q) { return all.empty() ? 0 : all[std::min(all.size() - 1, static_cast<size_t>(all.size() * q))]; };
    return {total / seconds, at(0.50), at(0.99), seconds, conflicts, exact};
}

ReadFigures RunReads(const BackendAddress& server, int connections, std::chrono::seconds duration) {
    const std::string category = "client_ceiling";
    SeedTallies(server, category, 1);
    std::string target = "/votes/" + category + "/clip0.json?auth=" + server.SignUp()["idToken"].get<std::string>();
    IoThreads threads(kClientThreads);
    Players readers = Connected(threads, {&server}, std::vector<std::string>(connections, target), false);
    // Read after the sign-up and the connecting, so that the CPU share covers the reading alone.
    double cpuBefore = CpuSeconds();
    auto start = Clock::now();
    // The end is fixed once, here, so all readers stop by the same moment however late their
    // coroutine first runs.
    RunAll(threads, readers, [end = start + duration](AsyncPlayer& player) { return player.ReadUntil(end); });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = CpuSeconds() - cpuBefore;
    ReportResent(readers);
    long reads = 0;
    for (const auto& reader : readers) reads += reader->Reads();
    // 100% would be all client threads busy throughout: 20 CPU seconds in 10 s of wall time on 4
    // threads is 50%.
    return {reads / seconds, 100 * cpu / (seconds * kClientThreads)};
}

void PrintTallies(const std::string& name, const TallyFigures& f) {
    const char* n = name.c_str();
    std::printf("%s_commits_per_second: %.0f commits/s\n", n, f.commitsPerSecond);
    std::printf("%s_p50_commit_latency: %.1f ms\n", n, f.p50Ms);
    std::printf("%s_p99_commit_latency: %.1f ms\n", n, f.p99Ms);
    std::printf("%s_wall_time: %.2f s\n", n, f.seconds);
    std::printf("%s_conflicts: %ld retries\n", n, f.conflicts);
    std::printf("%s_exact: %d bool\n", n, f.exact ? 1 : 0);
    // Lets a finished run's figures out before the next long run, also when stdout is a pipe or a
    // file.
    std::fflush(stdout);
}

}  // namespace snortlock::backend::bench
