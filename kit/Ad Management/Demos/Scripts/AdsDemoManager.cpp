/*
 * Drives the three ad managers from button actions and reports on them in a status text. The
 * actions call the managers' singletons and note a refusal; the managers' static events,
 * subscribed while the component is enabled, note what happened afterwards. Update rebuilds the
 * text each frame from the managers' current state, the last note and the reward count, so nothing
 * else has to refresh it.
 */
#include "kit/Ad Management/Demos/Scripts/AdsDemoManager.h"

#include "engine/core/Format.h"
#include "engine/ui/Text.h"
#include "kit/Ad Management/Scripts/AdMobBannerManager.h"
#include "kit/Ad Management/Scripts/AdMobInterstitialManager.h"
#include "kit/Ad Management/Scripts/AdMobRewardedAdManager.h"

namespace Tessarin::AdManagement {

namespace {

// Indexed by the banner manager's position value, so the order must follow those values and the
// length must match the 7 in NextBannerPosition.
const char* const kPositions[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};

// Read from the managers' state: asking them for readiness would start loads every frame.
template <class Ad>
const char* State(const std::shared_ptr<Ad>& ad) {
    // A manager that holds no ad object is reported as loading.
    if (!ad) return "loading";
    // Tested before CanShowAd, so an ad on screen reads "showing" whatever its readiness.
    if (ad->IsShowing()) return "showing";
    return ad->CanShowAd() ? "ready" : "spent";
}

}  // namespace

ENGINE_COMPONENT(AdsDemoManager);

// The status field and the five button actions are registered by name; the event handlers are left
// out, as they are subscribed in code.
void AdsDemoManager::Reflect(engine::TypeBuilder<AdsDemoManager>& t) {
    t.Field("status", &AdsDemoManager::status)
        .Method("ShowInterstitial", &AdsDemoManager::ShowInterstitial)
        .Method("ShowRewardedAd", &AdsDemoManager::ShowRewardedAd)
        .Method("ShowBanner", &AdsDemoManager::ShowBanner)
        .Method("HideBanner", &AdsDemoManager::HideBanner)
        .Method("NextBannerPosition", &AdsDemoManager::NextBannerPosition);
}

// The events are static and not tied to this component's lifetime, so each subscription made here
// needs its counterpart in OnDisable. An event added to one must be added to the other.
void AdsDemoManager::OnEnable() {
    AdMobInterstitialManager::OnInterstitialClosed.Subscribe(this, &AdsDemoManager::AdMobInterstitialManager_OnInterstitialClosed);
    AdMobInterstitialManager::OnInterstitialFailedToShow.Subscribe(this, &AdsDemoManager::AdMobInterstitialManager_OnInterstitialFailedToShow);
    AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.Subscribe(this, &AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdRewarded);
    AdMobRewardedAdManager::OnAdMobRewardedAdClosed.Subscribe(this, &AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdClosed);
    AdMobRewardedAdManager::OnAdMobRewardedAdFailedToShow.Subscribe(this, &AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdFailedToShow);
}

// Without this, a disabled component would go on counting rewards, and enabling it again would
// subscribe it a second time.
void AdsDemoManager::OnDisable() {
    AdMobInterstitialManager::OnInterstitialClosed.UnsubscribeAll(this);
    AdMobInterstitialManager::OnInterstitialFailedToShow.UnsubscribeAll(this);
    AdMobRewardedAdManager::OnAdMobRewardedAdRewarded.UnsubscribeAll(this);
    AdMobRewardedAdManager::OnAdMobRewardedAdClosed.UnsubscribeAll(this);
    AdMobRewardedAdManager::OnAdMobRewardedAdFailedToShow.UnsubscribeAll(this);
}

void AdsDemoManager::Update() {
    // With no text to fill, the managers are not queried at all.
    if (!status) return;
    auto* interstitial = AdMobInterstitialManager::Instance();
    auto* rewarded = AdMobRewardedAdManager::Instance();
    auto* banner = AdMobBannerManager::Instance();
    std::string bannerState = "none";
    // Stays "none" if either the manager or its banner is absent. Otherwise position and state are
    // joined, as in "Top, loading"; visibility matters only once the banner has loaded.
    if (banner && banner->banner)
        bannerState = engine::Format("{0}, {1}", kPositions[static_cast<int>(banner->bannerPosition)],
                                     !banner->banner->IsLoaded() ? "loading" : banner->banner->IsVisible() ? "shown" : "hidden");
    status->text = engine::Format("Interstitial: {0}\nRewarded: {1}\nBanner: {2}\nRewards earned: {3}\nLast event: {4}",
                                  interstitial ? State(interstitial->interstitial) : "none",
                                  rewarded ? State(rewarded->rewardedAd) : "none", bannerState, rewards, lastEvent);
}

void AdsDemoManager::ShowInterstitial() {
    auto* manager = AdMobInterstitialManager::Instance();
    // A missing manager and a refused show give the same note. A successful one writes nothing
    // here; the closed or failed event does that later.
    if (!manager || !manager->ShowInterstitial()) Note("no interstitial ready yet");
}

void AdsDemoManager::ShowRewardedAd() {
    auto* manager = AdMobRewardedAdManager::Instance();
    // The reward is not counted here but when the manager raises its rewarded event.
    if (!manager || !manager->ShowRewardedAd()) Note("no rewarded ad ready yet");
}

void AdsDemoManager::ShowBanner() {
    auto* manager = AdMobBannerManager::Instance();
    // No banner events are subscribed, so a successful show appears only in the status line's
    // "shown".
    if (!manager || !manager->ShowBanner()) Note("no banner loaded yet");
}

void AdsDemoManager::HideBanner() {
    // Without a manager there is nothing to hide, so no note is made.
    if (auto* manager = AdMobBannerManager::Instance()) manager->HideBanner();
}

void AdsDemoManager::NextBannerPosition() {
    auto* manager = AdMobBannerManager::Instance();
    if (!manager) return;
    // The remainder wraps the end round to the start: Center is 6, and (6 + 1) % 7 = 0 is Top.
    manager->SetBannerPosition((static_cast<int>(manager->bannerPosition) + 1) % 7);
    // Read back from the manager, so the note names the position it now holds.
    Note(engine::Format("banner moved to {0}", kPositions[static_cast<int>(manager->bannerPosition)]));
}

// Only the latest note is kept; the next Update shows it.
void AdsDemoManager::Note(const std::string& what) { lastEvent = what; }

void AdsDemoManager::AdMobInterstitialManager_OnInterstitialClosed() { Note("interstitial closed"); }
void AdsDemoManager::AdMobInterstitialManager_OnInterstitialFailedToShow() { Note("interstitial failed to show"); }
void AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdRewarded() {
    // Counted apart from the closed event, so closing an ad without a reward leaves the total
    // alone. Disabling the component does not reset it.
    ++rewards;
    Note("rewarded");
}
void AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdClosed() { Note("rewarded ad closed"); }
void AdsDemoManager::AdMobRewardedAdManager_OnAdMobRewardedAdFailedToShow() { Note("rewarded ad failed to show"); }

}  // namespace Tessarin::AdManagement
