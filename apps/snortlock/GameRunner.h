#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/snortlock/DataFolderLock.h"
#include "apps/snortlock/Runner.h"

namespace engine::net {
class DeepLinks;
}

namespace snortlock {

class Autoplay;
class FrameStats;

// The game: the runner with the game's folders, its backend and its preference store, and
// optionally autoplay.
// Its options are listed by --help.
// Headless runs keep real time here: clips, downloads and the backend run at their own pace.
class GameRunner : public Runner {
public:
    GameRunner();
    ~GameRunner() override;

protected:
    bool ParseOption(const std::string& option, CommandLine& args) override;
    std::string Usage() const override;
    std::string OptionHelp() const override;
    bool Start() override;
    void BeforeFrame(int frame) override;
    int Finish(int exitCode) override;

private:
    // The settings file the backend client reads: the given one, one written for --backend,
    // or the embedded default.
    bool PrepareBackendSettings(std::string& path);
    // An http:// or https:// address with a host.
    static bool IsHttpAddress(const std::string& url);

    DataFolderLock dataLock_;  // held from the start to the process's end
    std::string backendUrl_;
    std::string settingsFile_;
    std::string dataDir_;
    std::string cacheDir_;
    int autoplayRounds_ = 0;
    int giveUpSeconds_ = 120;
    std::string verdicts_;
    int shareEvery_ = 0;
    float timeScale_ = 1;
    std::optional<std::string> deepLink_;
    std::optional<std::string> locale_;
    // The languages of the game, as the flag button cycles them.
    static constexpr std::array<std::string_view, 3> kLocales{"en", "ar", "fr"};
    bool linkHandedOver_ = false;
    std::unique_ptr<Autoplay> autoplay_;
    std::string frameStatsFile_;
    std::unique_ptr<FrameStats> frameStats_;
    std::unique_ptr<engine::net::DeepLinks> deepLinks_;
};

}  // namespace snortlock
