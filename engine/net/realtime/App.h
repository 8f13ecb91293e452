#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"
#include "engine/net/Task.h"
#include "engine/net/realtime/AppOptions.h"
#include "engine/net/realtime/ClientStore.h"

namespace engine::realtime {

class Auth;
class Database;
class RemoteConfig;
class Analytics;
class Messaging;

enum class DependencyStatus { Available, UnavailableSettingsMissing, UnavailableSettingsInvalid, UnavailableDataFolder };
const char* ToString(DependencyStatus status);

// One backend client: its settings, its durable store and its services. The game uses the
// default instance; tests make as many as they need, each with its own data folder.
class App {
public:
    struct Paths {
        std::string settingsFile;
        std::string dataFolder;
    };
    // SNORTLOCK_DATA_DIR (else the application's persistent data folder, else
    // $XDG_DATA_HOME/snortlock or ~/.local/share/snortlock) and
    // SNORTLOCK_BACKEND_SETTINGS (else backend-settings.json in the data folder).
    static Paths DefaultPaths();
    // Must be called before the default instance is first used to take effect.
    static void SetDefaultPaths(Paths paths);
    static App& DefaultInstance();
    // Drops the default instance; the next DefaultInstance() makes a new one from the default
    // paths (tests and tools that point the game at another backend).
    static void ResetDefaultInstance();
    // 32 random hex digits (installation ids, write ids).
    static std::string NewRandomId();

    explicit App(Paths paths, net::HttpClient& http = net::HttpClient::Default());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Reads the settings and opens the store (once); on success starts the push stream and
    // resumes the durable queues. The result arrives on the main thread.
    net::Task<DependencyStatus> CheckAndFixDependenciesAsync();
    // The same check, synchronously (main thread).
    DependencyStatus Status();
    // Why the check failed (paths and reasons), empty when available.
    const std::string& StatusDetail() const { return detail_; }
    bool IsAvailable() { return Status() == DependencyStatus::Available; }

    const AppOptions& Options() const { return options_; }
    const Paths& GetPaths() const { return paths_; }
    ClientStore& Store() { return store_; }
    net::HttpClient& Http() { return http_; }
    // A random id made at the first start and kept in the store.
    const std::string& InstallationId() const { return installationId_; }

    Auth& GetAuth() { return *auth_; }
    Database& GetDatabase() { return *database_; }
    RemoteConfig& GetRemoteConfig() { return *config_; }
    Analytics& GetAnalytics() { return *analytics_; }
    Messaging& GetMessaging() { return *messaging_; }

    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    // The time of day the client goes by (how old a stored write is); tests move it.
    std::chrono::system_clock::time_point Now() const { return clock_(); }
    void SetClock(WallClock clock) { clock_ = std::move(clock); }

private:
    DependencyStatus Initialize();

    Paths paths_;
    net::HttpClient& http_;
    bool checked_ = false;
    DependencyStatus status_ = DependencyStatus::UnavailableSettingsMissing;
    std::string detail_;
    AppOptions options_;
    ClientStore store_;
    std::string installationId_;
    std::unique_ptr<Auth> auth_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<RemoteConfig> config_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Messaging> messaging_;
    WallClock clock_ = [] { return std::chrono::system_clock::now(); };
};

}  // namespace engine::realtime
