/*
 * Owns one backend client: its settings, its store and the services that share them through a
 * reference to the App. The first Status() call runs Initialize, and its verdict is kept for the
 * life of the object. CheckAndFixDependenciesAsync builds on that and sets the services going. The
 * default instance sits in a static slot and is made on first use from DefaultPaths.
 */
#include "engine/net/realtime/App.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/net/realtime/Analytics.h"
#include "engine/net/realtime/Auth.h"
#include "engine/net/realtime/Database.h"
#include "engine/net/realtime/Messaging.h"
#include "engine/net/realtime/RemoteConfig.h"

namespace engine::realtime {
namespace {

constexpr const char* kInstallationKey = "installation.id";

std::mutex g_defaultMutex;
// Empty until SetDefaultPaths is called; from then on it wins over the environment variables.
std::optional<App::Paths> g_defaultPaths;

// Made after the default HTTP client, so that at exit the app (whose streams cancel their
// requests) goes first.
std::unique_ptr<App>& DefaultSlot() {
    net::HttpClient::Default();
    static std::unique_ptr<App> slot;
    return slot;
}

// An unset variable reads as empty, so callers treat unset and empty alike; building a string from
// getenv's null would be undefined.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// Each digit carries 4 random bits, 128 in all, so ids made on different machines need no
// coordination to stay distinct.
std::string App::NewRandomId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[digit(device)];
    return id;
}

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableSettingsMissing: return "UnavailableSettingsMissing";
        case DependencyStatus::UnavailableSettingsInvalid: return "UnavailableSettingsInvalid";
        case DependencyStatus::UnavailableDataFolder: return "UnavailableDataFolder";
    }
    return "Unknown";
}

App::Paths App::DefaultPaths() {
    std::lock_guard lock(g_defaultMutex);
    if (g_defaultPaths) return *g_defaultPaths;
    Paths paths;
    paths.dataFolder = Env("SNORTLOCK_DATA_DIR");
    if (paths.dataFolder.empty()) paths.dataFolder = Application::persistentDataPath();
    if (paths.dataFolder.empty()) {
        std::string base = Env("XDG_DATA_HOME");
        // With HOME unset as well, the folder becomes ./snortlock, relative to the working
        // directory.
        if (base.empty()) base = Env("HOME").empty() ? "." : Env("HOME") + "/.local/share";
        paths.dataFolder = base + "/snortlock";
    }
    paths.settingsFile = Env("SNORTLOCK_BACKEND_SETTINGS");
    // Needs dataFolder settled first, since the settings file defaults to a place inside it.
    if (paths.settingsFile.empty()) paths.settingsFile = paths.dataFolder + "/backend-settings.json";
    return paths;
}

void App::SetDefaultPaths(Paths paths) {
    std::lock_guard lock(g_defaultMutex);
    g_defaultPaths = std::move(paths);
}

App& App::DefaultInstance() {
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<App>(DefaultPaths());
    return *slot;
}

// References taken earlier from DefaultInstance() dangle after this.
void App::ResetDefaultInstance() { DefaultSlot().reset(); }

// Members are initialised in the order of their declaration: options_ and store_ exist before the
// services, but clock_ comes after them, so a service's constructor must not call Now().
App::App(Paths paths, net::HttpClient& http)
    : paths_(std::move(paths)),
      http_(http),
      auth_(std::make_unique<Auth>(*this)),
      database_(std::make_unique<Database>(*this)),
      config_(std::make_unique<RemoteConfig>(*this)),
      analytics_(std::make_unique<Analytics>(*this)),
      messaging_(std::make_unique<Messaging>(*this)) {}

// Services go first: their pending callbacks are guarded, the store must outlive them.
App::~App() {
    // The reverse of the order they were made in. auth_ goes last because other services reach for
    // it, as Analytics does for its token.
    messaging_.reset();
    analytics_.reset();
    config_.reset();
    database_.reset();
    auth_.reset();
}

DependencyStatus App::Status() {
    if (!checked_) {
        // Set before Initialize() so that a nested Status() call returns instead of starting over.
        // A failure is remembered too: corrected settings need a new App.
        checked_ = true;
        status_ = Initialize();
        if (status_ != DependencyStatus::Available) Log::Error("Backend -> " + detail_);
    }
    return status_;
}

DependencyStatus App::Initialize() {
    std::string error = AppOptions::Load(paths_.settingsFile, options_);
    if (!error.empty()) {
        detail_ = error;
        // Depends on the wording of AppOptions::Load, whose text ends this way only when the file
        // cannot be opened. Other errors, from broken JSON to a bad timeout, count as invalid
        // settings.
        return error.ends_with("is missing") ? DependencyStatus::UnavailableSettingsMissing
                                             : DependencyStatus::UnavailableSettingsInvalid;
    }
    std::error_code ec;
    std::filesystem::create_directories(paths_.dataFolder, ec);
    // An existing folder is no error for create_directories; the second test makes sure that what
    // stands at the path is a folder.
    if (ec || !std::filesystem::is_directory(paths_.dataFolder)) {
        detail_ = "cannot create the data folder " + paths_.dataFolder;
        return DependencyStatus::UnavailableDataFolder;
    }
    ::chmod(paths_.dataFolder.c_str(), 0700);
    error = store_.Open(paths_.dataFolder + "/backend-client.sqlite");
    if (!error.empty()) {
        detail_ = error;
        return DependencyStatus::UnavailableDataFolder;
    }
    auto id = store_.Get(kInstallationKey);
    // An empty stored id counts as none and is replaced.
    if (!id || id->empty()) {
        installationId_ = NewRandomId();
        store_.Put(kInstallationKey, installationId_);
    } else {
        installationId_ = *id;
    }
    config_->Load();
    return DependencyStatus::Available;
}

net::Task<DependencyStatus> App::CheckAndFixDependenciesAsync() {
    DependencyStatus status = Status();
    // Status() and IsAvailable() do not start these; code that only asks for availability gets an
    // open store, but no push stream and no resumed writes.
    if (status == DependencyStatus::Available) {
        messaging_->Start();
        database_->ResumePending();
        analytics_->Flush();
    }
    return net::TaskSource<DependencyStatus>::FromResult(status);
}

}  // namespace engine::realtime
