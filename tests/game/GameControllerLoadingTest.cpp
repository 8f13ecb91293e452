// The start-up wait for a backend that never becomes ready, on the virtual clock: the loading
// overlay, its 0.25 s steps up to the loading period, the Loading error and its retry.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/LoadingManager.h"
#include "engine/core/Log.h"
#include "engine/net/backend/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "tests/game/TempFolder.h"
#include "tests/net/FakeBackend.h"
#include "tests/net/GameData.h"

using namespace com::Brackenlow::Snortlock;
using Tessarin::DoTweenExtra::Transition;

namespace {

struct Mark {
    std::string what;
    double at;  // virtual seconds
};

class GameControllerLoading : public ::testing::Test {
protected:
    TempFolder folder;
    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
    GameController* controller = nullptr;
    std::vector<Mark> marks;

    void SetUp() override {
        engine::backend::App::SetDefaultPaths({folder.Path("no-settings.json"), folder.path.string()});
        engine::backend::App::ResetDefaultInstance();
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.Path("prefs.db")));
    }
    void TearDown() override {
        runtime.reset();
        engine::PlayerPrefs::Close();
        engine::backend::App::ResetDefaultInstance();
    }

    // The controller and the overlay with no backend services object: the backend is never
    // ready. The start-up flow begins with the first frame.
    void Boot(int loadingPeriod) {
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = true});
        marks.clear();
        log.Clear();
        auto* services = engine::GameObject::Create("Services");
        controller = services->AddComponent<GameController>();
        auto* overlay = engine::GameObject::Create("Loading")->AddComponent<LoadingManager>();
        overlay->transitionIn = Marked("overlay in");
        overlay->transitionOut = Marked("overlay out");
        controller->transitionInError = Marked("error in");
        controller->transitionOutError = Marked("error out");
        controller->loadingPeriod = loadingPeriod;
    }

    // A zero-length transition that notes when it begins.
    Transition* Marked(const std::string& what) {
        auto* transition = engine::GameObject::Create(what)->AddComponent<Transition>();
        transition->duration = 0;
        transition->onBeginEvents.AddListener([this, what] { marks.push_back({what, engine::Time::time()}); });
        return transition;
    }
    void RunUntilMarks(std::size_t count) {
        RunUntil([&] { return marks.size() >= count; });
    }
    // Frames of 1/60 s (virtual); with a backend, the network works in real time meanwhile.
    bool RunUntil(const std::function<bool()>& done, bool network = false) {
        for (int frame = 0; frame < 60 * 60 && !done(); ++frame) {
            runtime->Step(1.0 / 60);
            if (network) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    std::vector<std::string> Sequence() const {
        std::vector<std::string> names;
        for (const auto& mark : marks) names.push_back(mark.what);
        return names;
    }
    double Between(std::size_t from, std::size_t to) const { return marks.at(to).at - marks.at(from).at; }
};

TEST_F(GameControllerLoading, TheWaitStepsUpToTheLoadingPeriodThenShowsTheLoadingError) {
    struct Case {
        int loadingPeriod;
        double wait;  // overlay in to overlay out
    };
    // A period of 0 still waits one step before deciding.
    for (const Case c : {Case{0, 0.25}, Case{1, 1.0}, Case{2, 2.0}}) {
        SCOPED_TRACE(c.loadingPeriod);
        Boot(c.loadingPeriod);
        RunUntilMarks(3);
        ASSERT_EQ(Sequence(), (std::vector<std::string>{"overlay in", "overlay out", "error in"}));
        EXPECT_NEAR(Between(0, 1), c.wait, 0.05);
        EXPECT_EQ(log.Count("Not Ready!"), 1);
        EXPECT_EQ(controller->currentErrorType, GameController::ErrorType::Loading);
        EXPECT_FALSE(controller->ready);
    }
}

TEST_F(GameControllerLoading, RetryAfterTheLoadingErrorWaitsAgainWithTheOverlay) {
    Boot(1);
    RunUntilMarks(3);
    ASSERT_EQ(Sequence(), (std::vector<std::string>{"overlay in", "overlay out", "error in"}));
    controller->Retry();
    RunUntilMarks(7);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"overlay in", "overlay out", "error in", "error out", "overlay in",
                                                    "overlay out", "error in"}));
    EXPECT_NEAR(Between(4, 5), 1.0, 0.05);
    EXPECT_EQ(log.Count("Not Ready!"), 2);
    for (const auto& line : log.Lines()) EXPECT_NE(line.text, "Ready!");
}

TEST_F(GameControllerLoading, ABackendReadyMidWaitEndsTheWaitWithoutAnError) {
    nettest::FakeBackend backend;
    backend.Start();
    // The specials are there from the start, the regular clips only once the wait has begun.
    backend.SetQuietly(nettest::Catalogue(nettest::kSpecials),
                       nlohmann::json::parse(R"({"s1":{"uniqueKey":"s1","url":"http://127.0.0.1:9/s1.mp4"}})"));
    backend.config = {{"loading_period", "600"}};
    std::ofstream(folder.Path("settings.json")) << backend.Settings();
    engine::backend::App::SetDefaultPaths({folder.Path("settings.json"), folder.Path("data")});
    engine::backend::App::ResetDefaultInstance();
    Boot(600);
    engine::GameObject::Find("Services")->AddComponent<FirebaseManager>();

    auto configured = [&] { return !marks.empty() && log.Contains("FirebaseManager -> Remote data loaded"); };
    ASSERT_TRUE(RunUntil(configured, true));
    ASSERT_EQ(Sequence(), std::vector<std::string>{"overlay in"});
    EXPECT_EQ(controller->loadingPeriod, 600);
    EXPECT_FALSE(FirebaseManager::Instance()->IsReady());
    backend.Set(nettest::Catalogue(nettest::kDefaultVideos),
                nlohmann::json::parse(R"({"v1":{"uniqueKey":"v1","url":"http://127.0.0.1:9/v1.mp4"}})"));
    ASSERT_TRUE(RunUntil([&] { return controller->ready; }, true));
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"overlay in", "overlay out"}));
    EXPECT_EQ(log.Count("Not Ready!"), 0);
    int readyLines = 0;
    for (const auto& line : log.Lines()) readyLines += line.text == "Ready!";
    EXPECT_EQ(readyLines, 1);
    runtime.reset();
    backend.Stop();
}

}  // namespace
