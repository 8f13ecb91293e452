#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <regex>
#include <set>

#include "ChildEvents.h"
#include "FakeBackend.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/Messaging.h"
#include "engine/net/realtime/RemoteConfig.h"

using namespace engine::realtime;
using nettest::PumpFor;
using nettest::PumpUntil;
using nlohmann::json;

namespace {

// A field that is missing or not an integer counts as zero, so the first vote writes 1, while
// {"laughers":5} becomes 6. It serves both as the body of a direct transaction and as the stored
// handler "add", whose argument is the field name.
TransactionResult AddOne(MutableData& data, const std::string& field) {
    auto child = data.Child(field);
    child.SetValue(child.Value().is_number_integer() ? child.Value().get<int>() + 1 : 1);
    return TransactionResult::Success(data);
}

class BackendFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings text embeds the server's address, so the server is started first. The 300
        // ms request timeout matters to the test that delays a write by 600 ms: it has to be the
        // shorter of the two.
        backend.Start();
        WriteSettings(backend.Settings(R"(,"requestTimeoutMs":300,"streamIdleTimeoutMs":2000)"));
    }

    void WriteSettings(const std::string& text) { std::ofstream(folder.File("settings.json")) << text; }

    // Both paths are the same on each call, which is what lets a second App find the refresh
    // token, the stored transactions and the activated configuration of the first.
    std::unique_ptr<App> MakeApp() {
        return std::make_unique<App>(App::Paths{folder.File("settings.json"), folder.File("data")});
    }

    // Returns null after recording a failure, because ASSERT macros only work in functions
    // returning void. A test that needs the player must check the pointer itself.
    std::shared_ptr<User> SignIn(App& app) {
        auto task = app.GetAuth().SignInAnonymouslyAsync();
        EXPECT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << task.Error();
        return task.IsCompletedSuccessfully() ? task.Result() : nullptr;
    }

    // Signs in and asks for one laugher on votes/1/k while writes fail, so that the verdict waits
    // in the store; `app` stays open for the caller.
    void StoreVerdictWhileWritesFail(std::unique_ptr<App>& app) {
        // A failed ASSERT in here only leaves this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        app = MakeApp();
        SignIn(*app);
        app->GetDatabase().RegisterTransactionHandler("add", AddOne);
        // Set after the sign-in and before the transaction, so that its first write already meets
        // a 503.
        backend.writesDown = true;
        app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "laughers");
        // The server counts a write when it arrives, before answering, so the client may not have
        // seen the 503 yet at this point.
        ASSERT_TRUE(PumpUntil([&] { return backend.puts >= 1; }));
    }

    // Signed in, with the "add" handler, on a tally votes/1/k of one laugher.
    std::unique_ptr<App> ReadyToVote() {
        backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":1,"notLaughers":0})"));
        auto app = MakeApp();
        SignIn(*app);
        app->GetDatabase().RegisterTransactionHandler("add", AddOne);
        return app;
    }

    void Record(DatabaseReference reference) { nettest::RecordChildEvents(reference, seen); }

    engine::LogCapture log;
    nettest::TempFolder folder;
    nettest::FakeBackend backend;
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(BackendFlow, TheDependencyCheckNamesWhatIsWrongWithTheSettings) {
    struct Case {
        const char* text;  // nullptr: no file
        DependencyStatus status;
        const char* detail;
    };
    // Each detail is only a part of the expected status text. The third case leaves out just
    // appId, so the text has to name that key; the fourth has all four keys but an address of the
    // wrong scheme.
    const Case cases[] = {
        {nullptr, DependencyStatus::UnavailableSettingsMissing, "missing"},
        {"{not json", DependencyStatus::UnavailableSettingsInvalid, "not a JSON object"},
        {R"({"databaseUrl":"http://x","apiKey":"k","projectId":"p"})", DependencyStatus::UnavailableSettingsInvalid, "appId"},
        {R"({"databaseUrl":"file:///etc","apiKey":"k","projectId":"p","appId":"a"})",
         DependencyStatus::UnavailableSettingsInvalid, "not an http(s) address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        // Removing the file first keeps one case from seeing the settings of the case before it,
        // and is all the setup the nullptr case needs.
        std::filesystem::remove(folder.File("settings.json"));
        if (c.text) WriteSettings(c.text);
        auto app = MakeApp();
        auto task = app->CheckAndFixDependenciesAsync();
        ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        EXPECT_EQ(task.Result(), c.status);
        EXPECT_NE(app->StatusDetail().find(c.detail), std::string::npos) << app->StatusDetail();
        // Looked at without pumping: with unusable settings the sign-in must not come back as
        // already successful.
        EXPECT_FALSE(app->GetAuth().SignInAnonymouslyAsync().IsCompletedSuccessfully());
    }
}

TEST_F(BackendFlow, SignInKeepsTheSamePlayerAcrossRunsAndNeverShowsTokens) {
    std::string uid;
    {
        // The inner scope closes the first App, and with it the store, before the second one opens
        // the same folder.
        auto app = MakeApp();
        auto user = SignIn(*app);
        ASSERT_TRUE(user && user->IsValid());
        uid = user->UserId();
    }
    auto app = MakeApp();
    auto user = SignIn(*app);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserId(), uid);
    // One sign-up and one refresh over two runs: the second run traded the stored refresh token
    // for a new id token instead of creating another player.
    EXPECT_EQ(backend.signUps.load(), 1);
    EXPECT_EQ(backend.refreshes.load(), 1);

    struct stat info{};
    ASSERT_EQ(::stat(folder.File("data/backend-client.sqlite").c_str(), &info), 0);
    // Read and write for the owner alone, because the file holds the refresh token.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The server's tokens look like "refresh-uid-1" and "id-uid-1-0", so these two prefixes catch
    // every token it can issue, whichever player or number it is for.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("refresh-uid"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("id-uid"), std::string::npos) << line.text;
    }
}

