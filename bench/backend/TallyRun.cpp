#include "TallyRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

using namespace snortlock::backend::testing;
using Clock = std::chrono::steady_clock;

namespace snortlock::backend::bench {


TallyFigures RunTallies(const std::vector<const BackendAddress*>& servers, int players, int clips,
                        const std::string& category, bool named, int verdicts) {
    const BackendAddress& server = *servers.front();
    std::vector<std::string> keys;
    for (int c = 0; c < clips; ++c) keys.push_back("clip" + std::to_string(c));
    server.AddToCatalogue(category, keys);
    for (int c = 0; c < clips; ++c) {
        auto client = server.Client();
        client->Put(("/votes/" + category + "/clip" + std::to_string(c) + ".json?print=silent").c_str(),
                    server.AdminHeaders(), R"({"laughers":0,"notLaughers":0})", "application/json");
    }
    std::vector<std::string> tokens(players);
    {
        std::vector<std::thread> signers;
        for (int t = 0; t < 8; ++t)
            signers.emplace_back([&, t] {
                for (int p = t; p < players; p += 8) tokens[p] = servers[p % servers.size()]->SignUp()["idToken"];
            });
        for (auto& s : signers) s.join();
    }
    std::vector<std::vector<double>> latencies(players);
    std::atomic<long> conflicts{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int p = 0; p < players; ++p) {
        threads.emplace_back([&, p] {
            auto client = servers[p % servers.size()]->Client();
            std::mt19937 random(static_cast<unsigned>(p) * 7919u + 1);
            std::string path = "/votes/" + category + "/clip" + std::to_string(p % clips) + ".json?auth=" + tokens[p];
            ++ready;
            while (!go) std::this_thread::yield();
            for (int v = 0; v < verdicts; ++v) {
                auto start = Clock::now();
                auto read = client->Get(path.c_str(), {{"X-Firebase-ETag", "true"}});
                if (!read) return;
                Json value = Json::parse(read->body);
                std::string etag = read->get_header_value("ETag");
                for (int attempt = 0;; ++attempt) {
                    value["laughers"] = value["laughers"].get<int>() + 1;
                    httplib::Headers headers = {{"if-match", etag}, {"X-Firebase-ETag", "true"}};
                    if (named) headers.emplace("X-Write-Id", "p" + std::to_string(p) + "v" + std::to_string(v));
                    auto write = client->Put(path.c_str(), headers, value.dump(), "application/json");
                    if (!write) return;
                    if (write->status == 200) break;
                    ++conflicts;
                    value = Json::parse(write->body);
                    etag = write->get_header_value("ETag");
                    int cap = std::min(100, 1 << std::min(attempt, 7));
                    std::this_thread::sleep_for(std::chrono::microseconds(
                        std::uniform_int_distribution<int>(0, cap * 1000)(random)));
                }
                latencies[p].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    }
    while (ready < players) std::this_thread::yield();
    auto start = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto client = server.Client();
    Json tallies = Json::parse(client->Get(("/votes/" + category + ".json").c_str(), server.AdminHeaders())->body);
    long total = 0;
    bool exact = true;
    for (int c = 0; c < clips; ++c) {
        int expected = (players / clips + (c < players % clips ? 1 : 0)) * verdicts;
        int got = tallies["clip" + std::to_string(c)]["laughers"];
        exact = exact && got == expected;
        total += got;
    }
    exact = exact && total == static_cast<long>(players) * verdicts && all.size() == static_cast<size_t>(total);
    auto at = [&all](double q) { return all.empty() ? 0 : all[std::min(all.size() - 1, static_cast<size_t>(all.size() * q))]; };
    return {total / seconds, at(0.50), at(0.99), seconds, conflicts.load(), exact};
}

void PrintTallies(const std::string& name, const TallyFigures& f) {
    const char* n = name.c_str();
    std::printf("%s_commits_per_second: %.0f commits/s\n", n, f.commitsPerSecond);
    std::printf("%s_p50_commit_latency: %.1f ms\n", n, f.p50Ms);
    std::printf("%s_p99_commit_latency: %.1f ms\n", n, f.p99Ms);
    std::printf("%s_wall_time: %.2f s\n", n, f.seconds);
    std::printf("%s_conflicts: %ld retries\n", n, f.conflicts);
    std::printf("%s_exact: %d bool\n", n, f.exact ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace snortlock::backend::bench
