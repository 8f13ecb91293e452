/*
 * Supplies the panel's rows from the best scores held by the default game services, in the order
 * the boards are listed.
 */
#include "engine/gameservices/LeaderboardPanel.h"

#include "engine/core/Format.h"
#include "engine/gameservices/GameServices.h"

namespace engine::gameservices {

ENGINE_COMPONENT(LeaderboardPanel);

void LeaderboardPanel::Reflect(TypeBuilder<LeaderboardPanel>& t) {
    t.Inherit<GameServicesPanel>()
        .Field("leaderboards", &LeaderboardPanel::leaderboards)
        .Field("noScoreText", &LeaderboardPanel::noScoreText);
}

std::vector<GameServicesPanel::Row> LeaderboardPanel::Rows() const {
    std::vector<Row> rows;
    for (const Entry& entry : leaderboards) {
        auto best = GameServices::Default().BestScore(entry.id);
        // Having a score is what counts, not its size: a best of 0 is still shown as reached.
        rows.push_back({entry.Shown(), best ? Format("{0:N0}", *best) : noScoreText,
                        best.has_value()});
    }
    return rows;
}

}  // namespace engine::gameservices