// A damaged store must not lock the player out: it is kept aside for a look and a fresh one made.
TEST_F(BackendFlow, ADamagedClientStoreIsSetAsideAndAFreshOneMade) {
    // The damaged file has to be in place before the App is made, since the store is opened from
    // this path.
    const std::string store = folder.File("data") + "/backend-client.sqlite";
    std::filesystem::create_directories(folder.File("data"));
    const std::string damage = "file is not a database, but it is long enough to look like a header";
    std::ofstream(store, std::ios::binary) << damage;
    auto app = MakeApp();
    ASSERT_EQ(app->Status(), DependencyStatus::Available) << app->StatusDetail();
    EXPECT_TRUE(log.Contains("ClientStore -> The store " + store + " cannot be read"));
    EXPECT_TRUE(log.Contains("kept as " + store + ".corrupt and replaced by an empty store"));
    // The copy must equal the damaged file byte for byte, so that nothing is lost by replacing it.
    std::ifstream aside(store + ".corrupt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), damage);
    EXPECT_NE(SignIn(*app), nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(store.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the fresh store holds the refresh token too";
}

// A store damaged past its integrity check is set aside, but what SQLite still reads of it (the
// player, the queued verdict, the events before the damage) goes on in the fresh store.
TEST_F(BackendFlow, WhatADamagedClientStoreStillHoldsIsSavedIntoTheFreshOne) {
    const std::string store = folder.File("data") + "/backend-client.sqlite";
    backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":1,"notLaughers":0})"));
    std::string uid;
    {
        std::unique_ptr<App> app;
        ASSERT_NO_FATAL_FAILURE(StoreVerdictWhileWritesFail(app));
        uid = app->GetAuth().CurrentUser()->UserId();
        backend.analyticsDown = true;
        for (int i = 0; i < 400; ++i) app->GetAnalytics().LogEvent("custom_prank", "note", std::string(200, 'a' + i % 26));
    }
    {
        // The last page, the newest events, is overwritten.
        std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-4096, std::ios::end);
        file << std::string(4096, '\xff');
    }
    backend.writesDown = false;
    backend.analyticsDown = false;
    auto app = MakeApp();
    ASSERT_EQ(app->Status(), DependencyStatus::Available) << app->StatusDetail();
    EXPECT_TRUE(log.Contains("kept as " + store + ".corrupt"));
    EXPECT_TRUE(log.Contains("ClientStore -> Saved from the damaged store"));
    EXPECT_EQ(app->Store().Pending().size(), 1u);
    EXPECT_GT(app->GetAnalytics().QueuedCount(), 300);
    auto user = SignIn(*app);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserId(), uid) << "the same player";
    app->GetDatabase().RegisterTransactionHandler("add", AddOne);
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }));
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":0})"));
}

TEST_F(BackendFlow, AnEmptyClientStoreFileIsSaidBeforeItIsMadeAfresh) {
    std::filesystem::create_directories(folder.File("data"));
    std::ofstream(folder.File("data") + "/backend-client.sqlite");
    auto app = MakeApp();
    ASSERT_EQ(app->Status(), DependencyStatus::Available) << app->StatusDetail();
    EXPECT_TRUE(log.Contains("is empty (zero length)"));
}

