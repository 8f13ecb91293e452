#include "Assets/_Content/__Scripts/FirebaseManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PushNotificationManager.h"
#include "GameData.h"
#include "FakeBackend.h"
#include "engine/core/Log.h"
#include "engine/net/realtime/App.h"
#include "engine/net/realtime/Messaging.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"

using namespace com::Brackenlow::Snortlock;
using engine::realtime::App;
using nettest::Catalogue;
using nettest::kSpecials;
using nlohmann::json;

namespace {

// This is the built-in videos category, so a test that sets no remote category still finds its
// catalogue here.
const std::string& kVideos = nettest::kDefaultVideos;

class FirebaseFlow : public ::testing::Test {
protected:
    // Starts the backend before asking for its settings, and leaves the services object to Boot so
    // that each test can seed data or break something first.
    void SetUp() override {
        backend.Start();
        std::ofstream(folder.File("settings.json")) << backend.Settings();
        App::SetDefaultPaths({folder.File("settings.json"), folder.File("data")});
        App::ResetDefaultInstance();
        configFirings = FirebaseManager::OnConfigCompleted.Subscribe([this] { ++fired; });
    }
    void TearDown() override {
        // The client's own account of what happened, for a failure to be understood.
        if (HasFailure())
            for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        // The static event outlives this fixture, so the handler that captures this must go.
        FirebaseManager::OnConfigCompleted.Unsubscribe(configFirings);
        // A test may already have reset the runtime; resetting an empty pointer does nothing.
        runtime.reset();
        App::ResetDefaultInstance();
    }

    // The services object as the game's first scene holds it.
    FirebaseManager* Boot(const std::function<void(FirebaseManager&)>& author = {}) {
        runtime = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = true});
        auto* services = engine::GameObject::Create("Services");
        controller = services->AddComponent<GameController>();
        // Only the stats registration is under test here, not the challenge flow.
        controller->SetEnabled(false);
        // In the main scene's order: the push manager after the Firebase manager.
        auto* manager = services->AddComponent<FirebaseManager>();
        services->AddComponent<PushNotificationManager>();
        // Runs after the component is added but before the first frame, as values authored in a
        // scene would be in place before play.
        if (author) author(*manager);
        return manager;
    }

    // Frames of 1/60 s (virtual) while the network works in real time.
    bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            runtime->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void RunFrames(int frames) { RunUntil([] { return false; }, frames); }
    // The push manager has its handlers on: they go on in the dependency check's continuation,
    // right after its "ready" line. The token is no sign of it: it comes over the push stream,
    // which opens before that continuation runs, and may be raised before anyone listens (the
    // handler then gets it when it attaches).
    bool RunUntilPushHandlersOn() {
        return RunUntil([&] { return log.Contains("Firebase is Ready!"); }) &&
               engine::realtime::Messaging::TokenReceived.Count() == 1 &&
               engine::realtime::Messaging::MessageReceived.Count() == 1;
    }

    // Fills both default catalogues, since the manager is not ready while one of them is empty.
    // The extra field in v1 must not keep that record out of the mirror.
    void SeedCatalogues() {
        backend.SetQuietly(Catalogue(kSpecials), json::parse(R"({"s1":{"uniqueKey":"s1","url":"http://x/s1.mp4"}})"));
        backend.SetQuietly(Catalogue(kVideos), json::parse(R"({"v1":{"uniqueKey":"v1","url":"http://x/v1.mp4","extra":7},
                                                                "v2":{"uniqueKey":"v2","url":"http://x/v2.mp4"}})"));
    }

    engine::LogCapture log;
    nettest::TempFolder folder;
    nettest::FakeBackend backend;
    std::unique_ptr<engine::Runtime> runtime;
    GameController* controller = nullptr;
    int fired = 0;
    engine::StaticEvent<>::Id configFirings = 0;
};

}  // namespace

