#pragma once
// The challenge screen on the virtual clock: the controller with its loading overlay, error
// panel, clip player and stats screen, against a scripted backend and a loopback clip server
// when a test asks for them. Transitions take no time and note when they begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Assets/_Content/__Scripts/Consts.h"
#include "Assets/_Content/__Scripts/FirebaseManager.h"
#include "Assets/_Content/__Scripts/GameController.h"
#include "Assets/_Content/__Scripts/LoadingManager.h"
#include "Assets/_Content/__Scripts/PrankVideoPlayer.h"
#include "Assets/_Content/__Scripts/SaveManager.h"
#include "Assets/_Content/__Scripts/StatsManager.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/gameservices/GameServices.h"
#include "engine/json/JsonConvert.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "kit/DoTween Extra/Scripts/Transition.h"
#include "studio/CrossPromotion/Scripts/CrossPromotionManager.h"
#include "studio/CrossPromotion/Scripts/PromoVideoManager.h"
#include "studio/Shared/Scripts/Config.h"
#include "studio/Shared/Scripts/GameConfigManager.h"
#include "tests/game/TempFolder.h"
#include "tests/net/FakeBackend.h"
#include "tests/net/GameData.h"
#include "tests/studio/ScriptedWebClient.h"
#include "tests/support/WholeClip.h"

namespace gametest {

using com::Brackenlow::Snortlock::GameController;

using snortlock::testsupport::WholeClip;

// The game's identity record with its store pages.
inline void AddGameIdentity() {
    auto* identity = engine::GameObject::Create("GameConfig")->AddComponent<Tarn::Shared::GameConfigManager>();
    identity->android = std::make_shared<Tarn::Shared::Config>("com.brackenlowgames.snortlock", "1.0.0", 1,
                                                               "https://play.test/snortlock", "https://play.test/brackenlow");
}

struct Mark {
    std::string what;
    double at;  // virtual seconds
};

class GameFlow : public ::testing::Test {
protected:
    TempFolder folder;
    engine::LogCapture log;
    std::shared_ptr<studio_test::ScriptedWebClient> web = std::make_shared<studio_test::ScriptedWebClient>();
    nettest::FakeBackend backend;
    nettest::ScriptedServer clips;
    std::unique_ptr<engine::Runtime> runtime;
    GameController* controller = nullptr;
    com::Brackenlow::Snortlock::StatsManager* statsScreen = nullptr;
    std::vector<Mark> marks;
    // Answers the attempt-th request (from 1) for a clip key instead of the clip server, when
    // it returns true. Set before Boot; runs on the server's thread.
    std::function<bool(const std::string& key, int attempt, httplib::Response& res)> clipAnswer;
    bool withBackend = false;
    bool withSaveManager = true;

