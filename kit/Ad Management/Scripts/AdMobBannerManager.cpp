/*
 * Requests a banner view at start and replaces it with a new one whenever the anchor changes, its
 * full screen content closes, a load fails or a caller finds no banner ready. Each request goes
 * through one method, which drops the old view, sizes and loads the new one and subscribes to it.
 * The view's load events then set the ready flag or start a delayed retry, with the back-off
 * shared by both paths.
 */
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/ui/Screen.h"
#include "kit/Ad Management/Scripts/AdManagerSupport.h"
#include "engine/scene/PersistentInstance.h"

namespace Tessarin::AdManagement {

using engine::Format;
using engine::Log;
using engine::ads::AdError;
using engine::ads::AdValue;

ENGINE_COMPONENT(AdMobBannerManager);

void AdMobBannerManager::Reflect(engine::TypeBuilder<AdMobBannerManager>& t) {
    t.Field("unitIdAndroid", &AdMobBannerManager::unitIdAndroid)
        .Field("unitIdIOS", &AdMobBannerManager::unitIdIOS)
        .Field("active", &AdMobBannerManager::active)
        .Field("bannerPosition", &AdMobBannerManager::bannerPosition)
        .Method("ShowBanner", &AdMobBannerManager::ShowBanner)
        .Method("HideBanner", &AdMobBannerManager::HideBanner)
        .Method("Activate", &AdMobBannerManager::Activate)
        .Method("SetBannerPosition", &AdMobBannerManager::SetBannerPosition);
}

void AdMobBannerManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

void AdMobBannerManager::Start() { RequestAdMobBanner(); }

void AdMobBannerManager::OnDestroy() {
    // The banner is still null if no request ever got through, for example when the component was
    // inactive from the start.
    if (banner) UnregisterEvents();
}

bool AdMobBannerManager::IsBannerReady() {
    if (active && ready) return true;
    // Asking has a side effect: a negative answer also requests a new view, unless the manager is
    // inactive or still backing off.
    RequestAdMobBanner();
    return false;
}

bool AdMobBannerManager::ShowBanner() {
    if (!active || !ready) {
        RequestAdMobBanner();
        return false;
    }
    // The ready flag is set by a view's load event, and requests replace the view without leaving
    // the pointer null, so there is a view to show here.
    banner->Show();
    return true;
}

void AdMobBannerManager::HideBanner() {
    if (banner) banner->Hide();
}

// Changes the flag alone: a banner on display stays there, and switching on requests nothing until
// the next call that does.
void AdMobBannerManager::Activate(bool active) { this->active = active; }

void AdMobBannerManager::SetBannerPosition(int position) {
    // The anchor is handed to a view when it is built, so moving takes a new view. If the request
    // is refused, the stored anchor serves the next one.
    bannerPosition = static_cast<engine::ads::AdPosition>(position);
    RequestAdMobBanner();
}

void AdMobBannerManager::RequestAdMobBanner() {
    if (!active || !loadBackoff.Ready()) return;
    if (banner) {
        // Handlers come off first, so nothing the old view announces while being destroyed reaches
        // this manager.
        UnregisterEvents();
        banner->Destroy();
    }
    float width = engine::Screen::safeArea().width;
    // Falls back to the full screen width when the safe area has none.
    if (width <= 0) width = static_cast<float>(engine::Screen::width());
    // Adaptive sizes take density-independent units, not pixels: a width of 1080 at a device scale
    // of 2.75 gives 392.
    auto size = engine::ads::AdSize::CurrentOrientationAnchoredAdaptive(
        static_cast<int>(width / engine::ads::AdNetwork::DeviceScale()));
    banner = std::make_shared<engine::ads::BannerView>(AdManagerSupport::UnitInForce(unitIdAndroid, unitIdAndroidTest), size,
                                                       bannerPosition);
    banner->LoadAd(AdManagerSupport::KeywordRequest("Banner"));
    RegisterEvents();
}

void AdMobBannerManager::RegisterEvents() {
    banner->OnBannerAdLoaded.Subscribe(this, &AdMobBannerManager::Banner_OnBannerAdLoaded);
    banner->OnBannerAdLoadFailed.Subscribe(this, &AdMobBannerManager::Banner_OnBannerAdLoadFailed);
    banner->OnAdClicked.Subscribe(this, &AdMobBannerManager::Banner_OnAdClicked);
    banner->OnAdFullScreenContentClosed.Subscribe(this, &AdMobBannerManager::Banner_OnAdFullScreenContentClosed);
    banner->OnAdFullScreenContentOpened.Subscribe(this, &AdMobBannerManager::Banner_OnAdFullScreenContentOpened);
    banner->OnAdImpressionRecorded.Subscribe(this, &AdMobBannerManager::Banner_OnAdImpressionRecorded);
    banner->OnAdPaid.Subscribe(this, &AdMobBannerManager::Banner_OnAdPaid);
}

void AdMobBannerManager::UnregisterEvents() { AdManagerSupport::UnsubscribeAll(*banner, this); }

void AdMobBannerManager::Banner_OnBannerAdLoaded() {
    Log::Info(Format("Banner view loaded an ad with response: {0}", banner->GetResponseInfo()));
    // Ends the failure streak, so an earlier run of failures does not lengthen the wait after a
    // later one.
    loadBackoff.Loaded();
    ready = true;
}

void AdMobBannerManager::Banner_OnBannerAdLoadFailed(AdError error) {
    // Must come before the coroutine starts, which reads the remaining wait that this failure
    // sets.
    loadBackoff.Failed(error.ToString());
    StartCoroutine(RequestingAgain());
}

engine::Routine AdMobBannerManager::RequestingAgain() {
    co_await engine::WaitForSecondsRealtime(static_cast<float>(loadBackoff.Remaining()));
    // The request checks again whether the manager is active, so switching it off during the wait
    // ends the retries.
    RequestAdMobBanner();
}

void AdMobBannerManager::Banner_OnAdClicked() { Log::Info("Banner ad was clicked."); }

void AdMobBannerManager::Banner_OnAdFullScreenContentClosed() {
    Log::Info("Banner ad full screen content closed.");
    RequestAdMobBanner();
}

void AdMobBannerManager::Banner_OnAdFullScreenContentOpened() { Log::Info("Banner ad full screen content opened."); }

void AdMobBannerManager::Banner_OnAdImpressionRecorded() { Log::Info("Banner ad recorded an impression."); }

void AdMobBannerManager::Banner_OnAdPaid(AdValue value) {
    Log::Info(Format("Banner ad paid {0} {1}.", value.valueMicros, value.currencyCode));
}

}  // namespace Tessarin::AdManagement