TEST_F(FirebaseFlow, BringUpSignsInConfiguresTwiceAndMirrorsBothCategories) {
    SeedCatalogues();
    // The node name n1 and the uniqueKey k1 differ on purpose, to show which one the mirror uses.
    backend.SetQuietly(Catalogue("555"), json::parse(R"({"n1":{"uniqueKey":"k1","url":"u"}})"));
    backend.config = {{"category_specials", kSpecials}, {"category_videos", "555"}};
    auto* manager = Boot();
    // The first firing carries the defaults, the second the fetched values.
    ASSERT_TRUE(RunUntil([&] { return fired == 2 && manager->IsReady(); }));

    EXPECT_TRUE(log.Contains("Firebase is Ready!"));
    EXPECT_TRUE(log.Contains("User signed in successfully:  (uid-1)"));
    // The event fires twice, but the fetch sequence behind it must run once, so each line is
    // counted and not just looked for.
    for (const char* line : {"FirebaseManager -> SetDefaultsAsync...", "FirebaseManager -> FetchAsync...",
                             "FirebaseManager -> ActivateAsync...",
                             "FirebaseManager -> Remote data loaded and ready for use. Last fetch time "})
        EXPECT_EQ(log.Count(line), 1) << line;
    EXPECT_TRUE(log.Contains("FirebaseManager -> Configs: categorySpecials: 1718827733215 | categoryVideos: 1709378831993"));
    EXPECT_TRUE(log.Contains("FirebaseManager -> Configs: categorySpecials: 1718827733215 | categoryVideos: 555"));
    EXPECT_EQ(manager->CategoryVideos(), "555");
    // Mirrored under the record's uniqueKey, whatever the node's name.
    EXPECT_EQ(manager->GetVideos("555"), std::vector<std::string>{"k1"});
    // The log names the node, n1, although the entry is mirrored as k1.
    EXPECT_TRUE(log.Contains(R"(Adding Video for category 555 -> n1 | {"uniqueKey":"k1","url":"u"})"));
    // The earlier videos category stays mirrored and registered.
    ASSERT_TRUE(RunUntil([&] { return manager->GetVideos(kVideos).size() == 2; }));
    EXPECT_EQ(manager->GetVideo(kVideos, "v1").url, "http://x/v1.mp4");
    // Both the new category and the default one must be registered with the controller's stats.
    EXPECT_TRUE(controller->stats.ContainsKey("555"));
    EXPECT_TRUE(controller->stats.Find(kVideos)->videoStats.ContainsKey("v2"));
    EXPECT_TRUE(manager->ConfigsFetched());
}

TEST_F(FirebaseFlow, AFailedFetchFiresOnceWithTheDefaults) {
    SeedCatalogues();
    backend.configDown = true;
    auto* manager = Boot();
    // Readiness can come from the defaults alone, so the test also waits until a fetch has reached
    // the backend.
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady() && backend.fetches > 0; }));
    // Gives a wrong second firing half a virtual second to show itself.
    RunFrames(30);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(log.Contains("FirebaseManager -> ActivateAsync..."));
    EXPECT_EQ(manager->GetVideos(kSpecials), std::vector<std::string>{"s1"});
}

TEST_F(FirebaseFlow, AnAuthoredCategoryWinsOverTheRemoteOne) {
    SeedCatalogues();
    backend.SetQuietly(Catalogue("900"), json::parse(R"({"a":{"uniqueKey":"a","url":"u"}})"));
    backend.config = {{"category_videos", "555"}};
    // The remote config says 555 and the authored field says 900, so the two sources cannot be
    // confused.
    auto* manager = Boot([](FirebaseManager& m) { m.forceCategoryVideos = "900"; });
    ASSERT_TRUE(RunUntil([&] { return fired == 2 && manager->IsReady(); }));
    EXPECT_EQ(manager->CategoryVideos(), "900");
    // The log reports the fetched value even though CategoryVideos returns the authored one.
    EXPECT_TRUE(log.Contains("categoryVideos: 555"));
    EXPECT_TRUE(manager->GetVideos("555").empty());
}

TEST_F(FirebaseFlow, NotReadyWhileACatalogueIsEmpty) {
    // Only the specials are seeded; the videos catalogue stays empty, which alone must hold back
    // readiness.
    backend.SetQuietly(Catalogue(kSpecials), json::parse(R"({"s1":{"uniqueKey":"s1","url":"u"}})"));
    auto* manager = Boot();
    ASSERT_TRUE(RunUntil([&] { return fired == 2; }));
    RunFrames(20);
    EXPECT_TRUE(manager->IsAuthenticated());
    EXPECT_FALSE(manager->IsReady());
    // Asking for a category that was not loaded gives an empty list and does not fail.
    EXPECT_TRUE(manager->GetVideos("never-loaded").empty());
    // Set, unlike SetQuietly, is heard by the running client: the first video makes the manager
    // ready.
    backend.Set(Catalogue(kVideos) + "/v1", json::parse(R"({"uniqueKey":"v1","url":"u"})"));
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady(); }));
    // Writing null removes the record, and readiness must fall back once the catalogue is empty
    // again.
    backend.Set(Catalogue(kVideos) + "/v1", nullptr);
    ASSERT_TRUE(RunUntil([&] { return !manager->IsReady(); }));
}

