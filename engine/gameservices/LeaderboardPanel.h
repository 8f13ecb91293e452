#pragma once
#include "engine/gameservices/GameServicesPanel.h"

namespace engine::gameservices {

// The player's best score on each leaderboard.
class LeaderboardPanel : public GameServicesPanel {
public:
    std::vector<Entry> leaderboards;
    // Shown for a board without a score yet.
    std::string noScoreText = "-";

    static void Reflect(TypeBuilder<LeaderboardPanel>& t);

protected:
    std::vector<Row> Rows() const override;
};

}  // namespace engine::gameservices
