// The game's real main scene against the real local backend, played by an impatient player:
// every button is double-clicked the moment a tap would reach it, and the keys are hammered at
// every screen and gate, ads and prompts included. No press may start a clip that nobody sees.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "apps/snortlock/GameRunner.h"
#include "engine/ads/FullScreenAdOverlay.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Transform.h"
#include "tests/net/BackendServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PerTestPath.h"

namespace fs = std::filesystem;
using com::Brackenlow::Snortlock::GameController;
using com::Brackenlow::Snortlock::PrankVideoPlayer;
using snortlock::testsupport::BuildDir;
using snortlock::testsupport::AssetsDir;

namespace {

// Whether any part of the named object is drawn on the screen at a size.
bool OnScreen(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    if (!object || !object->activeInHierarchy()) return false;
    engine::Rect bounds = object->GetComponent<engine::Transform>()->WorldLayout().PixelBounds();
    return bounds.width > 0 && bounds.height > 0 && bounds.x < float(engine::Screen::width()) &&
           bounds.YMax() > 0 && bounds.x + bounds.width > 0 && bounds.y < float(engine::Screen::height());
}

// A mouse cannot click off the screen, where hidden panels wait.
bool CentreOnScreen(const engine::GameObject& object) {
    engine::Vector2 centre = object.GetComponent<engine::Transform>()->WorldLayout().Center();
    return centre.x >= 0 && centre.y >= 0 && centre.x < float(engine::Screen::width()) &&
           centre.y < float(engine::Screen::height());
}

// The game's own runner with a player who presses everything twice.
class ImpatientRunner : public snortlock::GameRunner {
public:
    int rounds = 6;
    std::vector<std::string> faults;  // clips counted as watched that the player could not see
    int starts = 0;
    int verdicts = 0;
    int ads = 0;
    int prompts = 0;

    ImpatientRunner() {
        subscription_ = PrankVideoPlayer::OnVideoStart.Subscribe([this] { OnVideoStart(); });
    }
    ~ImpatientRunner() override { PrankVideoPlayer::OnVideoStart.Unsubscribe(subscription_); }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "snortlock");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return Main(static_cast<int>(argv.size()), argv.data());
    }

protected:
    void BeforeFrame(int frame) override {
        GameRunner::BeforeFrame(frame);
        auto* controller = GameController::Instance();
        if (controller) verdicts = controller->wins + controller->loses;
        if (verdicts >= rounds || std::chrono::steady_clock::now() - started_ > std::chrono::minutes(3))
            return runtime().Quit();
        if (engine::ads::FullScreenAdOverlay::Current() && !adUp_) ++ads;
        adUp_ = engine::ads::FullScreenAdOverlay::Current() != nullptr;
        if (OnScreen("Rate Message") && !promptUp_) ++prompts;
        promptUp_ = OnScreen("Rate Message");
        // Keys at every screen, whatever is up: only where a tap would reach may they act.
        for (const char* key : {"Return", "Escape", "Space", "L", "N"}) engine::KeyShortcut::Press(key);
        // Each button clicked as soon as it can be, and again a tenth of a second later.
        for (const char* name : {"laughedButton", "notLaughedButton", "nextButton", "rateCloseButton", "retryButton",
                                 engine::ads::FullScreenAdOverlay::CloseButtonName}) {
            auto* object = engine::GameObject::Find(name);
            auto* events = engine::EventSystem::current();
            if (!object || !events || !CentreOnScreen(*object) || !engine::EventSystem::Reachable(*object)) continue;
            if (frame % 6 == 0) {
                events->Click(*object);
                events->Click(*object);
            }
        }
    }

private:
    void OnVideoStart() {
        ++starts;
        auto* controller = GameController::Instance();
        int judged = controller ? controller->wins + controller->loses : 0;
        std::string clip = controller && controller->currentPrank ? controller->currentPrank->video : "?";
        if (engine::ads::FullScreenAdOverlay::Current()) faults.push_back(clip + " started behind an interstitial");
        if (OnScreen("Rate Message")) faults.push_back(clip + " started behind the rate prompt");
        if (OnScreen("Stats Panel")) faults.push_back(clip + " started behind the stats screen");
        if (starts > judged + 1) faults.push_back(clip + " started before the clip before it was judged");
    }

    std::uint64_t subscription_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    bool adUp_ = false;
    bool promptUp_ = false;
};

TEST(ImpatientPlayer, NoDoubleClickOrKeyStartsAClipThePlayerCannotSee) {
    fs::path root = snortlock::testsupport::PerTestPath("snortlock-impatient");
    fs::path backendData = root / "backend";
    fs::create_directories(root);
    auto admin = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {nettest::BackendServer::Binary()});
        args.insert(args.begin() + 2, {"--data", backendData.string()});
        return snortlock::testsupport::ChildProcess(args, {.stderrFile = root / "admin.log"}).Wait(60);
    };
    ASSERT_EQ(admin({"seed", "--media", AssetsDir() + "/generated/backend"}), 0);
    // A rate prompt and an interstitial every few clips, so that every gate is met.
    ASSERT_EQ(admin({"set-config", "sequence_rate", "2"}), 0);
    ASSERT_EQ(admin({"set-config", "sequence_ad", "3"}), 0);
    nettest::BackendServer server(backendData.string());

    engine::LogCapture log;
    ImpatientRunner game;
    ASSERT_EQ(game.Run({"--headless", "--scene", "Main", "--assets", AssetsDir(), "--backend", server.Url(),
                        "--data-dir", (root / "player").string(), "--cache-dir", (root / "cache").string(),
                        "--time-scale", "4"}),
              0);
    EXPECT_EQ(game.verdicts, game.rounds) << "the run ended before its rounds were played";
    EXPECT_GE(game.prompts, 1) << "no rate prompt was met";
    EXPECT_GE(game.ads, 1) << "no interstitial was met";
    for (const auto& fault : game.faults) ADD_FAILURE() << fault;
    // Every clip taken from the ready list was seen and judged, but the last one.
    EXPECT_LE(log.Count("Playing Video: "), game.verdicts + 1);
    EXPECT_LE(game.starts, game.verdicts + 1);
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
