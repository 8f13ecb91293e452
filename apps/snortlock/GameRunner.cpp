/*
 * Turns the command line into a configured game. ParseOption only stores and checks values; Start
 * uses them to settle the folders, take the data folder's lock and then open the log, preferences,
 * backend and game services inside it. BeforeFrame drives autoplay and frame timing while the game
 * runs, and Finish writes the timings, closes the stores and settles the exit code. The order
 * within Start matters, since later steps read paths and stores set up by earlier ones.
 */
#include "apps/snortlock/GameRunner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/snortlock/Autoplay.h"
#include "apps/snortlock/FrameStats.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/HouseAdSource.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/gameservices/BackendGameServicesRemote.h"
#include "engine/gameservices/GameServices.h"
#include "engine/media/MediaTypes.h"
#include "engine/net/DeepLinks.h"
#include "engine/net/realtime/App.h"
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
// The members filled by make_unique can be destroyed only where their types are complete, as they
// are here.
GameRunner::~GameRunner() = default;

std::string GameRunner::Usage() const {
    return "usage: snortlock [--backend URL | SETTINGS_FILE] [--data-dir DIR] [--cache-dir DIR] [--headless]\n"
           "                 [--autoplay N] [--verdicts PATTERN] [--give-up SECONDS] [--share-every K]\n"
           "                 [--time-scale X] [--screenshots DIR] [--screenshot-every K]\n"
           "                 [--deep-link LINK] [--frame-stats FILE] [--locale CODE] [--log-level LEVEL]\n"
           "                 [--scene NAME] [--frames N] [--assets DIR] [--size WIDTHxHEIGHT] [--virtual-time]\n"
           "                 [--help] [--version]\n";
}

std::string GameRunner::OptionHelp() const {
    return "  --backend URL        play against the backend at this http(s) address\n"
           "  SETTINGS_FILE        or read the backend's settings from this JSON file\n"
           "                       (default: the embedded settings, a local backend)\n"
           "  --data-dir DIR       the player's preferences, game-services records, backend store,\n"
           "                       promotion videos and snortlock.log\n"
           "  --cache-dir DIR      the downloaded clips\n"
           "  --autoplay N         play N rounds through the on-screen buttons, then exit (0 when all\n"
           "                       were played, 3 when play stopped making progress)\n"
           "  --verdicts P         verdicts of the rounds, cycled: L laughed, N did not (default NL)\n"
           "  --give-up SECONDS    autoplay gives up after this long without a round played\n"
           "                       (default 120; retries do not count as progress)\n"
           "  --share-every K      autoplay shares from the clip screen every K-th round and from each\n"
           "                       rate prompt\n"
           "  --time-scale X       run the game's clock X times as fast (autoplayed test runs)\n"
           "  --deep-link LINK     open the game with this link (handed to a running game if there is one)\n"
           "  --frame-stats FILE   write each frame's main-thread milliseconds (and whether a clip\n"
           "                       played) to FILE at exit\n"
           "  --locale CODE        start in this language (en, ar, fr), kept as if the player had chosen it\n" +
           Runner::OptionHelp();
}

// The result alone does not tell whether an option was accepted. An unknown option gives false
// with args.error empty, a missing value gives false with it set, and a refused address or
// settings file gives true with it set, so a caller has to look at args.error too.
bool GameRunner::ParseOption(const std::string& option, CommandLine& args) {
    if (option == "--backend") {
        if (!args.Value(option, backendUrl_)) return false;
        if (!IsHttpAddress(backendUrl_)) args.error = "--backend needs an http:// or https:// address, not '" + backendUrl_ + "'";
        return true;
    }
    if (option == "--data-dir") return args.Value(option, dataDir_);
    if (option == "--cache-dir") return args.Value(option, cacheDir_);
    if (option == "--frame-stats") return args.Value(option, frameStatsFile_);
    if (option == "--autoplay") return args.IntValue(option, autoplayRounds_, 1);
    if (option == "--give-up") return args.IntValue(option, giveUpSeconds_, 1);
    if (option == "--share-every") return args.IntValue(option, shareEvery_, 1);
    if (option == "--time-scale") {
        std::string text;
        if (!args.Value(option, text)) return false;
        char* end = nullptr;
        timeScale_ = std::strtof(text.c_str(), &end);
        // The first test catches text with no number in it, the second anything left over, as in
        // "2x". The range is written as a negated condition so that "nan", for which both
        // comparisons are false, is refused as well.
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
        // "EN" is accepted and kept as "en". The unsigned char matters because tolower is
        // undefined for negative values.
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(kLocales.begin(), kLocales.end(), code) == kLocales.end())
            args.error = "--locale takes en, ar or fr, not '" + code + "'";
        locale_ = code;
        return args.error.empty();
    }
    if (option == "--verdicts") {
        if (!args.Value(option, verdicts_)) return false;
        // An empty pattern passes this loop; Autoplay replaces it with its default.
        for (char c : verdicts_)
            if (c != 'L' && c != 'N') args.error = "--verdicts takes letters L and N, not '" + verdicts_ + "'";
        return args.error.empty();
    }
    // Only the first bare word is taken as the settings file. A second one falls through and is
    // reported as unknown. The file is opened here just to find out early whether it can be read.
    if (!option.starts_with("-") && settingsFile_.empty()) {
        settingsFile_ = option;
        if (std::ifstream probe(settingsFile_); !probe)
            args.error = "the settings file '" + settingsFile_ + "' cannot be read: " + std::strerror(errno);
        return true;
    }
    return false;
}

