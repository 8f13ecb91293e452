#pragma once
#include <memory>
#include <string>

#include "engine/ads/InterstitialAd.h"
#include "engine/core/StaticEvent.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::AdManagement {

// Keeps one interstitial loaded, shows it on request, and tells the app at its next frame that
// the player closed it, or that it could not be shown, so a caller waiting on it can go on.
class AdMobInterstitialManager : public engine::Component {
public:
    using InterstitialClosed = engine::StaticEvent<>;
    using InterstitialFailedToShow = engine::StaticEvent<>;

    static inline InterstitialClosed OnInterstitialClosed;
    // Raised instead of OnInterstitialClosed when a shown interstitial could not be put on screen.
    static inline InterstitialFailedToShow OnInterstitialFailedToShow;

    std::string unitIdAndroid;
    std::string unitIdIOS;
    bool active = true;
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    static constexpr const char* unitIdAndroidTest = "ca-app-pub-3940256099942544/1033173712";
    static constexpr const char* unitIdIOSTest = "ca-app-pub-3940256099942544/4411468910";

    static AdMobInterstitialManager* Instance() { return instance.get(); }

    bool IsInterstitialReady();
    bool ShowInterstitial();
    void Activate(bool active);

    static void Reflect(engine::TypeBuilder<AdMobInterstitialManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RequestAdMobInterstitial();
    void RegisterEvents();
    void UnregisterEvents();
    void Interstitial_OnAdPaid(engine::ads::AdValue value);
    void Interstitial_OnAdImpressionRecorded();
    void Interstitial_OnAdFullScreenContentOpened();
    void Interstitial_OnAdFullScreenContentFailed(engine::ads::AdError error);
    void Interstitial_OnAdFullScreenContentClosed();
    void Interstitial_OnAdClicked();

    static inline engine::Ref<AdMobInterstitialManager> instance;
    bool adClosed = false;
    bool adFailedToShow = false;
};

}  // namespace Tessarin::AdManagement
