// The start-up wait for the backend, on the virtual clock: the loading overlay, its 0.25 s
// steps up to the loading period, the Loading error and its retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RtlTextLabel.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "tests/game/GameFlow.h"

using namespace com::Brackenlow::Snortlock;

namespace {

using GameControllerLoading = gametest::GameFlow;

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

TEST_F(GameControllerLoading, AnOverlayWithoutTransitionsStillWaitsThenShowsTheLoadingError) {
    Boot(1, false);
    ASSERT_TRUE(RunUntilMarks(1));
    EXPECT_EQ(Sequence(), std::vector<std::string>{"error in"});
    EXPECT_EQ(controller->currentErrorType, GameController::ErrorType::Loading);
    EXPECT_EQ(LoadingManager::Instance()->Show(), 0);
    EXPECT_EQ(LoadingManager::Instance()->Hide(), 0);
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
    EXPECT_EQ(Lines("Ready!"), 0);
}

TEST_F(GameControllerLoading, ABackendReadyMidWaitEndsTheWaitWithoutAnError) {
    // The specials are there from the start, the regular clips only once the wait has begun.
    UseBackend({"s1"}, {}, {{"loading_period", "600"}});
    Boot(600);

    auto configured = [&] { return !marks.empty() && log.Contains("FirebaseManager -> Remote data loaded"); };
    ASSERT_TRUE(RunUntil(configured));
    ASSERT_EQ(Sequence(), std::vector<std::string>{"overlay in"});
    EXPECT_EQ(controller->loadingPeriod, 600);
    EXPECT_FALSE(FirebaseManager::Instance()->IsReady());
    backend.Set(Regular(), Records({"v1"}));
    ASSERT_TRUE(RunUntil([&] { return controller->ready; }));
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"overlay in", "overlay out"}));
    EXPECT_EQ(log.Count("Not Ready!"), 0);
    EXPECT_EQ(Lines("Ready!"), 1);
}

}  // namespace

namespace {

// The error panel's line in the player's locale when the locale's data set has it, else the
// authored text; either kind of label shows it.
TEST_F(GameControllerLoading, TheErrorLineIsTheLocalesTextWhenTheDataSetHasIt) {
    using Tessarin::Localization::LocalizationManager;
    using Tessarin::Localization::LocalizedTextDataSet;
    struct Case {
        bool withManager;
        const char* local;
        const char* shown;
    };
    for (const Case& c : {Case{true, "ar", "تعذر الوصول إلى الخادم"}, Case{true, "de", "Server unreachable"},
                          Case{false, "ar", "authored"}}) {
        SCOPED_TRACE(c.local);
        Boot(0);
        controller->errorMessages[1] = "authored";
        controller->errorMessage = engine::GameObject::Create("Message")->AddComponent<engine::RtlTextLabel>();
        if (c.withManager) {
            auto* manager = engine::GameObject::Create("Locale")->AddComponent<LocalizationManager>();
            auto texts = std::make_shared<LocalizedTextDataSet>();
            texts->localizedTexts = {{"error_loading", {{"en", "Server unreachable"}, {"ar", "تعذر الوصول إلى الخادم"}}}};
            manager->defaultLocalizedTextDataSet = texts;
            manager->Switch(c.local);
        }
        RunUntilMarks(3);
        EXPECT_EQ(controller->errorMessage->text, c.shown);
    }
}

}  // namespace