bool GameRunner::IsHttpAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"})
        if (url.starts_with(scheme)) {
            std::string rest = url.substr(std::strlen(scheme));
            std::string host = rest.substr(0, rest.find_first_of("/?#"));
            return !host.empty() && host.find_first_of(" \t\r\n") == std::string::npos && host.front() != ':';
        }
    return false;
}

// Chooses the settings in a fixed order: a settings file wins even when an address was given too,
// then come the embedded settings as they are, then a copy of them with the address replaced.
// Needs dataDir_ to be absolute and usable already, so Start calls it late. False means that the
// copy could not be made; absent embedded settings without an address give an empty path and true.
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
    engine::realtime::AppOptions options;
    // Load reports success as an empty string, so an absent file is given a text of its own to
    // fail the same test.
    std::string problem = embedded ? engine::realtime::AppOptions::Load(*embedded, options) : "missing";
    if (!problem.empty()) {
        Log::Error("GameRunner -> The embedded backend settings are " + problem);
        return false;
    }
    path = dataDir_ + "/backend-settings.json";
    // Only the address comes from the command line; the other three values are carried over from
    // the embedded settings.
    nlohmann::json settings = {{"databaseUrl", backendUrl_},
                               {"apiKey", options.apiKey},
                               {"projectId", options.projectId},
                               {"appId", options.appId}};
    std::ofstream out(path, std::ios::trunc);
    out << settings.dump(2) << "\n";
    // Closing flushes the buffer, so a full disk shows up in the stream's state only now; testing
    // it earlier could miss the failure.
    out.close();
    ::chmod(path.c_str(), 0600);
    if (!out) std::fprintf(stderr, "snortlock: the backend settings could not be written to %s\n", path.c_str());
    return static_cast<bool>(out);
}