TEST_F(BackendFlow, AForgottenPlayerSignsUpAgain) {
    {
        auto app = MakeApp();
        SignIn(*app);
        // The server never issued this token, so its refresh is answered 400 and the client has to
        // sign up anew. That is the second sign-up, which gives "uid-2" in the next run.
        app->Store().Put("auth.refreshToken", "refresh-unknown");
    }
    auto app = MakeApp();
    auto user = SignIn(*app);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserId(), "uid-2");
}

// A refusal of the refresh that does not say the token is invalid keeps the stored player: the
// next start is the same player, with their leaderboards and achievements.
TEST_F(BackendFlow, OnlyAnInvalidRefreshTokenStartsANewPlayer) {
    struct Case {
        int status;
        const char* body;
        bool startsOver;
    };
    const Case cases[] = {
        {400, R"({"error":"INVALID_GRANT_TYPE"})", false},
        {404, "<html>Not Found</html>", false},
        {429, R"({"error":"slow down"})", false},
        {403, R"({"error":{"code":403,"message":"PERMISSION_DENIED"}})", false},
        {400, R"({"error":{"code":400,"message":"TOKEN_EXPIRED","status":"INVALID_ARGUMENT"}})", true},
        {400, R"({"error":"INVALID_REFRESH_TOKEN"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::filesystem::remove_all(folder.File("data"));
        std::string uid;
        {
            auto app = MakeApp();
            auto user = SignIn(*app);
            ASSERT_TRUE(user);
            uid = user->UserId();
        }
        backend.refreshStatus = c.status;
        backend.refreshBody = c.body;
        {
            auto app = MakeApp();
            auto task = app->GetAuth().SignInAnonymouslyAsync();
            ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        }
        backend.refreshStatus = 0;
        auto app = MakeApp();
        auto user = SignIn(*app);
        ASSERT_TRUE(user);
        EXPECT_EQ(user->UserId() != uid, c.startsOver);
    }
}

TEST_F(BackendFlow, ChildEventsFollowTheStreamAndSurviveBadInput) {
    // Written before anyone listens, so both records reach the client in the first snapshot and
    // are raised as added.
    backend.SetQuietly("cat", json::parse(R"({"a":{"v":1},"b":{"v":2}})"));
    auto app = MakeApp();
    SignIn(*app);
    Record(app->GetDatabase().GetReference("cat"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(+a={"v":1})", R"(+b={"v":2})"}));

    seen.clear();
    // The write lies below the child, and the stream carries it as path "/a/v" with data 5. The
    // handler still gets the whole child a with its new value.
    backend.Set("cat/a/v", 5);
    backend.Set("cat/c", json::parse(R"({"v":3})"));
    // Sent straight down the stream, so the client drops b while the server's tree still holds it.
    // The removal event carries the last value the client knew.
    backend.Channel("cat").Send("patch", R"({"path":"/","data":{"b":null}})");
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(~a={"v":5})", R"(+c={"v":3})", R"(-b={"v":2})"}));

    // Garbage on the stream: the mirror keeps its state, the client reconnects and the new
    // snapshot tells exactly what changed meanwhile.
    seen.clear();
    // These four changes are made without an event, so only the snapshot after the reconnect can
    // reveal them. Removing b brings the tree in line with the patch above. The client then holds
    // a=5 and c=3 against a=6 and d=4 on the server, which gives one removal, one change and one
    // addition.
    backend.SetQuietly("cat/b", nullptr);
    backend.SetQuietly("cat/a", json::parse(R"({"v":6})"));
    backend.SetQuietly("cat/d", json::parse(R"({"v":4})"));
    backend.SetQuietly("cat/c", nullptr);
    // Read before the bad frame goes out, so that the later comparison proves a new connection was
    // made.
    int connections = backend.Channel("cat").Connections();
    backend.Channel("cat").Send("put", "{this is not json");
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(-c={"v":3})", R"(~a={"v":6})", R"(+d={"v":4})"}));
    EXPECT_GT(backend.Channel("cat").Connections(), connections);
    EXPECT_TRUE(log.Contains("malformed put event"));

    // A dropped stream and a 10 MB record.
    seen.clear();
    std::string big(10u << 20, 'x');
    backend.SetQuietly("cat/big", json{{"blob", big}});
    backend.Channel("cat").CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    // Comparing lengths avoids printing ten megabytes on failure: the line is the empty-blob text
    // plus the 10485760 characters of the blob.
    EXPECT_EQ(seen[0].size(), big.size() + std::string(R"(+big={"blob":""})").size());
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(seen.size(), 1u);  // no duplicate adds after the reconnect
}

// A record nested 60,000 levels deep would take the stack with it in any recursive walk: it is
// refused as a malformed event, and the mirror goes on.
TEST_F(BackendFlow, ARecordNestedDeeperThanTheLimitIsRefusedAndTheMirrorGoesOn) {
    backend.SetQuietly("cat", json::parse(R"({"a":{"v":1}})"));
    auto app = MakeApp();
    SignIn(*app);
    Record(app->GetDatabase().GetReference("cat"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    const int depth = 60000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "{\"k\":";
    deep += "1" + std::string(depth, '}');
    backend.Channel("cat").Send("put", R"({"path":"/deep","data":)" + deep + "}");
    backend.Set("cat/b", json::parse(R"({"v":2})"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], R"(+b={"v":2})");
    EXPECT_TRUE(log.Contains("malformed put event"));
}

TEST_F(BackendFlow, CancelAndRefusalReachHandlersAsDatabaseErrors) {
    auto app = MakeApp();
    SignIn(*app);
    backend.streamRefused = true;
    Record(app->GetDatabase().GetReference("cat"));
    // Recording makes three subscriptions, for added, changed and removed, and each of them is
    // told of the refusal, hence three entries.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[0], "!Permission denied");

    // The refused listener is not retried; a new one listens afresh, and only it hears on.
    backend.streamRefused = false;
    std::vector<std::string> fresh;
    nettest::RecordChildEvents(app->GetDatabase().GetReference("cat"), fresh);
    // Waiting for the open stream makes the write below travel as a live event.
    ASSERT_TRUE(PumpUntil([&] { return backend.Channel("cat").OpenCount() == 1; }));
    backend.Set("cat/x", 1);
    ASSERT_TRUE(PumpUntil([&] { return fresh.size() == 1; }));
    EXPECT_EQ(fresh[0], "+x=1");
    EXPECT_EQ(seen.size(), 3u);

    seen.clear();
    // The ".." segment makes the path invalid. The error arrives through the handlers, again once
    // per subscription, and not as an exception.
    Record(app->GetDatabase().GetReference("cat/..").Child("x"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_NE(seen[0].find("Invalid database path"), std::string::npos);
}

// As a server does whose stream cannot hold what it must send: each stream it answers ends
// before its first event. The listener does not reconnect forever; its handlers are told.
TEST_F(BackendFlow, AStreamThatKeepsEndingBeforeItsFirstEventReachesHandlersAsADatabaseError) {
    auto app = MakeApp();
    SignIn(*app);
    backend.Channel("cat").EndNewStreamsEmpty();
    Record(app->GetDatabase().GetReference("cat"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[0], "!the server ended the stream before its first event");
    const int connections = backend.Channel("cat").Connections();
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(backend.Channel("cat").Connections(), connections);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(BackendFlow, TransactionsRetryConflictsFromTheReturnedValue) {
    backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":5,"notLaughers":2})"));
    auto app = MakeApp();
    SignIn(*app);
    // Each forced conflict raises both tallies by one before the 412, so the server goes from 5
    // and 2 to 6 and 3, 7 and 4, then 8 and 5. The fourth run starts from there and writes 9 and
    // 5.
    backend.conflictsToForce = 3;
    int runs = 0;
    auto task = app->GetDatabase().GetReference("votes/1/k").RunTransaction([&](MutableData& data) {
        ++runs;
        return AddOne(data, "laughers");
    });
    ASSERT_TRUE(PumpUntil([&] { return task.IsDone(); }));
    EXPECT_TRUE(task.Result().committed) << task.Result().error;
    // One run per conflict and one for the write that went through. Fewer would mean that an old
    // result was sent again without running the handler on the new value.
    EXPECT_EQ(runs, 4);
    // Three rival writes bumped both tallies; ours added one laugher on top.
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":9,"notLaughers":5})"));
}

TEST_F(BackendFlow, AStoredVerdictOutlivesADownServerAndARestartAndCountsOnce) {
    backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":1,"notLaughers":0})"));
    {
        std::unique_ptr<App> app;
        ASSERT_NO_FATAL_FAILURE(StoreVerdictWhileWritesFail(app));
        // Gives the 503 time to come back, so the check below shows that a failed write stays
        // stored.
        PumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(app->Store().Pending().size(), 1u);
    }
    backend.writesDown = false;
    // The write lands but its answer comes too late: the client cannot know it committed.
    backend.slowWriteMs = 600;
    auto app = MakeApp();
    SignIn(*app);
    // A function cannot be kept in the store, so each run has to register the handler again under
    // the name the stored transaction uses.
    app->GetDatabase().RegisterTransactionHandler("add", AddOne);
    ASSERT_TRUE(PumpUntil([&] { return backend.puts >= 2; }));
    backend.slowWriteMs = 0;
    // The delayed write is applied although its request timed out, so the client still holds the
    // transaction and has to settle it. Counting it again would end at 3 laughers instead of 2.
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(15)));
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":0})"));
}

