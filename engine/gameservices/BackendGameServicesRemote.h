#pragma once
#include "engine/gameservices/GameServicesRemote.h"

namespace engine::realtime {
class App;
}

namespace engine::gameservices {

// Game-services records in the backend's realtime database, each player under their own id:
// "gameServices/<uid>/achievements/<id>" = true and "gameServices/<uid>/leaderboards/<board>"
// = the best score (raised by a transaction, never lowered).
class BackendGameServicesRemote final : public GameServicesRemote {
public:
    explicit BackendGameServicesRemote(realtime::App& app) : app_(&app) {}

    static std::string AchievementPath(const std::string& uid, const std::string& id);
    static std::string LeaderboardPath(const std::string& uid, const std::string& board);

    // A signed-in player.
    bool Ready() const override;
    void SendAchievement(const std::string& id, Done done) override;
    void SendScore(const std::string& board, std::int64_t best, Done done) override;
    void After(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    std::string PlayerId() const;

    realtime::App* app_;
};

}  // namespace engine::gameservices
