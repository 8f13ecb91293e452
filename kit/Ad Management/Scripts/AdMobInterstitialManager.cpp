/*
 * Holds at most one loaded interstitial and replaces it after it closes, fails to show or is found
 * unusable. A request drops the held ad and starts a load, whose callback stores the new ad and
 * subscribes to it. Ad events come back through those subscriptions: closing and failing set a
 * flag and request the next ad, and Update turns the flags into the static events. Failed loads
 * are not retried on a timer; the next readiness check or show call asks again.
 */
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Ad Management/Scripts/AdManagerSupport.h"
#include "engine/scene/PersistentInstance.h"

namespace Tessarin::AdManagement {

using engine::Format;
using engine::Log;
using engine::ads::AdError;
using engine::ads::AdValue;
using engine::ads::InterstitialAd;

ENGINE_COMPONENT(AdMobInterstitialManager);

void AdMobInterstitialManager::Reflect(engine::TypeBuilder<AdMobInterstitialManager>& t) {
    t.Field("unitIdAndroid", &AdMobInterstitialManager::unitIdAndroid)
        .Field("unitIdIOS", &AdMobInterstitialManager::unitIdIOS)
        .Field("active", &AdMobInterstitialManager::active)
        .Method("Activate", &AdMobInterstitialManager::Activate);
}

void AdMobInterstitialManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

void AdMobInterstitialManager::Start() { RequestAdMobInterstitial(); }

void AdMobInterstitialManager::Update() {
    // Raised from here and not from the ad's callback, so listeners run in the frame loop, after
    // the manager has finished replacing the ad.
    AdManagerSupport::RaiseWhenSet(adClosed, OnInterstitialClosed);
    AdManagerSupport::RaiseWhenSet(adFailedToShow, OnInterstitialFailedToShow);
}

void AdMobInterstitialManager::OnDestroy() {
    // Without this the ad, which is shared and may outlive the manager, would keep handlers bound
    // to a destroyed object.
    if (interstitial) UnregisterEvents();
}

bool AdMobInterstitialManager::IsInterstitialReady() {
    if (active && interstitial && interstitial->CanShowAd()) return true;
    // An ad that can no longer be shown is dropped and replaced by this request, so a caller that
    // keeps asking ends up with a fresh one.
    RequestAdMobInterstitial();
    return false;
}

bool AdMobInterstitialManager::ShowInterstitial() {
    bool ready = IsInterstitialReady();
    // A ready answer implies the pointer is set. The returned value says that showing was asked
    // for; a failure to get on screen is reported later through OnInterstitialFailedToShow.
    if (ready) interstitial->Show();
    return ready;
}

// A loaded ad is kept while inactive but counts as not ready; switching back on makes the same ad
// available again.
void AdMobInterstitialManager::Activate(bool active) { this->active = active; }

void AdMobInterstitialManager::RequestAdMobInterstitial() {
    // The ad on screen stays until it closes or fails; either loads the next one.
    if (!active || (interstitial && interstitial->IsShowing())) return;
    if (interstitial) {
        UnregisterEvents();
        interstitial->Destroy();
        // Emptied before loading, so readiness checks made during the load do not touch the
        // destroyed ad.
        interstitial = nullptr;
    }
    std::string unit = AdManagerSupport::UnitInForce(unitIdAndroid, unitIdAndroidTest);
    engine::ads::AdRequest request = AdManagerSupport::KeywordRequest("Interstitial");
    // The load may finish after this manager is gone, so the callback holds a Ref it can test
    // instead of a bare this.
    engine::Ref<AdMobInterstitialManager> self(this);
    InterstitialAd::Load(unit, request, [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
        if (!ad || error) {
            Log::Error(Format("Interstitial ad failed to load an ad with error : {0}",
                              error ? error->ToString() : std::string("no ad")));
            return;
        }
        Log::Info("Interstitial ad loaded");
        // A late completion never takes the place of a shown ad (on screen, or closed with its
        // close still on its way): the close must reach the manager, and it loads the next ad.
        if (!self || (self->interstitial && self->interstitial->WasShown())) return ad->Destroy();
        // Two loads can be under way, because a request does not see one still pending. If A
        // arrives first it is stored; when B arrives, A is unsubscribed and destroyed and B takes
        // its place, unless A has been shown, in which case B is destroyed.
        if (self->interstitial) {
            self->UnregisterEvents();
            self->interstitial->Destroy();
        }
        self->interstitial = std::move(ad);
        // Subscribes through the member, so the new ad must already be stored there.
        self->RegisterEvents();
    });
}

void AdMobInterstitialManager::RegisterEvents() {
    interstitial->OnAdClicked.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdClicked);
    interstitial->OnAdFullScreenContentClosed.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdFullScreenContentClosed);
    interstitial->OnAdFullScreenContentFailed.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdFullScreenContentFailed);
    interstitial->OnAdFullScreenContentOpened.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdFullScreenContentOpened);
    interstitial->OnAdImpressionRecorded.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdImpressionRecorded);
    interstitial->OnAdPaid.Subscribe(this, &AdMobInterstitialManager::Interstitial_OnAdPaid);
}

// Works on the ad the member points to, so it has to run before that pointer is replaced or
// cleared.
void AdMobInterstitialManager::UnregisterEvents() { AdManagerSupport::UnsubscribeAll(*interstitial, this); }

void AdMobInterstitialManager::Interstitial_OnAdPaid(AdValue value) {
    // The amount is logged in millionths of the currency unit: 2500 USD here means 0.0025 USD.
    Log::Info(Format("Interstitial ad paid {0} {1}.", value.valueMicros, value.currencyCode));
}

void AdMobInterstitialManager::Interstitial_OnAdImpressionRecorded() { Log::Info("Interstitial ad recorded an impression."); }

void AdMobInterstitialManager::Interstitial_OnAdFullScreenContentOpened() {
    Log::Info("Interstitial ad full screen content opened.");
}

void AdMobInterstitialManager::Interstitial_OnAdFullScreenContentFailed(AdError error) {
    Log::Error(Format("Interstitial ad failed to open full screen content with error: {0} ", error.ToString()));
    // The request below may drop this ad, so the flag is what carries the outcome to the next
    // Update.
    adFailedToShow = true;
    RequestAdMobInterstitial();
}

void AdMobInterstitialManager::Interstitial_OnAdFullScreenContentClosed() {
    Log::Info("Interstitial ad full screen content closed.");
    adClosed = true;
    RequestAdMobInterstitial();
}

void AdMobInterstitialManager::Interstitial_OnAdClicked() { Log::Info("Interstitial ad was clicked."); }

}  // namespace Tessarin::AdManagement
