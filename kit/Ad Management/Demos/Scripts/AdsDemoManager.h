#pragma once
#include <string>

#include "engine/core/StaticEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {
class Text;
}

namespace Tessarin::AdManagement {

// Demo: buttons that show an interstitial, a rewarded ad and a banner at each anchor in turn,
// and a status text with what each manager holds and the last event it announced.
class AdsDemoManager : public engine::Component {
public:
    engine::Ref<engine::Text> status;

    void ShowInterstitial();
    void ShowRewardedAd();
    void ShowBanner();
    void HideBanner();
    // Moves the banner to the next anchor: Top, Bottom, TopLeft, ... Center, then Top again.
    void NextBannerPosition();

    static void Reflect(engine::TypeBuilder<AdsDemoManager>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Note(const std::string& what);
    void AdMobInterstitialManager_OnInterstitialClosed();
    void AdMobInterstitialManager_OnInterstitialFailedToShow();
    void AdMobRewardedAdManager_OnAdMobRewardedAdRewarded();
    void AdMobRewardedAdManager_OnAdMobRewardedAdClosed();
    void AdMobRewardedAdManager_OnAdMobRewardedAdFailedToShow();

    std::string lastEvent = "none";
    int rewards = 0;
};

}  // namespace Tessarin::AdManagement
