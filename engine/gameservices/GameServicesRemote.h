#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace engine::gameservices {

// Where the game-services records go when the backend can be reached. Completions and
// delayed work run on the main thread, never inside the call that asked for them.
class GameServicesRemote {
public:
    // Empty when stored, else why not.
    using Done = std::function<void(const std::string& error)>;

    virtual ~GameServicesRemote() = default;
    // False while the player cannot write yet (not signed in, no backend settings).
    virtual bool Ready() const = 0;
    virtual void SendAchievement(const std::string& id, Done done) = 0;
    // The board keeps the best score it was ever sent.
    virtual void SendScore(const std::string& board, std::int64_t best, Done done) = 0;
    virtual void After(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace engine::gameservices
