#include "engine/ads/RewardedAd.h"

namespace engine::ads {

void RewardedAd::Load(const std::string& unitId, const AdRequest& request, LoadCompletion done) {
    FullScreenAd::Load<RewardedAd>(AdFormat::Rewarded, unitId, request, std::move(done));
}

void RewardedAd::Show(RewardCallback earned) {
    earned_ = std::move(earned);
    Present();
}

// House ads pay one coin; the studio's units would name their own reward.
Reward RewardedAd::GetRewardItem() const { return {"coins", 1.0}; }

void RewardedAd::OnWatched() {
    if (!earned_) return;
    Raise([](FullScreenAd& ad) {
        auto& self = static_cast<RewardedAd&>(ad);
        self.earned_(self.GetRewardItem());
    });
}

}  // namespace engine::ads