// The data folder is full: the verdicts cannot be stored, so they are sent from memory, retried
// until they land, and the player's log says so once.
TEST_F(BackendFlow, AVerdictThatCannotBeStoredIsSentFromMemoryAndSaidOnce) {
    auto app = ReadyToVote();
    backend.writesDown = true;
    {
        // No file may grow: every write to the store fails as on a full disk.
        struct rlimit before {};
        ::getrlimit(RLIMIT_FSIZE, &before);
        auto signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit full = before;
        full.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &full);
        app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "laughers");
        app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "notLaughers");
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
    }
    EXPECT_TRUE(app->Store().Pending().empty());
    ASSERT_TRUE(PumpUntil([&] { return backend.puts >= 2; }));
    backend.writesDown = false;  // they are retried, not given up
    ASSERT_TRUE(PumpUntil([&] { return app->GetDatabase().RunningTransactions() == 0; }, std::chrono::seconds(15)));
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":1})"));
    EXPECT_EQ(log.Count("Database -> A transaction could not be stored"), 1);
}

// A verdict's write lands but its answer is lost and the game quits; it comes back after a
// time away. A repeat of the write counts once only while the server still keeps its id (a
// day unless the server says how long); past that the re-read alone decides.
TEST_F(BackendFlow, AStoredWriteOlderThanTheServerKeepsItsIdIsSettledByTheReRead) {
    using std::chrono::hours;
    struct Case {
        const char* name;
        const char* retention;  // the server's X-Write-Id-Retention, "" for none
        hours away;
        bool forgotten;         // the server no longer knows the write's id
        bool rival;             // another player's verdict landed meanwhile
    };
    const Case cases[] = {
        {"a day and more, no retention said", "", hours(25), true, false},
        {"a day and more, kept for 30 days", "2592000", hours(25), false, true},
        {"past the 30 days", "2592000", hours(31 * 24), true, false},
    };
    backend.keepsWriteIds = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.File("data"));
        backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":1,"notLaughers":0})"));
        backend.writeIdRetention = c.retention;
        {
            auto app = MakeApp();
            SignIn(*app);
            app->GetDatabase().RegisterTransactionHandler("add", AddOne);
            backend.slowWriteMs = 600;  // applied, answered after the client gave up
            app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "laughers");
            ASSERT_TRUE(PumpUntil([&] { return log.Contains("transaction on /votes/1/k deferred"); }));
        }
        backend.slowWriteMs = 0;
        if (c.forgotten) backend.ForgetWriteIds();
        if (c.rival) backend.SetQuietly("votes/1/k/notLaughers", 1);
        auto app = MakeApp();
        SignIn(*app);
        const auto later = std::chrono::system_clock::now() + c.away;
        app->SetClock([later] { return later; });
        app->GetDatabase().RegisterTransactionHandler("add", AddOne);
        ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(15)));
        EXPECT_EQ(backend.Get("votes/1/k")["laughers"], 2);
        log.Clear();
    }
}

