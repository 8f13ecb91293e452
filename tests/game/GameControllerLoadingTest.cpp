// The start-up wait for a backend that never becomes ready, on the virtual clock: the loading
// overlay, its 0.25 s steps up to the loading period, the Loading error and its retry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/LoadingManager.h"
#include "engine/core/Log.h"
#include "engine/net/backend/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "tests/game/TempFolder.h"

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
        for (int frame = 0; frame < 60 * 30 && marks.size() < count; ++frame) runtime->Step(1.0 / 60);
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

}  // namespace
