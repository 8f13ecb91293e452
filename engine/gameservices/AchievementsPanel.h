#pragma once
#include "engine/gameservices/GameServicesPanel.h"

namespace engine::gameservices {

// The player's achievements, each shown as unlocked or locked.
class AchievementsPanel : public GameServicesPanel {
public:
    std::vector<Entry> achievements;
    std::string unlockedText = "Unlocked";
    std::string lockedText = "Locked";

    static void Reflect(TypeBuilder<AchievementsPanel>& t);

protected:
    std::vector<Row> Rows() const override;
};

}  // namespace engine::gameservices