// A verdict stored by one run is sent by the next only once the player is signed in: sent
// without a token the rules would refuse it. Only a refusal of a valid token is final, and it
// names the tally.
TEST_F(BackendFlow, AStoredVerdictWaitsForSignInAndOnlyARefusedValidTokenIsFinal) {
    backend.SetQuietly("votes/1/k", json::parse(R"({"laughers":1,"notLaughers":0})"));
    // From here on a data request without a token gets a 403. The first run is signed in, so its
    // write passes that check and fails with the 503 of writesDown.
    backend.tokenRequired = true;
    {
        std::unique_ptr<App> app;
        ASSERT_NO_FATAL_FAILURE(StoreVerdictWhileWritesFail(app));
    }
    backend.writesDown = false;
    auto app = MakeApp();
    app->GetDatabase().RegisterTransactionHandler("add", AddOne);
    auto check = app->CheckAndFixDependenciesAsync();  // the start resumes stored work
    ASSERT_EQ(check.Result(), DependencyStatus::Available);
    // Long enough for a premature write to go out. It would be refused for want of a token, and
    // treating that as final would drop the verdict.
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(app->Store().Pending().size(), 1u) << "kept until a player is signed in";
    SignIn(*app);
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }));
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":0})"));
    EXPECT_FALSE(log.Contains("refused for good"));

    // Now the player is signed in and the write is refused all the same. The entry must leave the
    // store, or it would be sent again for ever.
    backend.writesRefused = true;
    app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "laughers");
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }));
    EXPECT_TRUE(log.Contains("stored transaction on /votes/1/k refused for good: HTTP 403"));
    // The refusal comes before the server touches its tree, so the tally stays at 2.
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":0})"));
}

