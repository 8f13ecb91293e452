// The clip cache against a scripted backend and a loopback clip server: unwatched specials are
// fetched first, and a clip already in the cache folder is not downloaded again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/SaveManager.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/net/backend/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "tests/e2e/GameProcess.h"
#include "tests/game/TempFolder.h"
#include "tests/net/FakeBackend.h"
#include "tests/net/GameData.h"

using namespace com::Brackenlow::Snortlock;

namespace {

TEST(GameControllerCache, SpecialsAreFetchedFirstAndACachedClipIsNotFetchedAgain) {
    TempFolder folder;
    engine::LogCapture log;
    std::mutex mutex;
    std::vector<std::string> requested;
    nettest::ScriptedServer clips;
    clips.Http().Get(R"(/(\w+)\.mp4)", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        requested.push_back(req.matches[1]);
        res.set_content("clip " + std::string(req.matches[1]), "video/mp4");
    });
    clips.Start();
    auto record = [&](const std::string& key) {
        return nlohmann::json{{"uniqueKey", key}, {"url", clips.Url() + "/" + key + ".mp4"}};
    };
    nettest::FakeBackend backend;
    backend.Start();
    backend.SetQuietly(nettest::Catalogue(nettest::kSpecials), {{"s1", record("s1")}, {"s2", record("s2")}});
    backend.SetQuietly(nettest::Catalogue(nettest::kDefaultVideos), {{"v1", record("v1")}});
    backend.config = {{"loading_period", "600"}, {"cache_queue_size", "3"}};
    std::ofstream(folder.Path("settings.json")) << backend.Settings();
    std::filesystem::create_directories(folder.Path("cache"));
    std::ofstream(folder.Path("cache/v1.mp4")) << "kept";
    engine::Application::Configure("Snortlock", "1.0.0", folder.Path("cache"), folder.Path("data"));
    engine::backend::App::SetDefaultPaths({folder.Path("settings.json"), folder.Path("data")});
    engine::backend::App::ResetDefaultInstance();
    ASSERT_TRUE(engine::PlayerPrefs::Open(folder.Path("prefs.db")));
    {
        engine::Runtime runtime{engine::Runtime::Options{.virtualClock = true}};
        auto* services = engine::GameObject::Create("Services");
        auto* controller = services->AddComponent<GameController>();
        services->AddComponent<SaveManager>();
        services->AddComponent<FirebaseManager>();
        auto cached = [&] { return log.Count("is already cached") + log.Count("Success") >= 3; };
        for (int frame = 0; frame < 60 * 60 && !cached(); ++frame) {
            runtime.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(cached());
        // Long enough for the picker to top the queue up again: the kept clip is still not fetched.
        for (int frame = 0; frame < 60 * 6; ++frame) runtime.Step(1.0 / 60);
        EXPECT_EQ(controller->cacheQueueSize, 3);

        std::vector<std::string> order;
        for (const auto& line : log.Lines())
            for (const char* key : {"s1", "s2", "v1"})
                if (line.text == std::string("GameController -> Downloading video with key: ") + key ||
                    line.text == std::string("GameController -> Video with key: ") + key + " is already cached")
                    order.push_back(key);
        // The first round may take a clip off the cache and the picker tops it up again.
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
                  (std::vector<std::string>{"s1", "s2", "v1"}));
        std::lock_guard lock(mutex);
        std::sort(requested.begin(), requested.end());
        EXPECT_EQ(requested, (std::vector<std::string>{"s1", "s2"}));
    }
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/s1.mp4")), "clip s1");
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/s2.mp4")), "clip s2");
    EXPECT_EQ(e2e::ReadFile(folder.Path("cache/v1.mp4")), "kept");
    engine::PlayerPrefs::Close();
    engine::backend::App::ResetDefaultInstance();
    backend.Stop();
}

}  // namespace
