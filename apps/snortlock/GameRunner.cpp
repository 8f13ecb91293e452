#include "apps/snortlock/GameRunner.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/snortlock/Autoplay.h"
#include "apps/snortlock/FrameStats.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/HouseAdSource.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/gameservices/BackendGameServicesRemote.h"
#include "engine/gameservices/GameServices.h"
#include "engine/media/MediaTypes.h"
#include "engine/net/DeepLinks.h"
#include "engine/net/backend/App.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/Localization/Scripts/LocalizationManager.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/share/ShareSheet.h"
#include "engine/time/Time.h"
#include "engine/window/FrameRenderer.h"

namespace snortlock {

namespace fs = std::filesystem;
using engine::Log;

GameRunner::GameRunner() {
    defaults().scene = "Splash";
    defaults().realTime = true;
}
GameRunner::~GameRunner() = default;

std::string GameRunner::Usage() const {
    return "usage: snortlock [--backend URL | SETTINGS_FILE] [--data-dir DIR] [--cache-dir DIR] [--headless]\n"
           "                 [--autoplay N] [--verdicts PATTERN] [--screenshots DIR] [--deep-link LINK]\n"
           "                 [--share-every K] [--time-scale X] [--frame-stats FILE] [--locale CODE]\n"
           "                 [--scene NAME] [--frames N] [--assets DIR] [--size WIDTHxHEIGHT] [--virtual-time]\n"
           "  --autoplay N      play N rounds through the on-screen buttons, then exit\n"
           "  --verdicts P      verdicts of the rounds, cycled: L laughed, N did not (default NL)\n"
           "  --share-every K   autoplay shares from the clip screen every K-th round and from each rate prompt\n"
           "  --time-scale X    run the game's clock X times as fast (autoplayed test runs)\n"
           "  --frame-stats F   write each frame's main-thread milliseconds (and whether a clip played) to F at exit\n"
           "  --locale CODE     start in this language (en, ar, fr), kept as if the player had chosen it\n"
           "  --virtual-time    run headless frames on a 60 fps virtual clock (scene previews)\n";
}

bool GameRunner::ParseOption(const std::string& option, CommandLine& args) {
    if (option == "--backend") return args.Value(option, backendUrl_);
    if (option == "--data-dir") return args.Value(option, dataDir_);
    if (option == "--cache-dir") return args.Value(option, cacheDir_);
    if (option == "--frame-stats") return args.Value(option, frameStatsFile_);
    if (option == "--autoplay") return args.IntValue(option, autoplayRounds_, 1);
    if (option == "--share-every") return args.IntValue(option, shareEvery_, 1);
    if (option == "--time-scale") {
        std::string text;
        if (!args.Value(option, text)) return false;
        char* end = nullptr;
        timeScale_ = std::strtof(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !(timeScale_ >= 0.1f && timeScale_ <= 20.0f))
            args.error = "--time-scale needs a number from 0.1 to 20, not '" + text + "'";
        return args.error.empty();
    }
    if (option == "--deep-link") {
        std::string link;
        if (!args.Value(option, link)) return false;
        deepLink_ = link;
        return true;
    }
    if (option == "--locale") {
        std::string code;
        if (!args.Value(option, code)) return false;
        locale_ = code;
        return true;
    }
    if (option == "--verdicts") {
        if (!args.Value(option, verdicts_)) return false;
        for (char c : verdicts_)
            if (c != 'L' && c != 'N') args.error = "--verdicts takes letters L and N, not '" + verdicts_ + "'";
        return args.error.empty();
    }
    if (!option.starts_with("-") && settingsFile_.empty()) {
        settingsFile_ = option;
        return true;
    }
    return false;
}

bool GameRunner::PrepareBackendSettings(std::string& path) {
    if (!settingsFile_.empty()) {
        path = fs::absolute(settingsFile_).string();
        return true;
    }
    auto embedded = engine::Assets::Resolve("backend-settings.json");
    if (backendUrl_.empty()) {
        path = embedded.value_or("");
        return true;
    }
    // The embedded settings with another address, kept beside the player's data.
    engine::backend::AppOptions options;
    std::string problem = embedded ? engine::backend::AppOptions::Load(*embedded, options) : "missing";
    if (!problem.empty()) {
        Log::Error("GameRunner -> The embedded backend settings are " + problem);
        return false;
    }
    path = dataDir_ + "/backend-settings.json";
    nlohmann::json settings = {{"databaseUrl", backendUrl_},
                               {"apiKey", options.apiKey},
                               {"projectId", options.projectId},
                               {"appId", options.appId}};
    std::ofstream out(path, std::ios::trunc);
    out << settings.dump(2) << "\n";
    out.close();
    ::chmod(path.c_str(), 0600);
    return static_cast<bool>(out);
}

bool GameRunner::Start() {
    if (dataDir_.empty()) dataDir_ = engine::DefaultDataFolder("Snortlock");
    if (cacheDir_.empty()) cacheDir_ = engine::DefaultCacheFolder("Snortlock");
    dataDir_ = fs::absolute(dataDir_).string();
    cacheDir_ = fs::absolute(cacheDir_).string();
    engine::Application::Configure("Snortlock", "1.0.0", cacheDir_, dataDir_);
    if (options().headless) {
        // No sound device is looked for without a display: clips and music play silently.
        engine::MediaOptions::Defaults().audioOutput = "null";
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        // No desktop to open pages in: they are logged. Shares go to the outbox in dataDir_.
        engine::Application::SetUrlOpener({});
    } else {
        engine::ShareSheet::UseClipboard(true);
    }
    engine::Time::SetTimeScale(timeScale_);
    Log::SetFile(dataDir_ + "/snortlock.log");

    if (deepLink_ && engine::net::DeepLinks::SendToRunningInstance(dataDir_, *deepLink_)) {
        Log::Info("GameRunner -> Handed the link to the running game");
        return false;
    }
    deepLinks_ = std::make_unique<engine::net::DeepLinks>(dataDir_);
    if (auto problem = deepLinks_->Listen(); !problem.empty()) Log::Warning("GameRunner -> No deep links: " + problem);
    if (deepLink_) engine::net::DeepLinks::Raise(*deepLink_);

    engine::PlayerPrefs::Open(dataDir_ + "/prefs.db");
    if (locale_) {
        engine::PlayerPrefs::SetString(Tessarin::Localization::LocalizationManager::PlayerPrefsKey, *locale_);
        engine::PlayerPrefs::Save();
    }
    std::string settings;
    if (!PrepareBackendSettings(settings)) return false;
    engine::backend::App::SetDefaultPaths({settings, dataDir_});
    // House ads come from the same server as the game's data.
    engine::backend::AppOptions backend;
    if (engine::backend::AppOptions::Load(settings, backend).empty())
        engine::ads::AdNetwork::SetSource(std::make_shared<engine::ads::HouseAdSource>(backend.databaseUrl));
    auto& services = engine::gameservices::GameServices::Default();
    services.SetRemote(std::make_shared<engine::gameservices::BackendGameServicesRemote>(
        engine::backend::App::DefaultInstance()));
    services.Open(dataDir_ + "/gameservices.db");

    if (autoplayRounds_ > 0)
        autoplay_ = std::make_unique<Autoplay>(autoplayRounds_, verdicts_, shareEvery_,
                                               options().screenshots.empty() ? nullptr : &renderer().Capture());
    if (!frameStatsFile_.empty()) {
        frameStats_ = std::make_unique<FrameStats>();
        runtime().AddFrameHook(engine::FramePhase::EndOfFrame, [this] { frameStats_->EndFrame(); });
    }
    return true;
}

void GameRunner::BeforeFrame(int frame) {
    if (frameStats_) frameStats_->BeginFrame(autoplay_ && autoplay_->ClipPlaying());
    if (!autoplay_) return;
    autoplay_->Tick();
    if (autoplay_->Done()) runtime().Quit();
}

int GameRunner::Finish(int exitCode) {
    if (autoplay_ && exitCode == 0) exitCode = autoplay_->ExitCode();
    if (frameStats_ && !frameStats_->Write(frameStatsFile_))
        Log::Error("GameRunner -> The frame times could not be written to " + frameStatsFile_);
    engine::gameservices::GameServices::Default().Close();
    engine::PlayerPrefs::Close();
    return exitCode;
}

}  // namespace snortlock