// Answers a proxy or a busy server gives, and a location the admin closed for a while, say
// nothing final about a verdict: it waits and lands once.
TEST_F(BackendFlow, AVerdictOutlivesEveryAnswerThatIsNotACertainRefusal) {
    const int writeStatuses[] = {400, 404, 408, 409, 413, 429, 500};
    const int readStatuses[] = {400, 404, 408, 429};
    std::vector<std::string> tallies;
    for (int status : writeStatuses) backend.firstWriteAnswer["votes/1/w" + std::to_string(status)] = status;
    for (int status : readStatuses) backend.firstReadAnswer["votes/1/r" + std::to_string(status)] = status;
    for (const auto& [path, status] : backend.firstWriteAnswer) tallies.push_back(path);
    for (const auto& [path, status] : backend.firstReadAnswer) tallies.push_back(path);
    tallies.push_back("votes/1/closed");
    backend.SetClosed("votes/1/closed", true);
    for (const auto& tally : tallies) backend.SetQuietly(tally, json::parse(R"({"laughers":1,"notLaughers":0})"));
    auto app = MakeApp();
    SignIn(*app);
    app->GetDatabase().RegisterTransactionHandler("add", AddOne);
    for (const auto& tally : tallies) app->GetDatabase().GetReference(tally).RunDurableTransaction("add", "laughers");
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().size() == 1; }, std::chrono::seconds(15)));
    backend.SetClosed("votes/1/closed", false);
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(15)));
    for (const auto& tally : tallies)
        EXPECT_EQ(backend.Get(tally), json::parse(R"({"laughers":2,"notLaughers":0})")) << tally;
    EXPECT_FALSE(log.Contains("refused for good"));
    // A 429 is retried no sooner than its Retry-After says.
    bool waited = false;
    for (const auto& line : log.Lines()) {
        auto at = line.text.find("deferred (HTTP 429");
        auto in = line.text.find("retrying in ");
        if (at != std::string::npos && in != std::string::npos) waited = std::stoi(line.text.substr(in + 12)) >= 2000;
    }
    EXPECT_TRUE(waited);
}

// A captive portal answers a write with its own page: no write counts as made until the
// database itself has answered, and then the verdict counts once.
TEST_F(BackendFlow, APortalsPageIsNoAnswerToAWrite) {
    auto app = ReadyToVote();
    backend.portalTakesWrites = true;
    app->GetDatabase().GetReference("votes/1/k").RunDurableTransaction("add", "laughers");
    ASSERT_TRUE(PumpUntil([&] { return backend.puts >= 1; }));
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(app->Store().Pending().size(), 1u);
    backend.portalTakesWrites = false;
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(15)));
    EXPECT_EQ(backend.Get("votes/1/k"), json::parse(R"({"laughers":2,"notLaughers":0})"));
}