TEST_F(FirebaseFlow, CatalogueEventsFollowTheRecordsOwnKeys) {
    SeedCatalogues();
    auto* manager = Boot();
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady(); }));
    const std::string path = Catalogue(kVideos);
    backend.Set(path + "/v1/uniqueKey", "v1b");   // changed: the new key joins, the old one stays
    backend.Set(path + "/v3", json::parse(R"({"uniqueKey":"v3","url":7})"));  // wrong type: ignored
    backend.Set(path + "/v4", json::parse(R"({"url":"no key"})"));           // no key: ignored
    backend.Set(path + "/v5", json::parse(R"({"uniqueKey":"v2","url":"dup"})"));  // a key already mirrored
    backend.Set(path + "/v2", nullptr);  // removed by the uniqueKey inside the removed value
    // The removal is the last change made, so its log line is the signal to check the results of
    // them all.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Removing Video for category " + kVideos + " -> v2"); }));
    // v1 stays beside v1b after the key change, v3 and v4 were ignored, and v2 is gone although
    // node v5 still carries that key.
    EXPECT_EQ(manager->GetVideos(kVideos), (std::vector<std::string>{"v1", "v1b"}));
    // An unknown key yields a record with an empty url.
    EXPECT_EQ(manager->GetVideo(kVideos, "missing").url, "");
    EXPECT_TRUE(log.Contains("Ignoring the record v3"));
    EXPECT_TRUE(log.Contains("Ignoring the record v4"));
    // The record under v5 repeats the key v2, so adding it is refused and logged.
    EXPECT_TRUE(log.Contains("an item with the same key has already been added. Key: v2"));
}

TEST_F(FirebaseFlow, VerdictsGoThroughTransactionsThatNeverLoseATally) {
    SeedCatalogues();
    backend.SetQuietly("votes/" + kVideos, json::parse(R"({"v1":{"laughers":5,"notLaughers":2}})"));
    auto* manager = Boot();
    // Waits for the seeded tally to be mirrored too, so that the step from 5 to 6 can be told
    // apart from the initial load.
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady() && manager->GetVote(kVideos, "v1").laughers == 5; }));

    manager->AddLaugher(kVideos, "v1");
    EXPECT_EQ(manager->GetVote(kVideos, "v1").laughers, 5);  // the mirror hears of it later
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "v1").laughers == 6; }));
    // The whole record is compared, to show that raising one tally leaves the other at 2.
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/v1"), json::parse(R"({"laughers":6,"notLaughers":2})"));
    manager->AddNotLaugher(kVideos, "v1");
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "v1").notLaughers == 3; }));

    // No record yet: the new one is created.
    manager->AddNotLaugher(kVideos, "v2");
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "v2").notLaughers == 1; }));
    // A created record holds both tallies, with the one not voted for at 0.
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/v2"), json::parse(R"({"laughers":0,"notLaughers":1})"));

    // A record the mirror has not seen yet keeps its tallies; a damaged one still counts.
    backend.SetQuietly("votes/" + kVideos + "/late", json::parse(R"({"laughers":10,"notLaughers":4})"));
    // The text "x" is no number and counts as 0, so the verdict makes it 1; the text "3" is read
    // as 3 and is stored back as a number.
    backend.SetQuietly("votes/" + kVideos + "/odd", json::parse(R"({"laughers":"x","notLaughers":"3"})"));
    manager->AddLaugher(kVideos, "late");
    manager->AddLaugher(kVideos, "odd");
    // This category has no mirror, so the verdict must neither write a record nor change a tally.
    manager->AddLaugher("never-loaded", "v1");
    ASSERT_TRUE(RunUntil([&] { return backend.Get("votes/" + kVideos + "/odd").contains("laughers") &&
                                      backend.Get("votes/" + kVideos + "/odd")["laughers"] == 1; }));
    ASSERT_TRUE(RunUntil([&] { return backend.Get("votes/" + kVideos + "/late")["laughers"] == 11; }));
    // The mirror had no entry for this clip, yet the transaction starts from the stored 10 and
    // gives 11. Counting from the mirror would have given 1.
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/late"), json::parse(R"({"laughers":11,"notLaughers":4})"));
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/odd"), json::parse(R"({"laughers":1,"notLaughers":3})"));
    EXPECT_TRUE(backend.Get("votes/never-loaded").is_null());
    EXPECT_EQ(manager->GetVote("never-loaded", "v1").laughers, 0);
}

