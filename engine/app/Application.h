#pragma once
#include <string>
#include <vector>

#include "engine/core/StaticEvent.h"

namespace engine {

// What the platform tells the game about itself and does for it.
class Application {
public:
    static const std::string& productName();
    static const std::string& version();
    // "LinuxPlayer" on this build.
    static const std::string& platform();
    static const std::string& temporaryCachePath();
    static const std::string& persistentDataPath();

    // Set by the app at start (folders are created when missing).
    static void Configure(std::string productName, std::string version, std::string cachePath, std::string dataPath);

    // Opens an address with the desktop's handler. The address is one argument of the
    // command, never parsed by a shell. Returns false when no handler could be started.
    static bool OpenURL(const std::string& url);
    // Raised on the main thread, with the reason in words, when an address could not be opened:
    // no handler to start, or the handler said it failed. Also logged as an error.
    static inline StaticEvent<const std::string&> OnUrlOpenFailed;
    // The program OpenURL runs (default "xdg-open"); tests point it at a recorder. Empty: the
    // address is only logged, for runs without a desktop.
    static void SetUrlOpener(std::vector<std::string> commandPrefix);


private:
    static void OpenFailed(const std::string& reason);
};

// Empty when `folder` exists (it is made when missing) and a file can be written in it;
// otherwise why not, in words ("Not a directory", "Permission denied").
std::string FolderProblem(const std::string& folder);

// Default per-user folders: $XDG_CACHE_HOME/<product> and $XDG_DATA_HOME/<product>.
std::string DefaultCacheFolder(const std::string& product);
std::string DefaultDataFolder(const std::string& product);

}  // namespace engine
