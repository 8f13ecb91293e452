/*
 * Keeps one rewarded ad at hand in a cycle of request, load, show and replacement. The load
 * callback stores and subscribes to a new ad, the ad's events set flags and request the next one,
 * and Update passes the flags on as static events. Loads are paced by a back-off that the load
 * callback feeds and each request consults. No timer retries a failed load, so a later readiness
 * check or show call has to ask again once the wait is over.
 */
#include "kit/Ad Management/Scripts/AdMobRewardedAdManager.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "kit/Ad Management/Scripts/AdManagerSupport.h"
#include "engine/scene/PersistentInstance.h"

namespace Tessarin::AdManagement {

using engine::Format;
using engine::Log;
using engine::ads::AdError;
using engine::ads::AdValue;
using engine::ads::RewardedAd;

ENGINE_COMPONENT(AdMobRewardedAdManager);

void AdMobRewardedAdManager::Reflect(engine::TypeBuilder<AdMobRewardedAdManager>& t) {
    t.Field("unitIdAndroid", &AdMobRewardedAdManager::unitIdAndroid)
        .Field("unitIdIOS", &AdMobRewardedAdManager::unitIdIOS)
        .Field("active", &AdMobRewardedAdManager::active)
        .Method("Activate", &AdMobRewardedAdManager::Activate)
        .Method("ShowRewardedAd", &AdMobRewardedAdManager::ShowRewardedAd);
}

void AdMobRewardedAdManager::Awake() { engine::RegisterPersistentInstance(instance, this); }

void AdMobRewardedAdManager::Start() { RequestAdMobRewardedAd(); }

void AdMobRewardedAdManager::Update() {
    // The order matters when several flags are set between two frames: listeners hear of the
    // reward before they hear that the ad closed.
    AdManagerSupport::RaiseWhenSet(adRewarded, OnAdMobRewardedAdRewarded);
    AdManagerSupport::RaiseWhenSet(adClosed, OnAdMobRewardedAdClosed);
    AdManagerSupport::RaiseWhenSet(adFailedToShow, OnAdMobRewardedAdFailedToShow);
}

void AdMobRewardedAdManager::OnDestroy() {
    // The ad is shared and may outlive this component, so the handlers bound to it are removed
    // here.
    if (rewardedAd) UnregisterEvents();
}

bool AdMobRewardedAdManager::IsRewardedAdReady() {
    if (active && rewardedAd && rewardedAd->CanShowAd()) return true;
    // Callers may ask as often as they like while loads are failing: the back-off turns these
    // requests away until the wait has passed.
    RequestAdMobRewardedAd();
    return false;
}

bool AdMobRewardedAdManager::ShowRewardedAd() {
    // Passing this check means the ad pointer is set and the ad can be shown. When it fails, the
    // check has already asked for a new ad, so the caller can simply try again later.
    if (!IsRewardedAdReady()) return false;
    rewardedAd->Show([](engine::ads::Reward reward) { Log::Info(Format("User rewarded: {0} | {1}", reward.type, reward.amount)); });
    return true;
}

// Takes effect at the next check or request: a loaded ad is neither dropped nor offered while
// inactive, and one on screen is left alone.
void AdMobRewardedAdManager::Activate(bool active) { this->active = active; }

void AdMobRewardedAdManager::RequestAdMobRewardedAd() {
    // The ad on screen stays until it closes or fails; either loads the next one.
    if (!active || (rewardedAd && rewardedAd->IsShowing()) || !loadBackoff.Ready()) return;
    if (rewardedAd) {
        // Order matters: unsubscribing needs the pointer, and silences the old ad before it is
        // destroyed. Clearing the pointer then makes readiness checks answer false until a load
        // completes.
        UnregisterEvents();
        rewardedAd->Destroy();
        rewardedAd = nullptr;
    }
    std::string unit = AdManagerSupport::UnitInForce(unitIdAndroid, unitIdAndroidTest);
    engine::ads::AdRequest request = AdManagerSupport::KeywordRequest("RewardedAd");
    // Tested in the callback, as the manager can be destroyed while the load is still under way.
    engine::Ref<AdMobRewardedAdManager> self(this);
    RewardedAd::Load(unit, request, [self](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
        if (!ad || error) {
            std::string line = Format("RewardedAd ad failed to load an ad with error : {0}",
                                      error ? error->ToString() : std::string("no ad"));
            // With the manager alive the back-off decides whether the line is logged, which keeps
            // a long streak from filling the log. Once it is gone there is no streak to count, so
            // the line is logged directly.
            if (self) self->loadBackoff.Failed(line);
            else Log::Error(line);
            return;
        }
        // Comes before the check below, so a load whose ad is then thrown away still ends the
        // failure streak: the network did answer with an ad.
        if (self) self->loadBackoff.Loaded();
        // A late completion never takes the place of a shown ad (on screen, or closed with its
        // close still on its way): the close must reach the manager, and it loads the next ad.
        if (!self || (self->rewardedAd && self->rewardedAd->WasShown())) return ad->Destroy();
        // An unshown ad from an overlapping request may have arrived first; the newer arrival
        // replaces it, and its handlers come off before it is destroyed.
        if (self->rewardedAd) {
            self->UnregisterEvents();
            self->rewardedAd->Destroy();
        }
        self->rewardedAd = std::move(ad);
        self->RegisterEvents();
    });
}

// Expects a newly stored ad that has no handlers of this manager yet; the load callback calls it
// once for each ad it keeps.
void AdMobRewardedAdManager::RegisterEvents() {
    rewardedAd->OnAdClicked.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdClicked);
    rewardedAd->OnAdFullScreenContentClosed.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentClosed);
    rewardedAd->OnAdFullScreenContentFailed.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentFailed);
    rewardedAd->OnAdFullScreenContentOpened.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentOpened);
    rewardedAd->OnAdImpressionRecorded.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdImpressionRecorded);
    rewardedAd->OnAdPaid.Subscribe(this, &AdMobRewardedAdManager::RewardedAd_OnAdPaid);
}

void AdMobRewardedAdManager::UnregisterEvents() { AdManagerSupport::UnsubscribeAll(*rewardedAd, this); }

void AdMobRewardedAdManager::RewardedAd_OnAdPaid(AdValue value) {
    Log::Info(Format("RewardedAd ad paid {0} {1}.", value.valueMicros, value.currencyCode));
    adRewarded = true;
}

void AdMobRewardedAdManager::RewardedAd_OnAdImpressionRecorded() { Log::Info("RewardedAd ad recorded an impression."); }

void AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentOpened() { Log::Info("RewardedAd ad full screen content opened."); }

void AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentFailed(AdError error) {
    Log::Error(Format("RewardedAd ad failed to open full screen content with error: {0} ", error.ToString()));
    // Set before the request, which may drop the ad; the event itself waits for the next Update.
    adFailedToShow = true;
    RequestAdMobRewardedAd();
}

void AdMobRewardedAdManager::RewardedAd_OnAdFullScreenContentClosed() {
    Log::Info("RewardedAd ad full screen content closed.");
    adClosed = true;
    // Starts loading the next ad at once, so it has the time until the next show call to arrive.
    // While a back-off wait is running this does nothing, and a later readiness check has to ask.
    RequestAdMobRewardedAd();
}

void AdMobRewardedAdManager::RewardedAd_OnAdClicked() { Log::Info("RewardedAd ad was clicked."); }

}  // namespace Tessarin::AdManagement