// A tally written as 5.0 is the integer 5, as the mirror reads it: the verdict makes it 6.
TEST_F(FirebaseFlow, AnIntegralTallyWrittenWithAFractionCountsOnFromItsValue) {
    SeedCatalogues();
    backend.SetQuietly("votes/" + kVideos, json::parse(R"({"v1":{"laughers":5.0,"notLaughers":2.0}})"));
    auto* manager = Boot();
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady() && manager->GetVote(kVideos, "v1").laughers == 5; }));
    manager->AddLaugher(kVideos, "v1");
    // Waits for any change from 5 and not for 6, so a wrong result fails the comparison below with
    // its value instead of timing out.
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "v1").laughers != 5; }));
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/v1"), json::parse(R"({"laughers":6,"notLaughers":2})"));
}

// A verdict whose tally cannot be stored stays the player's: it is said once per clip, with the
// key, and nothing is written.
TEST_F(FirebaseFlow, AVerdictThatCannotBeSharedIsLoggedOnceWithItsKey) {
    SeedCatalogues();
    // 2147483647 is the largest 32-bit signed integer, so one more laugher would overflow.
    backend.SetQuietly("votes/" + kVideos, json::parse(R"({"full":{"laughers":2147483647,"notLaughers":0}})"));
    auto* manager = Boot();
    ASSERT_TRUE(RunUntil([&] { return manager->IsReady() && manager->GetVote(kVideos, "full").laughers > 0; }));
    // Taken before the verdicts, so that the later count covers only the writes they cause.
    const int writes = backend.puts;
    // The three keys fail for different reasons: a tally that is full, a dot that database keys
    // may not contain, and a slash that would split the key into two path steps. Each verdict is
    // cast twice to show that the second one logs nothing more.
    for (const char* key : {"full", "bad.key", "a/b"}) {
        manager->AddLaugher(kVideos, key);
        manager->AddLaugher(kVideos, key);
        EXPECT_EQ(log.Count("The verdict on " + std::string(key) + " of category " + kVideos +
                            " is counted but cannot be shared"),
                  1)
            << key;
    }
    manager->AddNotLaugher(kVideos, "full");  // the other tally still takes it
    ASSERT_TRUE(RunUntil([&] { return manager->GetVote(kVideos, "full").notLaughers == 1; }));
    // The six laugher verdicts sent nothing; the single write is the notLaughers one.
    EXPECT_EQ(backend.puts, writes + 1);
    // The key a/b must not have turned into a child b under a node a.
    EXPECT_TRUE(backend.Get("votes/" + kVideos + "/a").is_null());
    EXPECT_EQ(backend.Get("votes/" + kVideos + "/full"), json::parse(R"({"laughers":2147483647,"notLaughers":1})"));
}

// Each failed attempt is followed by a pause of the runtime's clock (0.5 s, then doubling)
// before the next one is sent; the times are the frames at which the attempts reached the server.
TEST_F(FirebaseFlow, SignInRetriesWithoutEndButWithAPause) {
    SeedCatalogues();
    // The first two sign-ups fail and the third succeeds, which gives two pauses to measure.
    backend.signUpFailures = 2;
    auto* manager = Boot();
    std::vector<double> attempts;
    ASSERT_TRUE(RunUntil([&] {
        // Adds at most one entry per frame. That is enough, because the pauses between attempts
        // span many frames.
        if (backend.signUpAttempts > static_cast<int>(attempts.size()))
            attempts.push_back(engine::Time::realtimeSinceStartupAsDouble());
        return manager->IsAuthenticated();
    }));
    EXPECT_EQ(log.Count("SignInAnonymouslyAsync encountered an error: sign-up failed: HTTP 500"), 2);
    // Retrying must end with one account, not one per attempt.
    EXPECT_EQ(backend.signUps.load(), 1);
    ASSERT_EQ(attempts.size(), 3u);
    const double frame = 1.0 / 60;  // an attempt is seen at the frame after it arrived
    // The allowance of one frame makes the lower bounds about 0.483 s here and 0.983 s for the
    // doubled pause.
    EXPECT_GE(attempts[1] - attempts[0], 0.5 - frame);
    EXPECT_GE(attempts[2] - attempts[1], 1.0 - frame);
}

