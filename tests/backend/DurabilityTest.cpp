#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "ServerFixture.h"
#include "StoreFile.h"
#include "TestStore.h"

namespace snortlock::backend::testing {
namespace {

class DurabilityTest : public ServerFixture {
protected:
    // A short log (the server's default is 20,000 locations), so that a test folds it into the
    // snapshot with a few hundred writes.
    static constexpr int kCompactAfter = 400;
    void StartWithAShortLog() {
        EXPECT_EQ(server->Stop(SIGTERM), 0);
        Start({"--compact-after", std::to_string(kCompactAfter)});
    }

    // Four writers write until `killNow` says so (asked every 50 ms, for 60 s at most), the
    // server is killed and started again: every write it acknowledged is back, nothing else is.
    void KillWhileWriting(const std::function<bool()>& killNow) {
        std::atomic<bool> stop{false};
        std::vector<std::vector<int>> acknowledged(4);
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            writers.emplace_back([&, w] {
                auto writer = server->Client();
                for (int i = 0; !stop; ++i) {
                    std::string path = "/log/w" + std::to_string(w) + "/" + std::to_string(i) + ".json";
                    auto result = writer->Put(path.c_str(), server->AdminHeaders(), std::to_string(i), "application/json");
                    if (!result || result->status != 200) break;
                    acknowledged[w].push_back(i);
                }
            });
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!killNow() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(server->Stop(SIGKILL), 128 + SIGKILL);
        stop = true;
        for (auto& writer : writers) writer.join();

        Start();
        Json tree = AdminGet("/log");
        for (int w = 0; w < 4; ++w) {
            ASSERT_FALSE(acknowledged[w].empty());
            Json written = tree["w" + std::to_string(w)];
            // Every acknowledged write is back; at most the one in flight at the kill may be extra.
            for (int i : acknowledged[w]) EXPECT_EQ(written[i], i) << "writer " << w << " lost write " << i;
            EXPECT_LE(written.size(), acknowledged[w].size() + 1);
        }
    }
};

// Every write the server acknowledged is there after SIGKILL and a restart; nothing else is.
TEST_F(DurabilityTest, AcknowledgedWritesSurviveSigkill) {
    Json session = server->SignUp();
    auto started = std::chrono::steady_clock::now();
    KillWhileWriting([&] { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(300); });
    // Tokens stay valid across restarts: the secret lives in the data folder.
    EXPECT_EQ(client->Get(("/votes.json?auth=" + session["idToken"].get<std::string>()).c_str())->status, 200);
}

// The write that brings the log to --compact-after locations folds it into the snapshot.
TEST_F(DurabilityTest, TheLogIsFoldedIntoTheSnapshotAtTheLengthGiven) {
    SKIP_UNLESS_SQLITE_STORE();  // reads the SQLite file
    StartWithAShortLog();
    StoreFile store(data.Path());
    Json fill = Json::object();
    for (int i = 0; i < kCompactAfter - 1; ++i) fill["k" + std::to_string(i)] = i;
    auto patched = client->Patch("/fill.json", server->AdminHeaders(), fill.dump(), "application/json");
    ASSERT_TRUE(patched);
    ASSERT_EQ(patched->status, 200);
    EXPECT_EQ(store.Value("SELECT COUNT(*) FROM snapshot"), "0");
    EXPECT_EQ(store.Value("SELECT COUNT(*) FROM log"), std::to_string(kCompactAfter - 1));
    AdminPut("/last", 1);
    EXPECT_EQ(store.Value("SELECT COUNT(*) FROM snapshot"), "1");
    EXPECT_EQ(store.Value("SELECT COUNT(*) FROM log"), "0");
}

// The log is folded into the snapshot while writers go on (from the copy of the tree that
// reads are served from): a kill after that still loses nothing and adds nothing.
TEST_F(DurabilityTest, AcknowledgedWritesSurviveSigkillAfterACompactionWhileWriting) {
    SKIP_UNLESS_SQLITE_STORE();  // reads the SQLite file
    StartWithAShortLog();
    StoreFile store(data.Path());
    std::optional<std::chrono::steady_clock::time_point> compacted;
    KillWhileWriting([&] {
        if (!compacted && store.Value("SELECT COUNT(*) FROM snapshot") == "1") compacted = std::chrono::steady_clock::now();
        return compacted && std::chrono::steady_clock::now() - *compacted > std::chrono::milliseconds(300);
    });
    EXPECT_TRUE(compacted) << "the log was never compacted";
}

TEST_F(DurabilityTest, SecretsAreOwnerOnlyAndAStopIsClean) {
    // A shared store keeps the token secret; the admin credential is in the folder for the admin commands.
    std::vector<std::string> secrets = {"admin-credential"};
    if (ChosenStore() == TestStore::Sqlite) secrets.push_back("token-secret");
    for (const auto& name : secrets) {
        struct stat info {};
        ASSERT_EQ(stat((data.Path() / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600) << name;
    }
    auto stream = Listen("/x");
    ASSERT_TRUE(stream->Next());
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    EXPECT_TRUE(stream->WaitEnded());
    Start();
    EXPECT_EQ(server->Stop(SIGINT), 0);
}

// What an older server let in: a write at a key that is not UTF-8, in the log of the store,
// and file addresses on a base that is gone.
TEST_F(DurabilityTest, AStoredKeyThatIsNotUtf8IsLeftOutAndTheAddressesMoveWithTheirBase) {
    SKIP_UNLESS_SQLITE_STORE();
    AdminPut("/votes/1709378831993/clip01", {{"laughers", 1}, {"notLaughers", 2}});
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    const std::string oldBase = "http://127.0.0.1:9";
    {
        StoreFile store(data.Path());
        store.Run("INSERT INTO log(path, value) VALUES(?, ?)",
                  {"/votes/1709378831993/\xC3", R"({"laughers":1,"notLaughers":0})"});
        store.Run("INSERT INTO log(path, value) VALUES(?, ?)", {"/clips/a/url", Json(oldBase + "/files/a.mp4").dump()});
        store.Run("UPDATE settings SET value = ? WHERE key = 'files_base'", {oldBase});
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Start();
        EXPECT_EQ(AdminGet("/votes"), (Json{{"1709378831993", {{"clip01", {{"laughers", 1}, {"notLaughers", 2}}}}}}));
        EXPECT_EQ(AdminGet("/clips/a/url"), server->Url() + "/files/a.mp4");
        std::string url = server->Url();
        EXPECT_EQ(server->Stop(SIGTERM), 0);
        EXPECT_EQ(StoreFile(data.Path()).Value("SELECT value FROM settings WHERE key = 'files_base'"), url);
    }
}

// The server may write its files up to `bytes` only (RLIM_INFINITY: no limit), as on a full
// disk. The soft limit alone, so that it can be lifted again.
void LimitFileSize(int pid, rlim_t bytes) {
    rlimit limit{};
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
}

TEST_F(DurabilityTest, AFullDiskRefusesOnlyWhatItCannotStoreAndTheServerRecoversByItself) {
    SKIP_UNLESS_SQLITE_STORE();
    StartWithAShortLog();
    // One write short of folding the log into a snapshot of about 1 MB.
    Json fill = Json::object();
    for (int i = 0; i < kCompactAfter - 1; ++i) fill["k" + std::to_string(i)] = std::string(2500, 'v');
    auto patched = client->Patch("/fill.json", server->AdminHeaders(), fill.dump(), "application/json");
    ASSERT_TRUE(patched);
    ASSERT_EQ(patched->status, 200);
    StoreFile store(data.Path());
    ASSERT_EQ(store.Value("PRAGMA wal_checkpoint(TRUNCATE)"), "0") << "the write-ahead log was busy";
    // Room for small writes in the write-ahead log, not for the snapshot.
    LimitFileSize(server->Pid(), 256 << 10);

    AdminPut("/last", 1);  // its compaction fails
    AdminPut("/after", 2);
    const std::string huge(512 << 10, 'h');
    auto refused = client->Put("/huge.json", server->AdminHeaders(), Json(huge).dump(), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 507) << refused->body;
    EXPECT_EQ(Json::parse(refused->body), (Json{{"error", "Insufficient storage"}}));
    EXPECT_TRUE(AdminGet("/huge").is_null());
    EXPECT_EQ(AdminGet("/last"), 1);
    EXPECT_EQ(AdminGet("/after"), 2);

    LimitFileSize(server->Pid(), RLIM_INFINITY);
    AdminPut("/huge", huge);
    // The compaction is tried again after a back-off, on a later write.
    auto logLength = [&] { return std::stoi(store.Value("SELECT COUNT(*) FROM log")); };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; logLength() > 0 && std::chrono::steady_clock::now() < deadline; ++i) {
        AdminPut("/again", i);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(logLength(), 0);

    EXPECT_EQ(server->Stop(SIGKILL), 128 + SIGKILL);
    Start();
    EXPECT_EQ(AdminGet("/fill").size(), kCompactAfter - 1u);
    EXPECT_EQ(AdminGet("/last"), 1);
    EXPECT_EQ(AdminGet("/after"), 2);
    EXPECT_EQ(AdminGet("/huge"), huge);
}

// Writes that meet the file size limit one after another, at any point of a page: each one
// refused is told 507, whatever the endpoint, never 500.
TEST_F(DurabilityTest, WritesPastTheFileSizeLimitAre507) {
    // The limit is on this process's own files, which a PostgreSQL store keeps none of.
    SKIP_UNLESS_SQLITE_STORE();
    StoreFile store(data.Path());
    ASSERT_EQ(store.Value("PRAGMA wal_checkpoint(TRUNCATE)"), "0") << "the write-ahead log was busy";
    LimitFileSize(server->Pid(), 1 << 20);
    const std::string value = Json(std::string(100 << 10, 'v')).dump();
    std::map<int, int> statuses;
    for (int i = 0; i < 16; ++i) {
        auto written = client->Put(("/big/" + std::to_string(i) + ".json").c_str(), server->AdminHeaders(), value,
                                   "application/json");
        ASSERT_TRUE(written);
        ++statuses[written->status];
    }
    auto signUp = client->Post("/v1/accounts:signUp?key=test", "{}", "application/json");
    ASSERT_TRUE(signUp);
    ++statuses[signUp->status];
    EXPECT_GT(statuses[507], 0);
    EXPECT_EQ(statuses[200] + statuses[507], 17) << "no other answer";
    LimitFileSize(server->Pid(), RLIM_INFINITY);
    AdminPut("/after", 1);
}

// A restart on a new port moves the file addresses; on a full disk it cannot, and serves on
// with the old ones until a later start can.
TEST_F(DurabilityTest, ARestartOnAFullDiskServesAndMovesTheAddressesLater) {
    SKIP_UNLESS_SQLITE_STORE();
    Json clips = Json::object();
    for (int i = 0; i < 2000; ++i) clips["c" + std::to_string(i)] = server->Url() + "/files/clips/" + std::to_string(i) + ".mp4";
    AdminPut("/clips", clips);
    const std::string oldBase = server->Url();
    EXPECT_EQ(server->Stop(SIGTERM), 0);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64 << 10;  // room for the shared-memory index, not for the moved addresses
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::unique_ptr<BackendProcess> full;
    std::string failed;
    try {
        full = std::make_unique<BackendProcess>(data.Path());
    } catch (const std::exception& error) {
        failed = error.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(full) << "the server did not start on a full disk: " << failed;
    auto read = full->Client()->Get("/clips/c7.json", full->AdminHeaders());
    ASSERT_TRUE(read);
    EXPECT_EQ(Json::parse(read->body), oldBase + "/files/clips/7.mp4");
    EXPECT_EQ(full->Stop(SIGTERM), 0);

    Start();
    EXPECT_EQ(AdminGet("/clips/c7"), server->Url() + "/files/clips/7.mp4");
}

// Concurrent writes are committed together: one that does not fit fails alone, and those it
// was batched with are stored and answered 200.
TEST_F(DurabilityTest, AWriteThatDoesNotFitFailsAloneAmongConcurrentOnes) {
    SKIP_UNLESS_SQLITE_STORE();
    StoreFile store(data.Path());
    ASSERT_EQ(store.Value("PRAGMA wal_checkpoint(TRUNCATE)"), "0") << "the write-ahead log was busy";
    // Room for the small writes in the write-ahead log, not for the large one.
    LimitFileSize(server->Pid(), 1 << 20);
    constexpr int kWriters = 8, kWrites = 3;
    std::vector<std::vector<int>> statuses(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            auto writer = server->Client();
            for (int i = 0; i < kWrites; ++i) {
                // Writer 0 sends one write too large for the room left, amid the small ones.
                std::string value = w == 0 && i == kWrites / 2 ? Json(std::string(2 << 20, 'h')).dump()
                                                               : std::to_string(i);
                auto result = writer->Put(("/batch/w" + std::to_string(w) + "/k" + std::to_string(i) + ".json").c_str(),
                                          server->AdminHeaders(), value, "application/json");
                statuses[w].push_back(result ? result->status : 0);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    LimitFileSize(server->Pid(), RLIM_INFINITY);
    Json batch = AdminGet("/batch");
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kWrites; ++i) {
            SCOPED_TRACE("writer " + std::to_string(w) + " write " + std::to_string(i));
            if (w == 0 && i == kWrites / 2) {
                EXPECT_EQ(statuses[w][i], 507);
                EXPECT_FALSE(batch["w0"].contains("k" + std::to_string(i)));
            } else {
                EXPECT_EQ(statuses[w][i], 200);
                EXPECT_EQ(batch["w" + std::to_string(w)]["k" + std::to_string(i)], i);
            }
        }
    }
}

TEST_F(DurabilityTest, ASecondServerOnTheSameFolderIsRefused) {
    SKIP_UNLESS_SQLITE_STORE();
    auto [status, out] = BackendProcess::Run({"serve", "--data", data.Path().string(), "--port", "0"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace snortlock::backend::testing