    void SetUp() override {
        clips.Http().Get(R"(/(\w+)\.mp4)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(clipsMutex_);
            std::string key = req.matches[1];
            requested_.push_back(key);
            int attempt = static_cast<int>(std::count(requested_.begin(), requested_.end(), key));
            if (!clipAnswer || !clipAnswer(key, attempt, res)) res.set_content(WholeClip("clip " + key), "video/mp4");
        });
        clips.Start();
        std::filesystem::create_directories(folder.Path("cache"));
        engine::Application::Configure("Snortlock", "1.0.0", folder.Path("cache"), folder.Path("data"));
        engine::realtime::App::SetDefaultPaths({folder.Path("no-settings.json"), folder.path.string()});
        engine::realtime::App::ResetDefaultInstance();
        Tarn::Shared::WebClient::SetCurrent(web);
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.Path("prefs.db")));
        ASSERT_TRUE(engine::gameservices::GameServices::Default().Open(folder.Path("gameservices.db")));
    }
    void TearDown() override {
        // What the game said is the first thing a failure needs, and the capture hides it.
        if (HasFailure())
            for (const auto& line : log.Lines())
                std::fprintf(stderr, "[%s] %s\n", engine::Log::LevelName(line.level), line.text.c_str());
        runtime.reset();
        backend.Stop();
        clips.Stop();
        engine::gameservices::GameServices::Default().Close();
        engine::PlayerPrefs::Close();
        engine::realtime::App::ResetDefaultInstance();
        Tarn::Shared::WebClient::SetCurrent(nullptr);
    }

    // The catalogue record of a clip that the clip server serves.
    nlohmann::json Record(const std::string& key) const {
        return nlohmann::json{{"uniqueKey", key}, {"url", clips.Url() + "/" + key + ".mp4"}};
    }
    nlohmann::json Records(const std::vector<std::string>& keys) const {
        nlohmann::json records = nlohmann::json::object();
        for (const auto& key : keys) records[key] = Record(key);
        return records;
    }
    static std::string Specials() { return nettest::Catalogue(nettest::kSpecials); }
    static std::string Regular() { return nettest::Catalogue(nettest::kDefaultVideos); }

    // Serves the two categories and the remote configuration and points the backend client at
    // this backend. An empty category leaves the backend not ready until clips are added.
    void UseBackend(const std::vector<std::string>& specials, const std::vector<std::string>& regular,
                    const std::map<std::string, std::string>& config) {
        backend.Start();
        if (!specials.empty()) backend.SetQuietly(Specials(), Records(specials));
        if (!regular.empty()) backend.SetQuietly(Regular(), Records(regular));
        backend.config = config;
        std::ofstream(folder.Path("settings.json")) << backend.Settings();
        engine::realtime::App::SetDefaultPaths({folder.Path("settings.json"), folder.Path("data")});
        engine::realtime::App::ResetDefaultInstance();
        withBackend = true;
    }

    // Watched flags stored from an earlier run, by category and clip key.
    static void StoreWatched(const std::map<std::string, std::vector<std::string>>& watched) {
        GameController::Stats stats;
        for (const auto& [category, keys] : watched)
            for (const auto& key : keys) stats[category].videoStats[key].watched = true;
        engine::PlayerPrefs::SetString(com::Brackenlow::Snortlock::Consts::PLayerPrefs_VideoStats,
                                       engine::JsonConvert::SerializeObject(stats));
        engine::PlayerPrefs::Save();
    }

    // The challenge screen; without a backend the backend is never ready. The start-up flow
    // begins with the first frame.
    void Boot(int loadingPeriod, bool overlayTransitions = true) {
        using namespace com::Brackenlow::Snortlock;
        runtime.reset();
        if (withBackend) engine::realtime::App::ResetDefaultInstance();  // a new run signs in afresh
        runtime = std::make_unique<engine::Runtime>(engine::Runtime::Options{.virtualClock = true});
        marks.clear();
        log.Clear();
        auto* services = engine::GameObject::Create("Services");
        controller = services->AddComponent<GameController>();
        if (withSaveManager) services->AddComponent<SaveManager>();
        if (withBackend) services->AddComponent<FirebaseManager>();
        auto* overlay = engine::GameObject::Create("Loading")->AddComponent<LoadingManager>();
        if (overlayTransitions) {
            overlay->transitionIn = Marked("overlay in");
            overlay->transitionOut = Marked("overlay out");
        }
        controller->transitionInError = Marked("error in");
        controller->transitionOutError = Marked("error out");
        controller->prankVideoPlayer = engine::GameObject::Create("Player")->AddComponent<PrankVideoPlayer>();
        controller->loadingPeriod = loadingPeriod;
        AddStatsScreen();
    }

    // A zero-length transition that notes when it begins.
    Tessarin::DoTweenExtra::Transition* Marked(const std::string& what) {
        auto* transition = engine::GameObject::Create(what)->AddComponent<Tessarin::DoTweenExtra::Transition>();
        transition->duration = 0;
        transition->onBeginEvents.AddListener([this, what] { marks.push_back({what, engine::Time::time()}); });
        return transition;
    }

    // Frames of 1/60 s (virtual), a minute's worth; with a backend the network works in real
    // time meanwhile, so on a loaded machine the frames go on for up to a minute of it.
    bool RunUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (int frame = 0; !done(); ++frame) {
            if (frame >= 60 * 60 && (!withBackend || std::chrono::steady_clock::now() > deadline)) break;
            Frame();
        }
        return done();
    }
    void RunFor(double seconds) {
        for (double end = engine::Time::time() + seconds; engine::Time::time() < end;) Frame();
    }
    bool RunUntilMarks(std::size_t count) {
        return RunUntil([&] { return marks.size() >= count; });
    }
    // Until the analytics events logged so far have reached the backend.
    bool RunUntilAnalyticsSent() {
        return RunUntil([] { return engine::realtime::Analytics::DefaultInstance().QueuedCount() == 0; });
    }

    std::vector<std::string> Sequence() const {
        std::vector<std::string> names;
        for (const auto& mark : marks) names.push_back(mark.what);
        return names;
    }
    int Marks(const std::string& what) const {
        int n = 0;
        for (const auto& mark : marks) n += mark.what == what;
        return n;
    }
    double Between(std::size_t from, std::size_t to) const { return marks.at(to).at - marks.at(from).at; }

    // Log lines equal to text.
    int Lines(const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines()) n += line.text == text;
        return n;
    }
    std::string Playing(const std::string& key) const {
        return "Playing Video: " + GameController::CachePath(folder.Path("cache"), key);
    }
    static std::vector<std::string> Keys(const std::vector<GameController::Prank>& pranks) {
        std::vector<std::string> keys;
        for (const auto& prank : pranks) keys.push_back(prank.video);
        return keys;
    }

    // Clip keys asked from the clip server so far.
    std::vector<std::string> Requested() {
        std::lock_guard lock(clipsMutex_);
        return requested_;
    }
    // Backend analytics events so far; call once nothing is being sent.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& event : backend.events)
            if (event.value("name", "") == name) found.push_back(event.value("params", nlohmann::json()));
        return found;
    }

private:
    void Frame() {
        runtime->Step(1.0 / 60);
        if (withBackend) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void AddStatsScreen() {
        auto* canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject::Create("Promo")->AddComponent<Tarn::CrossPromotion::CrossPromotionManager>();
        engine::GameObject::Create("PromoVideo")->AddComponent<Tarn::CrossPromotion::PromoVideoManager>();
        auto* panel = engine::GameObject::Create("Stats", canvas);
        statsScreen = panel->AddComponent<com::Brackenlow::Snortlock::StatsManager>();
        statsScreen->transitionIn = Marked("stats in");
        statsScreen->transitionOut = Marked("stats out");
        for (auto* label : {&statsScreen->textLaughers, &statsScreen->textNotLaughers,
                            &statsScreen->textLaughersPercent, &statsScreen->textNotLaughersPercent,
                            &statsScreen->textPromo})
            *label = engine::GameObject::Create("Label", panel)->AddComponent<engine::Text>();
    }

    std::mutex clipsMutex_;
    std::vector<std::string> requested_;
};

}  // namespace gametest
