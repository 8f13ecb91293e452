#pragma once
#include <memory>
#include <string>

#include "engine/ads/RewardedAd.h"
#include "engine/core/StaticEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"
#include "kit/Ad Management/Scripts/AdManagerSupport.h"

namespace Tessarin::AdManagement {

// Keeps one rewarded ad loaded, shows it on request and reports at its next frame that the ad
// paid out, closed, or failed to show.
class AdMobRewardedAdManager : public engine::Component {
public:
    using AdMobRewardedAdRewarded = engine::StaticEvent<>;
    using AdMobRewardedAdClosed = engine::StaticEvent<>;
    using AdMobRewardedAdFailedToShow = engine::StaticEvent<>;

    // The events are static, so listeners can subscribe before any manager exists and stay
    // subscribed after it is destroyed. Each listener must therefore unsubscribe itself before it
    // goes away.
    static inline AdMobRewardedAdRewarded OnAdMobRewardedAdRewarded;
    static inline AdMobRewardedAdClosed OnAdMobRewardedAdClosed;
    static inline AdMobRewardedAdFailedToShow OnAdMobRewardedAdFailedToShow;

    std::string unitIdAndroid;
    std::string unitIdIOS;
    // Gates new requests and showing alike; an ad already on screen runs on when this turns false.
    bool active = true;
    // Null before the first load completes, after a failed load and while a replacement is
    // loading, so test it before use.
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    static constexpr const char* unitIdAndroidTest = "ca-app-pub-3940256099942544/5224354917";
    static constexpr const char* unitIdIOSTest = "ca-app-pub-3940256099942544/1712485313";

    static AdMobRewardedAdManager* Instance() { return instance.get(); }

    bool IsRewardedAdReady();
    bool ShowRewardedAd();
    void Activate(bool active);

    static void Reflect(engine::TypeBuilder<AdMobRewardedAdManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RequestAdMobRewardedAd();
    void RegisterEvents();
    void UnregisterEvents();
    void RewardedAd_OnAdPaid(engine::ads::AdValue value);
    void RewardedAd_OnAdImpressionRecorded();
    void RewardedAd_OnAdFullScreenContentOpened();
    void RewardedAd_OnAdFullScreenContentFailed(engine::ads::AdError error);
    void RewardedAd_OnAdFullScreenContentClosed();
    void RewardedAd_OnAdClicked();

    static inline engine::Ref<AdMobRewardedAdManager> instance;
    bool adRewarded = false;
    bool adClosed = false;
    bool adFailedToShow = false;
    // Readiness is asked every frame: a unit without fill is asked again only after a wait.
    AdManagerSupport::LoadBackoff loadBackoff;
};

}  // namespace Tessarin::AdManagement