TEST_F(BackendFlow, AnalyticsWaitWhileTheServerIsDownAndGoOutInOrderInBatches) {
    auto app = MakeApp();
    ASSERT_TRUE(app->IsAvailable());
    backend.analyticsDown = true;
    for (int i = 0; i < 30; ++i) app->GetAnalytics().LogEvent("custom_prank", "index", std::int64_t{i});
    // The space and the exclamation mark make the name invalid. The event is dropped when logged,
    // so the queue holds 30 and not 31.
    app->GetAnalytics().LogEvent("bad name!", "p", "x");
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(app->GetAnalytics().QueuedCount(), 30);
    backend.analyticsDown = false;
    ASSERT_TRUE(PumpUntil([&] { return app->GetAnalytics().QueuedCount() == 0; }));
    ASSERT_TRUE(PumpUntil([&] { return backend.events.size() == 30; }));
    // The server records only batches it accepts, so attempts made while it was down don't show
    // here. Thirty waiting events leave as a full batch of 25 and a rest of 5.
    EXPECT_EQ(backend.batches, (std::vector<int>{25, 5}));
    // The index was given in logging order, so this fails if batches or the events in them change
    // places.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(backend.events[i]["params"]["index"], i);
    EXPECT_TRUE(log.Contains("invalid name"));
}

// Each event has an id of its own, kept with it: a batch that went out, was lost, and is sent
// again by the next run names the same events, so the server can drop the repeats.
TEST_F(BackendFlow, AnEventSentAgainAfterAKillKeepsItsId) {
    backend.analyticsDown = true;
    {
        auto app = MakeApp();
        ASSERT_TRUE(app->IsAvailable());
        for (int i = 0; i < 3; ++i) app->GetAnalytics().LogEvent("custom_prank", "reaction", "laughed");
        ASSERT_TRUE(PumpUntil([&] { return backend.attemptedEventIds.size() == 3; }));
    }
    const auto attempted = backend.attemptedEventIds;
    backend.analyticsDown = false;
    auto app = MakeApp();
    ASSERT_TRUE(app->IsAvailable());
    app->GetAnalytics().LogEvent("custom_prank", "reaction", "didn't_laugh");
    ASSERT_TRUE(PumpUntil([&] { return backend.events.size() == 4; }));
    std::set<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        std::string id = backend.events[i].value("id", "");
        EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9_-]{1,64}"))) << id;
        ids.insert(id);
        if (i < 3) EXPECT_EQ(id, attempted[i]);
    }
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(BackendFlow, ActivatedConfigurationOutlivesTheRun) {
    backend.config = {{"category_videos", "42"}, {"loading_period", "12"}};
    {
        auto app = MakeApp();
        ASSERT_TRUE(app->IsAvailable());
        auto& config = app->GetRemoteConfig();
        // Defaults answer until fetched values are activated, and may be text or integers.
        config.SetDefaultsAsync({{"category_videos", std::string("1")}, {"cache_queue_size", std::int64_t{3}}});
        EXPECT_EQ(config.GetValue("category_videos").StringValue(), "1");
        EXPECT_EQ(config.GetValue("cache_queue_size").LongValue(), 3);
        // A cache age of zero makes the client ask the server whatever it fetched before.
        auto fetch = config.FetchAsync(std::chrono::seconds(0));
        ASSERT_TRUE(PumpUntil([&] { return fetch.IsDone(); }));
        ASSERT_TRUE(fetch.IsCompletedSuccessfully()) << fetch.Error();
        EXPECT_EQ(config.GetValue("category_videos").StringValue(), "1");  // not active yet
        auto activate = config.ActivateAsync();
        ASSERT_TRUE(PumpUntil([&] { return activate.IsDone(); }));
        EXPECT_TRUE(activate.Result());
        EXPECT_EQ(config.GetValue("loading_period").LongValue(), 12);
        EXPECT_GT(config.LastFetchTime().time_since_epoch().count(), 0);
        // A fetch inside the cache window asks nobody; an unchanged template says so.
        auto cached = config.FetchAsync(std::chrono::seconds(3600));
        // Checked without pumping: an answer from the cache is there at once, and the server's
        // fetch count stays at 1.
        EXPECT_TRUE(cached.IsCompletedSuccessfully());
        EXPECT_EQ(backend.fetches.load(), 1);
    }
    // With the server gone, and no defaults set in the second run, the 42 can only come from what
    // the first run stored.
    backend.Stop();
    auto app = MakeApp();
    ASSERT_TRUE(app->IsAvailable());
    EXPECT_EQ(app->GetRemoteConfig().GetValue("category_videos").StringValue(), "42");
    EXPECT_EQ(app->GetRemoteConfig().GetValue("missing").StringValue(), "");
}

