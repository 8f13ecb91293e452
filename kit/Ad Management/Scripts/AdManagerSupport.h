#pragma once
#include <string>

#include "engine/ads/AdTypes.h"
#include "engine/core/RetryBackoff.h"
#include "engine/core/StaticEvent.h"

namespace Tessarin::AdManagement {

// What the three ad managers do alike.
namespace AdManagerSupport {

// The production unit, or the sample unit when the ads agent's mode asks for sample units.
std::string UnitInForce(const std::string& production, const char* sample);
// A request with the one keyword "{kind}_{product}_{platform}".
engine::ads::AdRequest KeywordRequest(const char* kind);
// Consumes a flag set by an ad callback, raising the event when it has listeners.
void RaiseWhenSet(bool& flag, engine::StaticEvent<>& event);

// The wait of a unit whose loads keep failing (no fill, no network): an ad network throttles
// an app that asks again at once, so each failure of a streak waits longer, up to half a
// minute, and only the failures that double the streak are logged. Real time.
class LoadBackoff {
public:
    bool Ready() const;
    double Remaining() const;
    // Records a failure; logs `line` (with the streak so far) when it is worth a line.
    void Failed(const std::string& line);
    void Loaded() { backoff_.Succeed(); }

private:
    engine::RetryBackoff backoff_{0.5, 30};
};

// Takes every handler of owner off the six events of a full-screen ad or a banner view.
template <class Ad>
void UnsubscribeAll(Ad& ad, const void* owner) {
    ad.OnAdClicked.UnsubscribeAll(owner);
    ad.OnAdFullScreenContentClosed.UnsubscribeAll(owner);
    ad.OnAdFullScreenContentOpened.UnsubscribeAll(owner);
    ad.OnAdImpressionRecorded.UnsubscribeAll(owner);
    ad.OnAdPaid.UnsubscribeAll(owner);
    if constexpr (requires { ad.OnAdFullScreenContentFailed; }) ad.OnAdFullScreenContentFailed.UnsubscribeAll(owner);
    if constexpr (requires { ad.OnBannerAdLoaded; }) {
        ad.OnBannerAdLoaded.UnsubscribeAll(owner);
        ad.OnBannerAdLoadFailed.UnsubscribeAll(owner);
    }
}

}  // namespace AdManagerSupport

}  // namespace Tessarin::AdManagement
