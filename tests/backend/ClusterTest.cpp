// Three processes over one PostgreSQL database behind HAProxy: whichever process a request
// reaches, it is answered as if there were one server.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "BackendCluster.h"
#include "EventStreamReader.h"
#include "PostgresCluster.h"
#include "RawConnection.h"

namespace snortlock::backend::testing {
namespace {

const Json kZero = {{"laughers", 0}, {"notLaughers", 0}};

std::string VotePath(int clip) { return "/votes/c/k" + std::to_string(clip) + ".json"; }

class ClusterTest : public ::testing::Test {
protected:
    void AdminPut(const BackendAddress& at, const std::string& path, const Json& value) {
        auto result = at.Client()->Put(path.c_str(), at.AdminHeaders(), value.dump(), "application/json");
        ASSERT_TRUE(result);
        ASSERT_EQ(result->status, 200) << result->body;
    }
    Json AdminGet(const BackendAddress& at, const std::string& path) {
        auto result = at.Client()->Get(path.c_str(), at.AdminHeaders());
        EXPECT_TRUE(result);
        return result ? Json::parse(result->body) : Json();
    }
    // A named conditional write, as the game's client sends a verdict.
    static httplib::Result NamedPut(httplib::Client& client, const std::string& target, const std::string& etag,
                                    const std::string& id, const Json& value) {
        return client.Put(target.c_str(), {{"if-match", etag}, {"X-Firebase-ETag", "true"}, {"X-Write-Id", id}},
                          value.dump(), "application/json");
    }
    // Writes 1, 2, ... `writes` of /votes/c/k0/notLaughers, the i-th on process on(i): `stream`
    // (of /votes/c) gets each once and in order, and nothing more.
    void WritesReachInOrder(EventStreamReader& stream, int writes, const std::function<int(int)>& on) {
        for (int i = 1; i <= writes; ++i) AdminPut(cluster.Process(on(i)), "/votes/c/k0/notLaughers.json", i);
        for (int i = 1; i <= writes; ++i) {
            auto next = stream.Next();
            ASSERT_TRUE(next) << "write " << i;
            EXPECT_EQ(next->data, (Json{{"path", "/k0/notLaughers"}, {"data", i}}));
        }
        EXPECT_FALSE(stream.Next(false, std::chrono::milliseconds(300))) << "nothing repeated";
    }
    void Clips(int count) {
        std::vector<std::string> keys;
        for (int c = 0; c < count; ++c) keys.push_back("k" + std::to_string(c));
        cluster.Balancer().AddToCatalogue("c", keys);
        Json votes = Json::object();
        for (const auto& key : keys) votes[key] = kZero;
        AdminPut(cluster.Balancer(), "/votes/c.json", votes);
    }

