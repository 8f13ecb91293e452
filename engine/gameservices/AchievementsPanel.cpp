/*
 * Lists the panel's fields for reflection and builds one row per configured entry, in their order,
 * with the state read from the default GameServices at each call.
 */
#include "engine/gameservices/AchievementsPanel.h"

#include "engine/gameservices/GameServices.h"

namespace engine::gameservices {

ENGINE_COMPONENT(AchievementsPanel);

void AchievementsPanel::Reflect(TypeBuilder<AchievementsPanel>& t) {
    t.Inherit<GameServicesPanel>()
        .Field("achievements", &AchievementsPanel::achievements)
        .Field("unlockedText", &AchievementsPanel::unlockedText)
        .Field("lockedText", &AchievementsPanel::lockedText);
}

std::vector<GameServicesPanel::Row> AchievementsPanel::Rows() const {
    std::vector<Row> rows;
    for (const Entry& entry : achievements) {
        // An id without a record reads as locked, so a mistyped one shows the locked text and no
        // error.
        bool unlocked = GameServices::Default().IsUnlocked(entry.id);
        rows.push_back({entry.Shown(), unlocked ? unlockedText : lockedText, unlocked});
    }
    return rows;
}

}  // namespace engine::gameservices