// A fetch answer with no sensible reading is reported and changes nothing: the last good values
// stay active, this run and the next.
TEST_F(BackendFlow, AGarbageConfigurationAnswerIsLoggedAndTheLastGoodValuesStay) {
    backend.config = {{"loading_period", "12"}};
    auto app = MakeApp();
    ASSERT_TRUE(app->IsAvailable());
    auto& config = app->GetRemoteConfig();
    // Activates even after a failed fetch, to show that a bad answer leaves nothing behind that
    // activation could pick up.
    auto fetchAndActivate = [&] {
        auto fetch = config.FetchAsync(std::chrono::seconds(0));
        EXPECT_TRUE(PumpUntil([&] { return fetch.IsDone(); }));
        config.ActivateAsync();
        return fetch.IsCompletedSuccessfully();
    };
    ASSERT_TRUE(fetchAndActivate());
    // In turn: not JSON at all, entries of the wrong type, no entries, an unknown state, no state,
    // and an entry whose value is an object. The fifth holds a plausible new value of 1, which
    // must not replace 12.
    for (const char* garbage : {"<html>Service Unavailable</html>", R"({"state":"UPDATE","entries":"x"})",
                                R"({"state":"UPDATE"})", R"({"state":"REWRITTEN","entries":{}})",
                                R"({"entries":{"loading_period":"1"}})", R"({"state":"UPDATE","entries":{"a":{}}})"}) {
        SCOPED_TRACE(garbage);
        backend.configAnswer = garbage;
        // Counted before each fetch, so that every bad answer has to add exactly one log line of
        // its own.
        const int errors = log.Count("RemoteConfig -> The fetched configuration is unreadable");
        EXPECT_FALSE(fetchAndActivate());
        EXPECT_EQ(log.Count("RemoteConfig -> The fetched configuration is unreadable"), errors + 1);
        EXPECT_EQ(config.GetValue("loading_period").LongValue(), 12);
    }
    // Closes the store before the next App opens it, and leaves the reference `config` dangling,
    // so it must not be used from here on.
    app.reset();
    // The server still gives the last garbage answer, so the 12 has to come from the store.
    auto next = MakeApp();
    ASSERT_TRUE(next->IsAvailable());
    EXPECT_EQ(next->GetRemoteConfig().GetValue("loading_period").LongValue(), 12);
}

TEST_F(BackendFlow, PushStreamRaisesTokenAndMessagesOnce) {
    // The server sends this after the token event on every new connection, so it is set before the
    // App connects.
    backend.pushBacklog =
        "event: message\ndata: {\"message_id\":\"m1\",\"from\":\"studio\",\"notification\":{\"title\":\"T\",\"body\":\"B\"},"
        "\"data\":{\"z\":\"1\",\"a\":\"2\"}}\n\n";
    std::vector<std::string> got;
    // The events are static and belong to no App, so the handlers can be in place before the
    // client exists and miss nothing.
    auto tokenId = Messaging::TokenReceived.Subscribe([&](const TokenReceivedEventArgs& e) { got.push_back("token " + e.Token); });
    auto messageId = Messaging::MessageReceived.Subscribe([&](const MessageReceivedEventArgs& e) {
        std::string text = "message " + e.Message.From;
        if (e.Message.Notification) text += " " + e.Message.Notification->Title + "/" + e.Message.Notification->Body;
        // The expected text has z before a, so the data must keep the order in which it was sent
        // and not be sorted by key.
        if (e.Message.Data)
            for (const auto& [k, v] : *e.Message.Data) text += " " + k + "=" + v;
        got.push_back(text);
    });
    auto app = MakeApp();
    auto check = app->CheckAndFixDependenciesAsync();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], "token reg-" + app->InstallationId());
    EXPECT_EQ(got[1], "message studio T/B z=1 a=2");
    // After a reconnect the server sends the backlog again: the same message is raised once.
    backend.push.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 3; }));
    // The token is the third entry. The extra time lets a wrongly repeated message show up as a
    // fourth.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].rfind("token", 0), 0u);
    // The handlers hold references to locals of this test and the events outlive it, so they are
    // removed before it returns.
    Messaging::TokenReceived.Unsubscribe(tokenId);
    Messaging::MessageReceived.Unsubscribe(messageId);
}

// The game never tears the default client down: it must still be streaming safely when the
// process exits (the HTTP client outlives it).
TEST_F(BackendFlow, TheDefaultClientMayStillStreamAtExit) {
    // The paths come before the reset, so that the sign-in below gets a default client using this
    // test's folder.
    App::SetDefaultPaths({folder.File("settings.json"), folder.File("default")});
    App::ResetDefaultInstance();
    SignIn(App::DefaultInstance());
    backend.SetQuietly("cat/a", 1);
    Record(Database::DefaultInstance().GetReference("cat"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
}