TEST_F(FirebaseFlow, WithoutSettingsTheBackendNeverStarts) {
    // SetUp has already written the file, so it is removed before Boot creates the manager.
    std::filesystem::remove(folder.File("settings.json"));
    auto* manager = Boot();
    // There is no event to wait for, so a fixed half second of frames is run before checking.
    RunFrames(30);
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableSettingsMissing"));
    EXPECT_FALSE(log.Contains("Firebase is Ready!"));
    EXPECT_FALSE(manager->IsReady());
}

TEST_F(FirebaseFlow, ASecondManagerRemovesItselfAndLeavesThePushHandlersOn) {
    auto* manager = Boot();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Firebase is Ready!"); }));
    engine::Ref<engine::GameObject> second = engine::GameObject::Create("Another");
    second->AddComponent<FirebaseManager>();
    RunFrames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(FirebaseManager::Instance(), manager);
    EXPECT_EQ(engine::realtime::Messaging::TokenReceived.Count(), 1u);
}

// The services object goes from its last component to its first: the push manager before the
// Firebase manager, which then finds no instance to detach. A message after that must reach
// nobody.
TEST_F(FirebaseFlow, ADestroyedPushManagerHearsNoMoreMessages) {
    Boot();
    ASSERT_TRUE(RunUntilPushHandlersOn());
    runtime.reset();
    EXPECT_EQ(engine::realtime::Messaging::TokenReceived.Count(), 0u);
    EXPECT_EQ(engine::realtime::Messaging::MessageReceived.Count(), 0u);
}

TEST_F(FirebaseFlow, ATokenFromThePushStreamIsLogged) {
    Boot();
    ASSERT_TRUE(RunUntilPushHandlersOn());
    // Whether it came before the handlers or after, the stream's first token is logged once.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Received Registration Token: reg-"); }));
    RunFrames(5);
    EXPECT_EQ(log.Count("Received Registration Token: reg-"), 1);
    ASSERT_EQ(backend.push.OpenCount(), 1);
    backend.push.Send("token", R"({"token":"reg-renewed"})");
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Received Registration Token: reg-renewed"); }));
}

// The push stream opens in the dependency check, before its continuation attaches the handlers
// at the next frame: a token that comes in between is still the device's token to log.
TEST_F(FirebaseFlow, ATokenRaisedBeforeTheHandlersAttachIsLoggedOnce) {
    backend.pushSendsToken = false;
    Boot();
    engine::realtime::Messaging::TokenReceived.Raise({"reg-early"});
    ASSERT_TRUE(RunUntilPushHandlersOn());
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Received Registration Token: reg-early"); }, 30));
    RunFrames(10);
    EXPECT_EQ(log.Count("Received Registration Token: reg-early"), 1);
}

TEST_F(FirebaseFlow, PushMessagesAreLoggedAndEarlyOnesCountAsOpens) {
    Boot();
    ASSERT_TRUE(RunUntilPushHandlersOn());
    // The virtual clock stands at a known time when each message arrives.
    auto at = [&](double seconds, engine::realtime::FirebaseMessage message) {
        runtime->virtualClock()->Advance(seconds - engine::Time::realtimeSinceStartupAsDouble());
        engine::realtime::Messaging::MessageReceived.Raise({std::move(message)});
    };
    engine::realtime::FirebaseMessage dataOnly;
    dataOnly.From = "studio";
    dataOnly.Data = {{{"b", "2"}, {"a", "1"}}};
    at(15.0, dataOnly);
    engine::realtime::FirebaseMessage late;
    late.Notification = engine::realtime::FirebaseNotification{"Hi", "There"};
    at(15.1, late);
    EXPECT_TRUE(log.Contains("PushNotificationManager -> Time: 15"));
    EXPECT_TRUE(log.Contains("PushNotificationManager -> From: studio"));
    EXPECT_TRUE(log.Contains("PushNotificationManager -> Title: Hi | Message: There"));
    EXPECT_EQ(log.Count("PushNotificationManager -> Title:"), 1);
    auto lines = log.Lines();
    auto b = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.text == "PushNotificationManager -> Data: b -> 2"; });
    auto a = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.text == "PushNotificationManager -> Data: a -> 1"; });
    EXPECT_LT(b, a);
    ASSERT_TRUE(RunUntil([&] { return !backend.events.empty(); }));
    RunFrames(10);
    ASSERT_EQ(backend.events.size(), 1u);
    json event = backend.events[0];
    event.erase("id");  // each event's own, random
    EXPECT_EQ(event, json::parse(R"({"name":"custom_open","params":{"type":"notification"}})"));
}
