/*
 * Runs the realtime client against a backend server, either directly or through a proxy that
 * spoils one chosen write. A test seeds data on the server, makes a signed-in app, and then pumps
 * the main thread until listener events have been recorded or the app's store has no pending
 * transaction left. Recorded events are strings: "+" for an added child, "~" for a changed one,
 * "-" for a removed one and "!" for an error. A durable transaction refers to its handler by name,
 * so the tests register the handler on the app first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "BackendServer.h"
#include "ChildEvents.h"
#include "GameData.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/RemoteConfig.h"
#include "tests/support/FaultProxy.h"

using namespace engine::realtime;
using nettest::PumpFor;
using nettest::PumpUntil;
using nlohmann::json;

namespace {

class RealServer : public ::testing::Test {
protected:
    std::unique_ptr<App> MakeApp(nettest::BackendServer& server, const std::string& name = "client") {
        return MakeApp(server.Settings(R"(,"streamIdleTimeoutMs":5000)"), name);
    }
    // Writes the settings to a file and gives the app a data folder, both named after the client.
    // Calling it again with the same name therefore picks up the stored state, which is how a test
    // restarts the game. It pumps until the anonymous sign-in is done, so the returned app can be
    // used at once.
    std::unique_ptr<App> MakeApp(const std::string& settingsText, const std::string& name) {
        std::string settings = folder.File(name + ".json");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the app reads it.
        std::ofstream(settings) << settingsText;
        auto app = std::make_unique<App>(App::Paths{settings, folder.File(name)});
        auto task = app->GetAuth().SignInAnonymouslyAsync();
        EXPECT_TRUE(PumpUntil([&] { return task.IsDone(); }));
        EXPECT_TRUE(task.IsCompletedSuccessfully()) << task.Error();
        return app;
    }

    void Record(DatabaseReference reference) { nettest::RecordChildEvents(reference, seen); }

    // Works from the value it is handed, so it gives a right result again when run on newer data.
    // Counts that are missing or not integers are filled in: {"laughers":1,"notLaughers":1}
    // becomes 2 and 1, and an empty location becomes 1 and 0.
    static TransactionResult AddLaugher(MutableData& data, const std::string&) {
        auto laughers = data.Child("laughers").Value();
        data.Child("laughers").SetValue(laughers.is_number_integer() ? laughers.get<int>() + 1 : 1);
        if (!data.Child("notLaughers").Value().is_number_integer()) data.Child("notLaughers").SetValue(0);
        return TransactionResult::Success(data);
    }

    engine::LogCapture log;
    nettest::TempFolder folder;
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(RealServer, MirrorsAndStoredVerdictsCatchUpAfterARestart) {
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1", "--api-key", "test-key"});
    const std::string catalogue = "flamelink/environments/production/content/database/en-US/7/videos";
    server.Put(catalogue, json::parse(R"({"a":{"uniqueKey":"a","url":"u1"},"b":{"uniqueKey":"b","url":"u2"}})"));
    auto app = MakeApp(server);
    app->GetDatabase().RegisterTransactionHandler("laugher", AddLaugher);
    Record(app->GetDatabase().GetReference(catalogue));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));

    server.Put(catalogue + "/a/url", "u1b");
    // A removal is reported with the child's last known value, although the server no longer has
    // it.
    server.Delete(catalogue + "/b");
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen[2], R"(~a={"uniqueKey":"a","url":"u1b"})");
    EXPECT_EQ(seen[3], R"(-b={"uniqueKey":"b","url":"u2"})");

    // The server goes away; the catalogue changes behind the client's back; a verdict is cast.
    seen.clear();
    server.Stop();
    {
        // A second server on the same data folder makes the changes unseen by the client. The
        // scope ends it before the first one starts again on that data.
        nettest::BackendServer elsewhere(folder.File("server"));
        elsewhere.Delete(catalogue + "/a");
        elsewhere.Put(catalogue + "/c", json::parse(R"({"uniqueKey":"c","url":"u3"})"));
    }
    // With no server to reach, the verdict has to wait in the app's store; the check below finds
    // it there.
    app->GetDatabase().GetReference("votes/7/c").RunDurableTransaction("laugher", "");
    PumpFor(std::chrono::milliseconds(300));
    // Losing the server must not look like removed children: the mirror keeps its values and stays
    // silent.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(app->Store().Pending().size(), 1u);

    // The same port is needed because the app's settings were written with the server's address at
    // the start.
    server.Start(server.Port());
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2 && app->Store().Pending().empty(); }, std::chrono::seconds(30)));
    // Only the difference is reported after the reconnect: a was deleted and comes with its last
    // value u1b, c is new, and b, removed earlier, is not mentioned again.
    EXPECT_EQ(seen, (std::vector<std::string>{R"(-a={"uniqueKey":"a","url":"u1b"})", R"(+c={"uniqueKey":"c","url":"u3"})"}));
    // The tally did not exist before, so the handler started from nothing and one verdict gives 1
    // and 0.
    EXPECT_EQ(server.Get("votes/7/c"), json::parse(R"({"laughers":1,"notLaughers":0})"));
}

// The answer to a verdict's tally write is lost, before or after the write landed, while another
// player's verdict lands on the same tally; with or without a restart of the game in between,
// the verdict counts exactly once. Equal values prove nothing either way: the write id decides.
TEST_F(RealServer, AVerdictWhoseAnswerIsLostCountsExactlyOnce) {
    using Fault = snortlock::testsupport::FaultProxy::Fault;
    struct Case {
        const char* name;
        Fault fault;
        const char* rivalTally;  // what the other player's verdict adds to
        bool restart;
        json expected;  // from {"laughers":1,"notLaughers":1} and one laugher of ours
    };
    // With a cut answer, our write lands first (2 and 1) and the rival then makes it 2 and 2; a
    // second count of ours would show 3. With a dropped request, only the rival lands (2 and 1),
    // and our repeated write must add to that for 3 and 1.
    const Case cases[] = {
        {"answer cut after the write landed", Fault::CutAnswer, "notLaughers", false,
         {{"laughers", 2}, {"notLaughers", 2}}},
        {"request lost before it landed", Fault::DropRequest, "laughers", false, {{"laughers", 3}, {"notLaughers", 1}}},
        {"answer cut, then the game restarted", Fault::CutAnswer, "notLaughers", true,
         {{"laughers", 2}, {"notLaughers", 2}}},
    };
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1", "--api-key", "test-key"});
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a tally of its own, so counts from one do not leak into the next.
        const std::string tally = "votes/1/k" + std::to_string(run);
        server.PutTally(tally, json::parse(R"({"laughers":1,"notLaughers":1})"));
        std::atomic<bool> failed{false};
        snortlock::testsupport::FaultProxy proxy(
            server.Port(),
            [&](const snortlock::testsupport::FaultProxy::Request& request) {
                bool write = request.method == "PUT" && request.head.find("if-match") != std::string::npos;
                // exchange returns the old flag, so just the first conditional write is spoiled
                // and its repeat gets through. The test on write comes first, so that other
                // requests do not use up the fault.
                return write && !failed.exchange(true) ? c.fault : Fault::None;
            },
            [&] { server.Put(tally + "/" + c.rivalTally, server.Get(tally)[c.rivalTally].get<int>() + 1); });
        // The client is pointed at the proxy, while the test's own calls go straight to the server
        // and cannot trip the fault.
        const std::string settings = R"({"databaseUrl":")" + proxy.Url() +
                                     R"(","apiKey":"test-key","projectId":"snortlock","appId":"app","requestTimeoutMs":2000})";
        const std::string name = "client" + std::to_string(run++);
        auto app = MakeApp(settings, name);
        app->GetDatabase().RegisterTransactionHandler("laugher", AddLaugher);
        app->GetDatabase().GetReference(tally).RunDurableTransaction("laugher", "");
        // Waiting for the fault first makes sure the restart comes after the write went wrong, and
        // not before it was sent.
        ASSERT_TRUE(PumpUntil([&] { return proxy.Faults() == 1; }));
        if (c.restart) {
            // The old app is destroyed before the new one opens the same folder. A function does
            // not survive the restart, so the handler has to be registered again under its old
            // name.
            app.reset();
            app = MakeApp(settings, name);
            app->GetDatabase().RegisterTransactionHandler("laugher", AddLaugher);
        }
        // An empty store means the verdict is settled, so the tally can be compared with its final
        // value.
        ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(server.Get(tally), c.expected);
    }
}

// The hosted service ignores write ids: a verdict whose answer is lost is settled by the re-read
// (our own value on a moved ETag is our landed write), and counts once.
TEST_F(RealServer, AgainstAServerThatIgnoresWriteIdsALostAnswerCountsOnce) {
    using Fault = snortlock::testsupport::FaultProxy::Fault;
    nettest::BackendServer server(folder.File("server"), {"--no-write-ids", "--api-key", "test-key"});
    int run = 0;
    // The answer is lost in two of the cases and the request in the third, so the client must get
    // to the same total whether or not its first write landed.
    for (Fault fault : {Fault::CutAnswer, Fault::HalfBody, Fault::DropRequest}) {
        SCOPED_TRACE(run);
        const std::string tally = "votes/2/k" + std::to_string(run);
        server.PutTally(tally, json::parse(R"({"laughers":1,"notLaughers":1})"));
        std::atomic<bool> failed{false};
        // No rival writes here, so any change of the tally comes from this client.
        snortlock::testsupport::FaultProxy proxy(server.Port(), [&](const snortlock::testsupport::FaultProxy::Request& request) {
            bool write = request.method == "PUT" && request.head.find("if-match") != std::string::npos;
            return write && !failed.exchange(true) ? fault : Fault::None;
        });
        const std::string settings = R"({"databaseUrl":")" + proxy.Url() +
                                     R"(","apiKey":"test-key","projectId":"snortlock","appId":"app","requestTimeoutMs":2000})";
        auto app = MakeApp(settings, "client" + std::to_string(run++));
        app->GetDatabase().RegisterTransactionHandler("laugher", AddLaugher);
        app->GetDatabase().GetReference(tally).RunDurableTransaction("laugher", "");
        ASSERT_TRUE(PumpUntil([&] { return proxy.Faults() == 1; }));
        ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(20)));
        // One laugher on top of one gives 2 in each case; 1 would mean a lost verdict and 3 one
        // counted twice.
        EXPECT_EQ(server.Get(tally), json::parse(R"({"laughers":2,"notLaughers":1})"));
    }
}

// While the answer to a verdict's tally write is held up, 1,200 other named writes land on the
// same tally: the server still knows the verdict's write id when the client asks again, so the
// verdict counts once.
TEST_F(RealServer, AVerdictHeldUpWhileTheClipGetsManyVotesCountsOnce) {
    using Fault = snortlock::testsupport::FaultProxy::Fault;
    const std::string data = folder.File("server");
    nettest::BackendServer server(data, {"--keep-alive", "1", "--api-key", "test-key"});
    const std::string tally = "votes/1/hot";
    server.PutTally(tally, json::parse(R"({"laughers":1,"notLaughers":1})"));
    constexpr int kOthers = 1200;
    // Handed to the proxy as the action that goes with the fault, so these votes land while the
    // client still waits for its answer. It talks to the server directly and so is not subject to
    // the proxy's fault.
    auto othersVote = [&] {
        httplib::Client other("127.0.0.1", server.Port());
        httplib::Headers headers = {{"Authorization", "Admin " + snortlock::testsupport::AdminCredential(data)},
                                    {"X-Firebase-ETag", "true"}};
        auto read = other.Get(("/" + tally + ".json").c_str(), headers);
        json value = json::parse(read->body);
        std::string etag = read->get_header_value("ETag");
        // Each write is conditional on the ETag returned by the one before, so the votes land
        // strictly one after another. A failure ends the loop early and shows up as a short count
        // in the final check.
        for (int i = 0; i < kOthers; ++i) {
            value["notLaughers"] = value["notLaughers"].get<int>() + 1;
            httplib::Headers named = headers;
            named.emplace("if-match", etag);
            // The ids other-0 to other-1199 all differ, so the server has that many further ids to
            // take in after the verdict's own.
            named.emplace("X-Write-Id", "other-" + std::to_string(i));
            auto written = other.Put(("/" + tally + ".json").c_str(), named, value.dump(), "application/json");
            if (!written || written->status != 200) return;
            etag = written->get_header_value("ETag");
        }
    };
    std::atomic<bool> failed{false};
    snortlock::testsupport::FaultProxy proxy(
        server.Port(),
        [&](const snortlock::testsupport::FaultProxy::Request& request) {
            bool write = request.method == "PUT" && request.head.find("if-match") != std::string::npos;
            return write && !failed.exchange(true) ? Fault::CutAnswer : Fault::None;
        },
        othersVote);
    // The limit is 20,000 ms here instead of 2,000, because the votes are cast while the client's
    // request is open and a short limit could end it before they are through.
    const std::string settings = R"({"databaseUrl":")" + proxy.Url() +
                                 R"(","apiKey":"test-key","projectId":"snortlock","appId":"app","requestTimeoutMs":20000})";
    auto app = MakeApp(settings, "held");
    app->GetDatabase().RegisterTransactionHandler("laugher", AddLaugher);
    app->GetDatabase().GetReference(tally).RunDurableTransaction("laugher", "");
    ASSERT_TRUE(PumpUntil([&] { return proxy.Faults() == 1; }, std::chrono::seconds(30)));
    ASSERT_TRUE(PumpUntil([&] { return app->Store().Pending().empty(); }, std::chrono::seconds(30)));
    // Our verdict takes laughers from 1 to 2, and the others take notLaughers from 1 to 1201.
    EXPECT_EQ(server.Get(tally), (json{{"laughers", 2}, {"notLaughers", 1 + kOthers}}));
}

TEST_F(RealServer, AnExpiredTokenIsRefreshedAndTheStreamResumes) {
    // The short lifetime makes the token run out, and its refresh happen, within the test.
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1", "--token-lifetime", "2"});
    server.PutTally("votes/1/k", json::parse(R"({"laughers":0,"notLaughers":0})"));
    auto app = MakeApp(server);
    std::string firstToken = app->GetAuth().IdToken();
    Record(app->GetDatabase().GetReference("votes/1"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    // The test makes no request here: pumping alone has to bring the new token.
    ASSERT_TRUE(PumpUntil([&] { return app->GetAuth().IdToken() != firstToken; }));
    PumpFor(std::chrono::milliseconds(800));  // past the first token's expiry
    server.Put("votes/1/k/laughers", 3);
    // One more event and no repeated "+k": the listener carries on across the refresh without
    // reporting its children anew.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1], R"(~k={"laughers":3,"notLaughers":0})");
    auto commit = app->GetDatabase().GetReference("votes/1/k").RunTransaction([](MutableData& data) {
        return AddLaugher(data, "");
    });
    ASSERT_TRUE(PumpUntil([&] { return commit.IsDone(); }));
    EXPECT_TRUE(commit.Result().committed) << commit.Result().error;
    // The transaction also works under the new token and builds on the 3 written above, giving 4.
    EXPECT_EQ(server.Get("votes/1/k")["laughers"], 4);
}

TEST_F(RealServer, APatchOfATallysTwoCountsIsOneChildChange) {
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1"});
    server.Put("votes/1/k", json::parse(R"({"laughers":0,"notLaughers":0})"));
    auto app = MakeApp(server);
    Record(app->GetDatabase().GetReference("votes/1"));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
    // This patch names both counts by path from the parent, the next one is sent to the tally
    // itself. Each must give one event holding both new values, with no halfway state such as 3
    // and 0.
    server.Send("PATCH", "/votes/1.json", R"({"k/laughers":3,"k/notLaughers":4})");
    server.Send("PATCH", "/votes/1/k.json", R"({"laughers":5,"notLaughers":6})");
    // Written last, so its event marks the end: a surplus event from the patches would stand
    // before it in the list.
    server.Put("votes/1/marker", json::parse(R"({"laughers":0,"notLaughers":0})"));
    // Accepts more than four, so that a surplus event shows up in the comparison below rather than
    // as a timeout here.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() >= 4; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(+k={"laughers":0,"notLaughers":0})",
                                              R"(~k={"laughers":3,"notLaughers":4})",
                                              R"(~k={"laughers":5,"notLaughers":6})",
                                              R"(+marker={"laughers":0,"notLaughers":0})"}));
}

TEST_F(RealServer, RemoteConfigurationComesFromThePublishedTemplate) {
    nettest::BackendServer server(folder.File("server"));
    server.Send("PUT", "/admin/config", R"({"entries":{"category_videos":"99","loading_period":"12"}})");
    auto app = MakeApp(server);
    auto& config = app->GetRemoteConfig();
    auto fetch = config.FetchAsync(std::chrono::seconds(0));
    ASSERT_TRUE(PumpUntil([&] { return fetch.IsDone(); }));
    ASSERT_TRUE(fetch.IsCompletedSuccessfully()) << fetch.Error();
    // The values are read without pumping in between, so the activation must have taken effect by
    // the time this call returns.
    config.ActivateAsync();
    EXPECT_EQ(config.GetValue("category_videos").StringValue(), "99");
    // The template holds "12" as a string; the number comes from converting it on reading.
    EXPECT_EQ(config.GetValue("loading_period").LongValue(), 12);
}

// The admin closes the catalogue: each handler gets the error once, and the cancelled listener
// is not retried, as with the hosted client. A new listener after the reopening starts afresh.
TEST_F(RealServer, ACancelledListenerIsToldOnceAndNotRetried) {
    nettest::BackendServer server(folder.File("server"), {"--keep-alive", "1"});
    const std::string catalogue = "flamelink/environments/production/content/database/en-US/7/videos";
    server.Put(catalogue + "/a", json::parse(R"({"uniqueKey":"a"})"));
    auto app = MakeApp(server);
    Record(app->GetDatabase().GetReference(catalogue));
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));

    server.Send("PUT", "/.settings/closed.json", json::array({"/" + catalogue}).dump());
    // One added child plus one error for each of the three handlers makes four.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(+a={"uniqueKey":"a"})", "!Permission denied", "!Permission denied",
                                              "!Permission denied"}));

    // An empty list opens the location again. The old handlers must not notice, while the new
    // listener below gets both children as added.
    server.Send("PUT", "/.settings/closed.json", "[]");
    server.Put(catalogue + "/b", json::parse(R"({"uniqueKey":"b"})"));
    std::vector<std::string> fresh;
    nettest::RecordChildEvents(app->GetDatabase().GetReference(catalogue), fresh);
    ASSERT_TRUE(PumpUntil([&] { return fresh.size() == 2; }));
    EXPECT_EQ(fresh, (std::vector<std::string>{R"(+a={"uniqueKey":"a"})", R"(+b={"uniqueKey":"b"})"}));
    // A further change shows that the new listener is live, and gives the cancelled handlers one
    // more chance to react before their count is checked.
    server.Put(catalogue + "/c", json::parse(R"({"uniqueKey":"c"})"));
    ASSERT_TRUE(PumpUntil([&] { return fresh.size() == 3; }));
    EXPECT_EQ(seen.size(), 4u) << "a cancelled handler heard of the reopened location";
}
