/*
 * Runs the game's FirebaseManager against a real BackendServer, through a restart in the middle of
 * a run and through fifty players voting on one clip. SetUp seeds the server and writes the
 * settings, then builds the services object; a test drives frames with RunUntil until the
 * manager's mirror shows what it waits for. Tally reads the server's own record, so a test can
 * compare the stored votes with the mirrored ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PushNotificationManager.h"
#include "GameData.h"
#include "BackendServer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

using namespace com::Brackenlow::Snortlock;
using engine::realtime::App;
using nettest::Catalogue;
using nettest::kDefaultVideos;
using nettest::kSpecials;
using nlohmann::json;

namespace {

// Differs from kDefaultVideos, so the tests can tell the fetched configuration from the built-in
// one.
const std::string kVideos = "2000";

json Clip(const std::string& key, const std::string& url = "http://clips/x.mp4") {
    return {{"uniqueKey", key}, {"url", url}};
}

// The game's backend facade against the real server, as the game's first scene runs it.
class FirebaseOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<nettest::BackendServer>(folder.File("server"), std::vector<std::string>{"--keep-alive", "1"});
        server->Put(Catalogue(kSpecials), {{"s1", Clip("s1")}});
        server->Put(Catalogue(kDefaultVideos), {{"d1", Clip("d1")}});
        // The node n3 holds the key c3: the server is addressed by node name, the manager by
        // uniqueKey.
        server->Put(Catalogue(kVideos), {{"c1", Clip("c1")}, {"c2", Clip("c2")}, {"n3", Clip("c3")}});
        server->Send("PUT", "/admin/config", json{{"entries", {{"category_videos", kVideos}}}}.dump());
        std::ofstream(folder.File("settings.json")) << server->Settings();
        // The paths come first, so a default App made after the reset uses this test's folder.
        App::SetDefaultPaths({folder.File("settings.json"), folder.File("player")});
        App::ResetDefaultInstance();
        // Subscribed before the manager exists, so its first firing is counted too.
        firings = FirebaseManager::OnConfigCompleted.Subscribe([this] { ++fired; });

        runtime = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = true});
        auto* services = engine::GameObject::Create("Services");
        controller = services->AddComponent<GameController>();
        // Only the stats registration is under test here, not the challenge flow.
        controller->SetEnabled(false);
        services->AddComponent<PushNotificationManager>();
        manager = services->AddComponent<FirebaseManager>();
    }

    void TearDown() override {
        if (HasFailure())
            for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        // The event is static and its handler captures this fixture, so the handler must not
        // outlive it. The components then go before the Apps they work with.
        FirebaseManager::OnConfigCompleted.Unsubscribe(firings);
        runtime.reset();
        others.clear();
        App::ResetDefaultInstance();
    }

    // Each frame moves the virtual clock by 1/60 s and sleeps 1 ms of real time for the network.
    // The default 20000 frames give about 333 virtual seconds and at least 20 real ones before it
    // gives up.
    bool RunUntil(const std::function<bool()>& done, int frames = 20000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            runtime->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    json Tally(const std::string& video) { return server->Get("votes/" + kVideos + "/" + video); }

    engine::LogCapture log;
    nettest::TempFolder folder;
    std::unique_ptr<nettest::BackendServer> server;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<std::unique_ptr<App>> others;
    GameController* controller = nullptr;
    FirebaseManager* manager = nullptr;
    int fired = 0;
    engine::StaticEvent<>::Id firings = 0;
};

}  // namespace

TEST_F(FirebaseOnServer, ReadyMirrorsVerdictsAndARestartMidRun) {
    // The event fires once with the defaults and once after the fetch, so two firings mean the
    // category 2000 is in use.
    ASSERT_TRUE(RunUntil([&] { return fired == 2 && manager->IsReady() && manager->GetVideos(kVideos).size() == 3; }));
    EXPECT_TRUE(log.Contains("Firebase is Ready!"));
    EXPECT_TRUE(log.Contains("User signed in successfully:  (" + manager->currentUser->UserId() + ")"));
    EXPECT_TRUE(log.Contains("FirebaseManager -> Configs: categorySpecials: 1718827733215 | categoryVideos: 1709378831993"));
    EXPECT_TRUE(log.Contains("FirebaseManager -> Configs: categorySpecials: 1718827733215 | categoryVideos: 2000"));
    EXPECT_EQ(manager->GetVideos(kSpecials), std::vector<std::string>{"s1"});
    EXPECT_TRUE(controller->stats.Find(kVideos)->videoStats.ContainsKey("c3"));

    // A verdict's transaction comes back through the tally mirror.
    manager->AddLaugher(kVideos, "c1");
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "c1").laughers == 1; }));
    manager->AddNotLaugher(kVideos, "c1");
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "c1").notLaughers == 1; }));
    EXPECT_EQ(Tally("c1"), json::parse(R"({"laughers":1,"notLaughers":1})"));

    // The studio edits the catalogue.
    server->Delete(Catalogue(kVideos) + "/c2");
    server->Put(Catalogue(kVideos) + "/n3/url", "http://clips/new.mp4");
    ASSERT_TRUE(RunUntil([&] { return manager->GetVideo(kVideos, "c3").url == "http://clips/new.mp4"; }));
    EXPECT_EQ(manager->GetVideos(kVideos), (std::vector<std::string>{"c1", "c3"}));

    // The server stops; meanwhile the catalogue changes and the player casts a verdict.
    server->Stop();
    {
        // Opens the first server's folder while that one is stopped; the scope closes it again
        // before the restart.
        nettest::BackendServer elsewhere(folder.File("server"));
        elsewhere.Put(Catalogue(kVideos) + "/c4", Clip("c4"));
        elsewhere.Delete(Catalogue(kVideos) + "/n3");
    }
    // Cast with no server to take it, so the verdict has to wait and be sent after the restart.
    manager->AddLaugher(kVideos, "c1");
    // The condition never holds, so this runs 60 frames, one virtual second, with the server away.
    RunUntil([] { return false; }, 60);
    // The same port, because the client's settings were written once in SetUp.
    server->Start(server->Port());
    ASSERT_TRUE(RunUntil([&] {
        return manager->GetVideos(kVideos) == std::vector<std::string>{"c1", "c4"} &&
               manager->GetVote(kVideos, "c1").laughers == 2;
    }));
    EXPECT_EQ(Tally("c1"), json::parse(R"({"laughers":2,"notLaughers":1})"));
    EXPECT_EQ(log.Count("Adding Video for category 2000 -> c4"), 1);
    EXPECT_TRUE(manager->IsReady());
}

TEST_F(FirebaseOnServer, FiftyPlayersVoteOnOneClipAtOnceAndNoneIsLost) {
    server->Put(Catalogue(kVideos) + "/hot", Clip("hot"));
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady(); }));
    constexpr int kPlayers = 50;
    server->Put(Catalogue(kVideos) + "/hot", Clip("hot"));
    std::vector<engine::net::Task<std::shared_ptr<engine::realtime::User>>> signIns;
    // Starts at 1 because the manager is the first player: 49 more Apps make 50. Each has its own
    // folder, and so its own user and pending writes.
    for (int i = 1; i < kPlayers; ++i) {
        std::string name = "player" + std::to_string(i);
        others.push_back(std::make_unique<App>(App::Paths{folder.File("settings.json"), folder.File(name)}));
        signIns.push_back(others.back()->GetAuth().SignInAnonymouslyAsync());
        FirebaseManager::RegisterVoteTransactions(others.back()->GetDatabase());
    }
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(signIns.begin(), signIns.end(), [](auto& t) { return t.IsCompletedSuccessfully(); });
    }));
    // All at once: nobody has the record yet, so every player takes the creating path.
    manager->AddNotLaugher(kVideos, "hot");
    for (auto& app : others)
        app->GetDatabase().GetReference("votes/" + kVideos + "/hot").RunDurableTransaction(
            FirebaseManager::CreateTallyTransaction, "notLaughers");
    // Nothing pending in any store means no vote is still waiting to be sent, so the tally can be
    // read.
    auto settled = [&] {
        for (auto& app : others)
            if (!app->Store().Pending().empty()) return false;
        return App::DefaultInstance().Store().Pending().empty();
    };
    ASSERT_TRUE(RunUntil(settled));
    EXPECT_EQ(Tally("hot"), json::parse(R"({"laughers":0,"notLaughers":50})"));
    // The mirror hears of the tally over its stream, perhaps later than the server stored it.
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "hot").notLaughers == kPlayers; }));
}
