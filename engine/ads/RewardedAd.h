#pragma once
#include "engine/ads/FullScreenAd.h"

namespace engine::ads {

// A full-screen ad that rewards the player for watching it through its whole delay.
class RewardedAd : public FullScreenAd {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
    using RewardCallback = std::function<void(Reward)>;
    using FullScreenAd::FullScreenAd;

    static void Load(const std::string& unitId, const AdRequest& request, LoadCompletion done);
    // earned runs once the player has watched the ad through, before it closes.
    void Show(RewardCallback earned);
    Reward GetRewardItem() const;

protected:
    void OnWatched() override;

private:
    RewardCallback earned_;
};

}  // namespace engine::ads
