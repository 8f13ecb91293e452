// The note that says where a share went, or that a page could not be opened, in the player's
// language.
#include "engine/share/ShareConfirmation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/share/ShareSheet.h"
#include "engine/ui/Text.h"

namespace {

// Builds the notice by hand, a panel with a label under the object that carries the component, and
// sends shares to an outbox in a folder of its own. The outbox and the URL opener are set through
// static calls and so belong to the process, not to a test, which is why TearDown sets both again.
class ShareConfirmationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        engine::ShareSheet::SetOutbox((folder / "outbox.jsonl").string());
        auto* object = engine::GameObject::Create("Notice");
        panel = engine::GameObject::Create("Panel", object);
        label = engine::GameObject::Create("Label", panel)->AddComponent<engine::Text>();
        note = object->AddComponent<engine::ShareConfirmation>();
        note->panel = panel;
        note->message = label;
        // Each entry is found by language and by the message it replaces, so the keys are read
        // from the component's own fields instead of being typed out again.
        note->translations = {{"fr", note->outboxMessage, "Enregistré dans la boîte d'envoi."},
                              {"fr", note->openFailedMessage, "La page n'a pas pu être ouverte : aucun navigateur."}};
        runtime.Step(1.0 / 60);
    }
    void TearDown() override {
        engine::ShareSheet::SetOutbox("");
        engine::Application::SetUrlOpener({"xdg-open"});
        std::filesystem::remove_all(folder);
    }
    // Frames until the panel shows, for at most a few seconds of real time.
    bool ShowsWithin(double seconds) {
        // The deadline uses the real clock, not the runtime's virtual one, because the opener is a
        // separate process that takes real time to fail. The short sleep between frames gives it
        // that time.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!panel->activeSelf() && std::chrono::steady_clock::now() < end) {
            runtime.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return panel->activeSelf();
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("notice-test-" + std::to_string(::getpid()));
    engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
    engine::LogCapture log;
    engine::GameObject* panel = nullptr;
    engine::Text* label = nullptr;
    engine::ShareConfirmation* note = nullptr;
};

TEST_F(ShareConfirmationTest, TheShareNoteIsInThePlayersLanguage) {
    note->SetLanguage("fr");
    ASSERT_TRUE(engine::ShareSheet().SetText("x").Share());
    // The note shows within the Share call itself; no frame is stepped in between.
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(label->text, "Enregistré dans la boîte d'envoi.");
    note->SetLanguage("en");
    ASSERT_TRUE(engine::ShareSheet().SetText("x").Share());
    // The translations hold no "en" entry, so the message appears as it was written.
    EXPECT_EQ(label->text, "Saved to the share outbox.");
}

// Without a program to open pages, or with one that fails, the player is told and the log says why.
TEST_F(ShareConfirmationTest, APageThatCannotBeOpenedIsSaidOnScreenAndInTheLog) {
    note->SetLanguage("fr");
    // The two ways to fail differ in when they are known. A program that doesn't exist makes
    // OpenURL return false; the standard command "false" does start, so OpenURL returns true and
    // the failure comes later, with its exit status 1.
    struct Case {
        const char* opener;
        bool started;
        const char* logged;
    } cases[] = {{"no-such-opener-program", false, "no 'no-such-opener-program' to run"},
                 {"false", true, "'false' failed with status 1"}};
    for (const auto& c : cases) {
        // Hiding the panel and clearing the log keep the second case from passing on what the
        // first one left behind.
        panel->SetActive(false);
        log.Clear();
        engine::Application::SetUrlOpener({c.opener});
        EXPECT_EQ(engine::Application::OpenURL("https://play.test/snortlock"), c.started) << c.opener;
        EXPECT_TRUE(ShowsWithin(10)) << c.opener;
        EXPECT_EQ(label->text, "La page n'a pas pu être ouverte : aucun navigateur.");
        EXPECT_TRUE(log.Contains(c.logged)) << c.opener;
    }
}

}  // namespace
