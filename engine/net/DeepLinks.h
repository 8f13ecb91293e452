#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/StaticEvent.h"

namespace engine::net {

struct DeepLinkEventArgs {
    std::string Url;
};

// Deep links: one given on the command line ("--deep-link URL"), and ones handed over by
// later starts of the game through an owner-only Unix socket in the data folder. Each raises
// DeepLinkReceived on the main thread; a link that arrives before anyone listens waits for
// the first Subscribe.
class DeepLinks {
public:
    static inline StaticEvent<const DeepLinkEventArgs&> DeepLinkReceived;

    // Subscribes and hands over the links that arrived with nobody listening.
    static std::uint64_t Subscribe(std::function<void(const DeepLinkEventArgs&)> handler);
    static std::optional<std::string> FromCommandLine(int argc, const char* const* argv);
    // True when an instance listening in dataFolder took the link.
    static bool SendToRunningInstance(const std::string& dataFolder, const std::string& link);
    // A link we pass on: a scheme, at most 4 KiB, no control characters.
    static bool IsAcceptable(const std::string& link);
    // Raises the event on the main thread (from any thread).
    static void Raise(const std::string& link);

    explicit DeepLinks(std::string dataFolder);
    ~DeepLinks();
    DeepLinks(const DeepLinks&) = delete;
    DeepLinks& operator=(const DeepLinks&) = delete;

    // Starts listening; empty on success, else why not.
    std::string Listen();

private:
    void Accepting();

    std::string socketPath_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace engine::net