    BackendCluster cluster;
};

// Players on one hot clip and spread over many, each verdict read, added to and written
// conditionally through the balancer: every tally is the verdicts acknowledged, and what one
// process acknowledged the next read on another process shows.
TEST_F(ClusterTest, TalliesAreExactWhicheverProcessAnswers) {
    constexpr int kThreads = 12, kPlayersPerThread = 10, kClips = 40, kVerdicts = 3;
    Clips(kClips + 1);
    const int hot = kClips;
    std::mutex mutex;
    std::map<int, int> acknowledged;
    std::atomic<int> stale{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto client = cluster.Balancer().Client();
            for (int p = 0; p < kPlayersPerThread; ++p) {
                const int player = t * kPlayersPerThread + p;
                const std::string auth = "?auth=" + cluster.Balancer().SignUp()["idToken"].get<std::string>();
                for (int v = 0; v < kVerdicts; ++v) {
                    const int clip = v == 0 ? hot : (player * kVerdicts + v) % kClips;
                    const std::string target = VotePath(clip) + auth;
                    auto read = client->Get(target.c_str(), {{"X-Firebase-ETag", "true"}});
                    ASSERT_TRUE(read);
                    Json value = Json::parse(read->body);
                    std::string etag = read->get_header_value("ETag");
                    const std::string id = "p" + std::to_string(player) + "v" + std::to_string(v);
                    for (;;) {
                        value["laughers"] = value["laughers"].get<int>() + 1;
                        auto write = NamedPut(*client, target, etag, id, value);
                        ASSERT_TRUE(write);
                        if (write->status == 200) break;
                        ASSERT_EQ(write->status, 412) << write->body;
                        value = Json::parse(write->body);
                        etag = write->get_header_value("ETag");
                    }
                    // Read on another process than the one that may have answered: never older.
                    auto other = cluster.Process((player + v) % BackendCluster::kProcesses).Client();
                    auto after = other->Get(target.c_str());
                    ASSERT_TRUE(after);
                    if (Json::parse(after->body)["laughers"].get<int>() < value["laughers"].get<int>()) ++stale;
                    std::lock_guard lock(mutex);
                    ++acknowledged[clip];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(stale, 0) << "reads that missed an acknowledged write";
    Json votes = AdminGet(cluster.Process(0), "/votes/c.json");
    int total = 0;
    for (int clip = 0; clip <= kClips; ++clip) {
        EXPECT_EQ(votes["k" + std::to_string(clip)]["laughers"], acknowledged[clip]) << "clip " << clip;
        total += acknowledged[clip];
    }
    EXPECT_EQ(total, kThreads * kPlayersPerThread * kVerdicts);
    EXPECT_EQ(acknowledged[hot], kThreads * kPlayersPerThread);
}

// A write on one process: the next read on another has its value and the same ETag, a stream
// on a third gets it, and its retry on yet another process is answered as written, not applied
// again. Writes spread over the processes reach the stream each once and in commit order.
TEST_F(ClusterTest, WritesReachEveryProcessAndItsStreamsOnceInOrder) {
    Clips(1);
    const std::string auth = "?auth=" + cluster.Balancer().SignUp()["idToken"].get<std::string>();
    const std::string target = VotePath(0) + auth;
    EventStreamReader stream(cluster.Process(0).Url(), "/votes/c.json" + auth);
    ASSERT_TRUE(stream.Next());

    auto writer = cluster.Process(1).Client();
    auto before = writer->Get(target.c_str(), {{"X-Firebase-ETag", "true"}});
    const Json verdict = {{"laughers", 1}, {"notLaughers", 0}};
    auto written = NamedPut(*writer, target, before->get_header_value("ETag"), "verdict-1", verdict);
    ASSERT_EQ(written->status, 200);
    auto read = cluster.Process(2).Client()->Get(target.c_str(), {{"X-Firebase-ETag", "true"}});
    EXPECT_EQ(Json::parse(read->body), verdict);
    EXPECT_EQ(read->get_header_value("ETag"), written->get_header_value("ETag"));
    auto event = stream.Next();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, (Json{{"path", "/k0"}, {"data", verdict}}));

    auto retry = NamedPut(*cluster.Process(2).Client(), target, before->get_header_value("ETag"), "verdict-1", verdict);
    ASSERT_EQ(retry->status, 200);
    EXPECT_EQ(Json::parse(retry->body), verdict);
    EXPECT_EQ(AdminGet(cluster.Process(0), "/votes/c/k0.json"), verdict) << "applied once";

    WritesReachInOrder(stream, 30, [](int i) { return i % BackendCluster::kProcesses; });
}

// SIGKILL of one process mid-run: every write acknowledged through the balancer is there,
// on the others and on the killed one once it is back; the writers go on through the others.
TEST_F(ClusterTest, AKilledProcessLosesNoAcknowledgedWrite) {
    constexpr int kWriters = 4;
    std::atomic<bool> stop{false};
    std::vector<std::vector<int>> acknowledged(kWriters);
    std::vector<int> refused(kWriters, 0);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            auto client = cluster.Balancer().Client();
            for (int i = 0; !stop; ++i) {
                std::string path = "/log/w" + std::to_string(w) + "/" + std::to_string(i) + ".json";
                auto result = client->Put(path.c_str(), cluster.Balancer().AdminHeaders(), std::to_string(i),
                                          "application/json");
                if (result && result->status == 200) acknowledged[w].push_back(i);
                else ++refused[w];
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(cluster.Stop(1, SIGKILL), 128 + SIGKILL);
    std::vector<size_t> atKill;
    for (const auto& list : acknowledged) atKill.push_back(list.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    stop = true;
    for (auto& writer : writers) writer.join();
    cluster.Start(1);
    for (int process = 0; process < BackendCluster::kProcesses; ++process) {
        SCOPED_TRACE(process);
        Json log = AdminGet(cluster.Process(process), "/log.json");
        for (int w = 0; w < kWriters; ++w) {
            EXPECT_GT(acknowledged[w].size(), atKill[w]) << "writer " << w << " went on through the others";
            for (int i : acknowledged[w]) ASSERT_EQ(log["w" + std::to_string(w)][i], i) << "lost " << w << "/" << i;
        }
    }
}

// The event streams a process holds now, from its metrics.
int StreamsOn(const BackendAddress& process) {
    auto metrics = process.Client()->Get("/metrics");
    const std::string name = "\nsnortlock_streams_open ";
    size_t at = metrics ? metrics->body.find(name) : std::string::npos;
    if (at == std::string::npos) throw std::runtime_error("no stream count in the metrics");
    return std::stoi(metrics->body.substr(at + name.size()));
}

// A player's stream through the balancer whose process is killed ends at once; opened again
// through the balancer it reaches a survivor, starts with the whole subtree (with what was
// written meanwhile) and then has every change committed on the survivors, once and in order.
TEST_F(ClusterTest, AStreamReconnectsThroughTheBalancerAfterItsProcessIsKilled) {
    Clips(1);
    std::vector<int> before;
    for (int i = 0; i < BackendCluster::kProcesses; ++i) before.push_back(StreamsOn(cluster.Process(i)));
    const std::string target = "/votes/c.json?auth=" + cluster.Balancer().SignUp()["idToken"].get<std::string>();
    EventStreamReader first(cluster.Balancer().Url(), target);
    ASSERT_TRUE(first.Next());
    int on = -1;
    for (int i = 0; i < BackendCluster::kProcesses; ++i)
        if (StreamsOn(cluster.Process(i)) > before[i]) on = i;
    ASSERT_NE(on, -1) << "no process holds the stream";

    EXPECT_EQ(cluster.Stop(on, SIGKILL), 128 + SIGKILL);
    EXPECT_TRUE(first.WaitEnded()) << "the stream outlived its process";
    const int survivor = (on + 1) % BackendCluster::kProcesses, other = (on + 2) % BackendCluster::kProcesses;
    AdminPut(cluster.Process(survivor), "/votes/c/k0/laughers.json", 7);

    EventStreamReader second(cluster.Balancer().Url(), target);
    auto put = second.Next();
    ASSERT_TRUE(put) << "no stream through the balancer after the kill: " << second.Status();
    EXPECT_EQ(put->name, "put");
    EXPECT_EQ(put->data, (Json{{"path", "/"}, {"data", {{"k0", {{"laughers", 7}, {"notLaughers", 0}}}}}}));
    WritesReachInOrder(second, 10, [&](int i) { return i % 2 ? survivor : other; });
}

// Every process stops answering, each holding one read and one write sent through the
// balancer, and one of them dies: its read is sent again to another process, its write is not
// (the process may have applied it before it died; the game retries its writes itself, under
// write ids).
TEST_F(ClusterTest, OnlyAReadIsSentAgainAfterItReachedAProcessThatDied) {
    AdminPut(cluster.Balancer(), "/state.json", "up");
    for (int i = 0; i < BackendCluster::kProcesses; ++i) cluster.Signal(i, SIGSTOP);
    const std::string read = "GET /state.json HTTP/1.1\r\nHost: x\r\nAuthorization: Admin " +
                             cluster.Balancer().AdminCredential() + "\r\n\r\n";
    const std::string body = R"({"returnSecureToken":true})";
    const std::string write = "POST /v1/accounts:signUp?key=test HTTP/1.1\r\nHost: x\r\nContent-Type: "
                              "application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
    // The balancer sends each to the process holding the fewest: the reads go one to each
    // process, then the writes.
    std::vector<std::unique_ptr<RawConnection>> requests;
    for (int r = 0; r < 2 * BackendCluster::kProcesses; ++r) {
        requests.push_back(std::make_unique<RawConnection>(cluster.Balancer().Url()));
        requests.back()->Send(r < BackendCluster::kProcesses ? read : write);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(cluster.Stop(0, SIGKILL), 128 + SIGKILL);
    for (int i = 1; i < BackendCluster::kProcesses; ++i) cluster.Signal(i, SIGCONT);
    int writesAnswered = 0;
    for (int r = 0; r < 2 * BackendCluster::kProcesses; ++r) {
        bool answered = requests[r]->ReadUntil("\r\n").starts_with("HTTP/1.1 200 ");
        if (r < BackendCluster::kProcesses) EXPECT_TRUE(answered) << "read " << r;
        else writesAnswered += answered;
    }
    EXPECT_EQ(writesAnswered, BackendCluster::kProcesses - 1) << "the dead process's write was sent again";
}

// The database stopped and started again: writes meanwhile answer 503, never 200; reads go on
// from memory; every process writes again by itself once it is back.
TEST_F(ClusterTest, WritesAnswer503WhileTheDatabaseIsDownAndRecoverByThemselves) {
    AdminPut(cluster.Balancer(), "/state.json", "before");
    auto& database = PostgresCluster::Shared();
    database.Stop();
    for (int process = 0; process < BackendCluster::kProcesses; ++process) {
        const auto& at = cluster.Process(process);
        auto write = at.Client()->Put("/state.json", at.AdminHeaders(), R"("during")", "application/json");
        ASSERT_TRUE(write);
        EXPECT_EQ(write->status, 503) << write->body;
        EXPECT_EQ(AdminGet(at, "/state.json"), "before");
    }
    database.Start();
    for (int process = 0; process < BackendCluster::kProcesses; ++process) {
        const auto& at = cluster.Process(process);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (status != 200 && std::chrono::steady_clock::now() < deadline) {
            auto write = at.Client()->Put("/state.json", at.AdminHeaders(), Json(process).dump(), "application/json");
            status = write ? write->status : 0;
            if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(status, 200) << "process " << process;
    }
    for (int process = 0; process < BackendCluster::kProcesses; ++process)
        EXPECT_EQ(AdminGet(cluster.Process(process), "/state.json"), BackendCluster::kProcesses - 1);
}

}  // namespace
}  // namespace snortlock::backend::testing