// False means that no game is to run, which is not always a failure: when the link was handed
// over, linkHandedOver_ is set as well and Finish turns the result into 0. Problems found before
// the log file is set go to stderr.
bool GameRunner::Start() {
    if (dataDir_.empty()) dataDir_ = engine::DefaultDataFolder("Snortlock");
    if (cacheDir_.empty()) cacheDir_ = engine::DefaultCacheFolder("Snortlock");
    // Made absolute before anything is built on them, so the paths stay right even if the working
    // directory changes.
    dataDir_ = fs::absolute(dataDir_).string();
    cacheDir_ = fs::absolute(cacheDir_).string();
    // Every store lives in the data folder: without it nothing the player does would last.
    if (std::string problem = engine::FolderProblem(dataDir_); !problem.empty()) {
        std::fprintf(stderr,
                     "snortlock: the data folder %s cannot be written (%s); it holds the preferences, the "
                     "game-services records, the backend client's store and the log (see --data-dir)\n",
                     dataDir_.c_str(), problem.c_str());
        return false;
    }
    // Taken before the log, preferences and other stores are opened, so a second game stops here
    // without touching the first one's files. The lock is a member and lasts as long as this
    // runner.
    if (std::string held = dataLock_.Take(dataDir_); !held.empty()) {
        // A game started to open a link gives it to the game that holds the folder.
        if (deepLink_ && engine::net::DeepLinks::SendToRunningInstance(dataDir_, *deepLink_)) {
            std::fprintf(stderr, "snortlock: handed the link to the running game\n");
            linkHandedOver_ = true;
            return false;
        }
        std::fprintf(stderr,
                     "snortlock: the data folder %s is in use (%s); one game at a time may play on it, or the "
                     "player's counts would be saved over each other (see --data-dir)\n",
                     dataDir_.c_str(), held.c_str());
        return false;
    }
    engine::Application::Configure("Snortlock", Version(), cacheDir_, dataDir_);
    // The last argument of setenv is 0, so a sound driver already chosen in the environment is
    // kept.
    if (options().headless) {
        // No sound device is looked for without a display: clips and music play silently.
        engine::MediaOptions::Defaults().audioOutput = "null";
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        // No desktop to open pages in: they are logged. Shares go to the outbox in dataDir_.
        engine::Application::SetUrlOpener({});
    } else {
        engine::ShareSheet::UseClipboard(true);
        if (engine::AudioDevice::Open() && engine::AudioDevice::Silent()) {
            // Found once, here: without it every clip and promotion player would probe for a
            // device again and print the sound libraries' complaints each time.
            engine::MediaOptions::Defaults().audioOutput = "null";
        }
    }
    engine::Time::SetTimeScale(timeScale_);
    Log::SetFile(dataDir_ + "/snortlock.log");

    deepLinks_ = std::make_unique<engine::net::DeepLinks>(dataDir_);
    // Failing to listen is only a warning: the game still starts, and a link given on its own
    // command line is still raised below.
    if (auto problem = deepLinks_->Listen(); !problem.empty()) Log::Warning("GameRunner -> No deep links: " + problem);
    if (deepLink_) engine::net::DeepLinks::Raise(*deepLink_);

    engine::PlayerPrefs::Open(dataDir_ + "/prefs.db");
    // Written under the localization manager's own key and saved at once, so the choice outlasts
    // this run. The preferences must be open by now.
    if (locale_) {
        engine::PlayerPrefs::SetString(Tessarin::Localization::LocalizationManager::PlayerPrefsKey, *locale_);
        engine::PlayerPrefs::Save();
    }
    std::string settings;
    if (!PrepareBackendSettings(settings)) return false;
    // The paths have to be in place before DefaultInstance is called below for the game services.
    engine::realtime::App::SetDefaultPaths({settings, dataDir_});
    // House ads come from the same server as the game's data.
    engine::realtime::AppOptions backend;
    // Settings that fail to load leave the ad source as it was and do not stop the start.
    if (engine::realtime::AppOptions::Load(settings, backend).empty())
        engine::ads::AdNetwork::SetSource(std::make_shared<engine::ads::HouseAdSource>(backend.databaseUrl));
    auto& services = engine::gameservices::GameServices::Default();
    services.SetRemote(std::make_shared<engine::gameservices::BackendGameServicesRemote>(
        engine::realtime::App::DefaultInstance()));
    services.Open(dataDir_ + "/gameservices.db");

    // Zero rounds means no autoplay. It is created after the stores are open, so their opening
    // does not count towards its give-up time. Without a screenshots folder it gets a null capture
    // and its Shoot calls do nothing.
    if (autoplayRounds_ > 0)
        autoplay_ = std::make_unique<Autoplay>(autoplayRounds_, verdicts_, shareEvery_,
                                               options().screenshots.empty() ? nullptr : &renderer().Capture(),
                                               giveUpSeconds_);
    if (!frameStatsFile_.empty()) {
        frameStats_ = std::make_unique<FrameStats>();
        // The hook reaches frameStats_ through this runner, so both must exist for as long as
        // frames are run.
        runtime().AddFrameHook(engine::FramePhase::EndOfFrame, [this] { frameStats_->EndFrame(); });
    }
    return true;
}

void GameRunner::BeforeFrame(int frame) {
    // Called before Tick, so autoplay's own work is part of the measured time. The clip mark is
    // read before Tick too: the frame in which a verdict is chosen still counts as one with a clip
    // playing.
    if (frameStats_) frameStats_->BeginFrame(autoplay_ && autoplay_->ClipPlaying());
    if (!autoplay_) return;
    autoplay_->Tick();
    if (autoplay_->Done()) runtime().Quit();
}

// Autoplay's code replaces only a zero: a run that ended with 0 after autoplay gave up returns 3,
// while another failure code is kept. After a handover nothing needs closing, because Start
// returned before it opened any store.
int GameRunner::Finish(int exitCode) {
    if (linkHandedOver_) return 0;  // the running game has the link: this one's work is done
    if (autoplay_ && exitCode == 0) exitCode = autoplay_->ExitCode();
    if (autoplay_ && autoplay_->ExitCode() != 0)
        std::fprintf(stderr, "snortlock: autoplay gave up after %d of %d rounds: no round was played for %d seconds\n",
                     autoplay_->RoundsPlayed(), autoplayRounds_, giveUpSeconds_);
    // Timings that cannot be written are logged but leave the exit code alone.
    if (frameStats_ && !frameStats_->Write(frameStatsFile_))
        Log::Error("GameRunner -> The frame times could not be written to " + frameStatsFile_);
    engine::gameservices::GameServices::Default().Close();
    engine::PlayerPrefs::Close();
    return exitCode;
}

}  // namespace snortlock
