/*
 * Gives interstitials their public load and show calls, leaving all the work to FullScreenAd.
 */
#include "engine/ads/InterstitialAd.h"

namespace engine::ads {

void InterstitialAd::Load(const std::string& unitId, const AdRequest& request, LoadCompletion done) {
    FullScreenAd::Load<InterstitialAd>(AdFormat::Interstitial, unitId, request, std::move(done));
}

void InterstitialAd::Show() { Present(); }

}  // namespace engine::ads
