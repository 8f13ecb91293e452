#include "engine/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/scene/Runtime.h"

extern char** environ;

namespace engine {
namespace {
struct State {
    std::string product = "Snortlock";
    std::string version = "1.0.0";
    std::string platform = "LinuxPlayer";
    std::string cache = std::filesystem::temp_directory_path().string() + "/Snortlock";
    std::string data = std::filesystem::temp_directory_path().string() + "/Snortlock-data";
    std::vector<std::string> opener{"xdg-open"};
};
State& state() {
    static State s;
    return s;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one; both fall back to the temporary folder.
    return home && *home ? home : std::filesystem::temp_directory_path().string();
}
}  // namespace

const std::string& Application::productName() { return state().product; }
const std::string& Application::version() { return state().version; }
const std::string& Application::platform() { return state().platform; }
const std::string& Application::temporaryCachePath() { return state().cache; }
const std::string& Application::persistentDataPath() { return state().data; }
void Application::Configure(std::string productName, std::string version, std::string cachePath, std::string dataPath) {
    auto& s = state();
    s.product = std::move(productName);
    s.version = std::move(version);
    s.cache = std::move(cachePath);
    s.data = std::move(dataPath);
    std::error_code ec;
    std::filesystem::create_directories(s.cache, ec);
    if (ec) Log::Error("Application -> cannot create the cache folder " + s.cache + ": " + ec.message());
    std::filesystem::create_directories(s.data, ec);
    if (ec) Log::Error("Application -> cannot create the data folder " + s.data + ": " + ec.message());
}

std::string FolderProblem(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    // mkstemp replaces the six X's in place, so afterwards probe names the real file that unlink
    // removes.
    std::string probe = folder + "/.write-probe-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

void Application::OpenFailed(const std::string& reason) {
    Log::Error("Application -> Cannot open the address: " + reason);
    OnUrlOpenFailed.Raise(reason);
}

void Application::SetUrlOpener(std::vector<std::string> commandPrefix) { state().opener = std::move(commandPrefix); }

bool Application::OpenURL(const std::string& url) {
    std::vector<std::string> args = state().opener;
    if (args.empty()) {
        Log::Info("Application -> Opening " + url);
        return true;
    }
    args.push_back(url);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        OpenFailed("no '" + args[0] + "' to run (" + std::strerror(rc) + ")");
        return false;
    }
    // Reap the opener in the background so it leaves no zombie; its verdict comes back to the
    // main thread, where the player can be told.
    std::thread([pid, opener = args[0]] {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        MainThread::Post([reason = "'" + opener + "' failed with status " + std::to_string(code)] { OpenFailed(reason); });
    }).detach();
    return true;
}

std::string DefaultCacheFolder(const std::string& product) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // With the variable unset or empty, HOME=/home/player and product "Snortlock" give
    // /home/player/.cache/Snortlock.
    return (xdg && *xdg ? std::string(xdg) : Home() + "/.cache") + "/" + product;
}

std::string DefaultDataFolder(const std::string& product) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    return (xdg && *xdg ? std::string(xdg) : Home() + "/.local/share") + "/" + product;
}

}  // namespace engine
