#pragma once
#include "engine/ads/FullScreenAd.h"

namespace engine::ads {

class InterstitialAd : public FullScreenAd {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
    using FullScreenAd::FullScreenAd;

    // done gets the ad, or none and the reason, on the main thread.
    static void Load(const std::string& unitId, const AdRequest& request, LoadCompletion done);
    void Show();
};

}  // namespace engine::ads
