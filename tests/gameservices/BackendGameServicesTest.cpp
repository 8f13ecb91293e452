/*
 * Runs game services against a real backend process and reads the result back from the server. The
 * fixture writes a settings file pointing at the server, signs in anonymously, opens the local
 * store and attaches the remote that sends to the backend. Each test then submits, pumps the
 * main-thread queue until nothing is pending, and compares the server's record for that player.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "BackendProcess.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/gameservices/BackendGameServicesRemote.h"
#include "engine/gameservices/GameServices.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"

using namespace engine;
using engine::gameservices::BackendGameServicesRemote;
using engine::gameservices::GameServices;
using snortlock::backend::testing::BackendProcess;
using snortlock::backend::testing::TempDir;

namespace {

// Completions arrive through the main-thread queue, so waiting without draining it would never
// end. It sleeps only when nothing was queued, and returns false after 10 seconds of real time.
bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (MainThread::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The real server on a free loopback port, a signed-in client and game services sending to it.
class BackendGameServicesTest : public testing::Test {
protected:
    BackendGameServicesTest() {
        // The test's thread is the one that drains the queue in PumpUntil, so it is marked as the
        // main thread before the client exists.
        MainThread::MarkCurrent();
        std::filesystem::create_directories(client.Path());
        std::ofstream(client.Path() / "settings.json")
            << R"({"databaseUrl": ")" << server.Url() << R"(", "apiKey": "test", "projectId": "snortlock", "appId": "1:test"})";
        app = std::make_unique<realtime::App>(
            realtime::App::Paths{(client.Path() / "settings.json").string(), (client.Path() / "data").string()});
        auto signIn = app->GetAuth().SignInAnonymouslyAsync();
        EXPECT_TRUE(PumpUntil([&] { return signIn.IsDone(); }));
        // A failed sign-in leaves this empty. ASSERT can't be used in a constructor, so each test
        // checks the id first.
        uid = app->GetAuth().CurrentUser() ? app->GetAuth().CurrentUser()->UserId() : "";
        services.Open((client.Path() / "gameservices.db").string());
        services.SetRemote(std::make_shared<BackendGameServicesRemote>(*app));
    }

    // Services close before the app goes, because their remote was built on it, and the server
    // stops last.
    ~BackendGameServicesTest() override {
        services.Close();
        app.reset();
        // A clean stop would wait for the client's push stream to close; nothing is at stake here.
        server.Stop(SIGKILL);
    }

    // Reads with admin headers, apart from the client under test. A failed request gives the
    // string "unreadable", which then shows up in the comparison.
    nlohmann::json ServerValue(const std::string& path) {
        auto response = server.Client()->Get("/" + path + ".json", server.AdminHeaders());
        return response && response->status == 200 ? nlohmann::json::parse(response->body) : nlohmann::json("unreadable");
    }

    LogCapture log;
    // Declared before the server and the app, so both folders outlive the things that use them.
    TempDir serverData, client;
    BackendProcess server{serverData.Path()};
    std::unique_ptr<realtime::App> app;
    std::string uid;
    GameServices services;
};

TEST_F(BackendGameServicesTest, UnlocksAndBestScoresLandUnderThePlayersOwnRecords) {
    ASSERT_FALSE(uid.empty());
    services.Unlock("winner5times");
    services.SubmitScore("winners", 5);
    services.SubmitScore("losers", 2);
    ASSERT_TRUE(PumpUntil([&] { return services.PendingCount() == 0; }));
    // Compares the player's whole record, so an extra entry fails as well as a missing one.
    EXPECT_EQ(ServerValue("gameServices/" + uid),
              nlohmann::json::parse(R"({"achievements": {"winner5times": true}, "leaderboards": {"losers": 2, "winners": 5}})"));
}

TEST_F(BackendGameServicesTest, ABoardOnTheServerIsNeverLowered) {
    ASSERT_FALSE(uid.empty());
    // Puts 40 on the board directly, so the client's own store knows nothing of it.
    auto put = server.Client()->Put("/gameServices/" + uid + "/leaderboards/winners.json", server.AdminHeaders(), "40",
                                    "application/json");
    ASSERT_TRUE(put && put->status == 200);
    services.SubmitScore("winners", 12);
    ASSERT_TRUE(PumpUntil([&] { return services.PendingCount() == 0; })) << "a better score there counts as stored";
    EXPECT_EQ(ServerValue("gameServices/" + uid + "/leaderboards/winners"), nlohmann::json(40));
    // One above the stored 40, which shows that the board still takes a better score after turning
    // down 12.
    services.SubmitScore("winners", 41);
    ASSERT_TRUE(PumpUntil([&] { return services.PendingCount() == 0; }));
    EXPECT_EQ(ServerValue("gameServices/" + uid + "/leaderboards/winners"), nlohmann::json(41));
}

}  // namespace
