// A tree of 500,000 and then 1,000,000 tally records: what a one-field write costs at the root,
// at /votes and at a leaf, and the rate of votes (conditional read-and-write) while four
// clients read the whole /votes table.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "BackendProcess.h"
#include "BenchFigures.h"

using namespace snortlock::backend;
using namespace snortlock::backend::testing;
using namespace snortlock::backend::bench;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClipsPerCategory = 10000;
constexpr int kVoters = 8;
constexpr int kReaders = 4;
constexpr auto kVoteTime = std::chrono::seconds(6);

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fills categories `from` up to but not including `to`, one PATCH of 10,000 clips for each, so
// main's 0 to 50 makes 500,000 records. The counts follow from the clip number: clip9 gets 9 % 7 =
// 2 laughers and 9 % 5 = 4 notLaughers.
void AddCategories(BackendProcess& server, int from, int to) {
    auto client = server.Client();
    for (int c = from; c < to; ++c) {
        Json members = Json::object();
        for (int k = 0; k < kClipsPerCategory; ++k)
            members["clip" + std::to_string(k)] = {{"laughers", k % 7}, {"notLaughers", k % 5}};
        client->Patch(("/votes/cat" + std::to_string(c) + ".json?print=silent").c_str(), server.AdminHeaders(),
                      members.dump(), "application/json");
    }
}

// The median answer time of `count` one-field writes made by `write(i)`.
template <typename Write>
double MedianWrite(int count, Write write) {
    // The writes run one after another, each timed alone, and the median keeps a single slow one
    // from setting the figure. `write` gets a different i each time, so that it can store a new
    // value.
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        write(i);
        times.push_back(MillisSince(start));
    }
    return Percentile(times, 0.5);
}

// `slowestMs` is the longest single vote with its retries; `reads` counts whole-table reads
// answered with 200.
struct Votes {
    double perSecond;
    double slowestMs;
    int reads;
};

// Admins voting as players do (read with ETag, conditional write, again on a conflict), with
// `readers` clients reading all of /votes meanwhile.
Votes VoteWhileReading(BackendProcess& server, int categories, int readers) {
    std::atomic<bool> stop{false};
    std::atomic<int> votes{0}, reads{0};
    // One slot per voter, written by that voter's thread alone and read after the joins, so it
    // needs no lock.
    std::vector<double> slowest(kVoters, 0);
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&] {
            auto client = server.Client();
            // Reading the whole table can take long, so the client waits up to 120 s for data.
            client->set_read_timeout(120, 0);
            while (!stop)
                if (auto all = client->Get("/votes.json", server.AdminHeaders()); all && all->status == 200) ++reads;
        });
    for (int v = 0; v < kVoters; ++v)
        threads.emplace_back([&, v] {
            auto client = server.Client();
            client->set_read_timeout(120, 0);
            // A fixed seed for each voter: the voters differ from one another, but each draws the
            // same sequence of clips in every run.
            std::mt19937 random(static_cast<unsigned>(v) + 1);
            httplib::Headers asked = server.AdminHeaders();
            // Asks for the ETag with the value. The conditional write copies these headers, so a
            // 412 answer brings the ETag needed for the next try.
            asked.emplace("X-Firebase-ETag", "true");
            while (!stop) {
                std::string path = "/votes/cat" + std::to_string(random() % categories) + "/clip" +
                                   std::to_string(random() % kClipsPerCategory) + ".json";
                auto start = Clock::now();
                auto read = client->Get(path.c_str(), asked);
                if (!read) continue;
                Json value = Json::parse(read->body);
                std::string etag = read->get_header_value("ETag");
                // A conflict is retried from the value in the 412 answer, without another read. If
                // this voter read 4 and another stored 5 first, its write of 5 is refused with the
                // value 5, and it then writes 6. Any other outcome ends the loop.
                for (;;) {
                    value["laughers"] = value["laughers"].get<int>() + 1;
                    httplib::Headers conditional = asked;
                    conditional.emplace("if-match", etag);
                    auto write = client->Put(path.c_str(), conditional, value.dump(), "application/json");
                    if (!write || write->status != 412) break;
                    value = Json::parse(write->body);
                    etag = write->get_header_value("ETag");
                }
                // Measured from before the read, so it includes every retry of this vote.
                slowest[v] = std::max(slowest[v], MillisSince(start));
                ++votes;
            }
        });
    std::this_thread::sleep_for(kVoteTime);
    stop = true;
    // Each thread finishes the vote or table read it is in before it sees `stop`, so this can last
    // well beyond kVoteTime.
    for (auto& thread : threads) thread.join();
    // 1,200 votes over the 6 s give 200 per second.
    return {votes / std::chrono::duration<double>(kVoteTime).count(), *std::max_element(slowest.begin(), slowest.end()),
            reads.load()};
}

}  // namespace

int main() {
    TempDir data;
    BackendProcess server(data.Path());
    auto client = server.Client();
    AddCategories(server, 0, 50);
    // Built once, outside the timed writes.
    const auto headers = server.AdminHeaders();
    auto patch = [&](const std::string& target, const Json& members) {
        client->Patch(target.c_str(), headers, members.dump(), "application/json");
    };
    std::printf("big_tree_write_at_root_500k: %.1f ms\n",
                MedianWrite(20, [&](int i) { patch("/.json", {{"marker", i}}); }));
    // The key is a path below /votes, so the PATCH is addressed to the large table but changes one
    // number deep inside it.
    std::printf("big_tree_write_at_votes_500k: %.1f ms\n",
                MedianWrite(20, [&](int i) { patch("/votes.json", {{"cat0/clip0/laughers", i}}); }));
    std::printf("big_tree_write_at_leaf_500k: %.1f ms\n", MedianWrite(20, [&](int i) {
                    client->Put("/votes/cat0/clip1/laughers.json", headers, std::to_string(i), "application/json");
                }));
    std::fflush(stdout);
    // The second 50 categories bring the tree to 1,000,000 records before the voting starts.
    AddCategories(server, 50, 100);
    // The run without readers comes first and is the baseline for the one with four.
    for (int readers : {0, kReaders}) {
        Votes votes = VoteWhileReading(server, 100, readers);
        std::printf("big_tree_votes_per_second_1m_%d_readers: %.0f votes/s\n", readers, votes.perSecond);
        std::printf("big_tree_slowest_vote_1m_%d_readers: %.0f ms\n", readers, votes.slowestMs);
        std::printf("big_tree_whole_reads_1m_%d_readers: %d reads\n", readers, votes.reads);
        std::fflush(stdout);
    }
}
