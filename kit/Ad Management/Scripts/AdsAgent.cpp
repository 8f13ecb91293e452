/*
 * Sets up the ad network client and then signals its listeners once a frame. Awake registers the
 * shared instance; Start hands the client its consent flag and event threading, initializes it and
 * launches FetchingAd. That routine raises OnAdFetched without looking at any ad, so listeners
 * must check readiness themselves.
 */
#include "kit/Ad Management/Scripts/AdsAgent.h"

#include "engine/ads/AdNetwork.h"
#include "engine/ads/MediationConsent.h"
#include "engine/scene/PersistentInstance.h"

namespace Tessarin::AdManagement {

using engine::ads::AdNetwork;

ENGINE_COMPONENT(AdsAgent);

void AdsAgent::Reflect(engine::TypeBuilder<AdsAgent>& t) {
    t.Field("adMobMode", &AdsAgent::adMobMode)
        .Field("adMobAppIdAndroid", &AdsAgent::adMobAppIdAndroid)
        .Field("adMobAppIdIOS", &AdsAgent::adMobAppIdIOS)
        .Field("adMobTestDeviceIdsAndroid", &AdsAgent::adMobTestDeviceIdsAndroid)
        .Field("adMobTestDeviceIdsIOS", &AdsAgent::adMobTestDeviceIdsIOS);
}

bool AdsAgent::UsesSampleUnits() {
    // Without an agent the managers stay on the sample units, the agent's own default.
    AdMobMode mode = instance ? instance->adMobMode : AdMobMode::Test;
    // Release (0) and DeviceTest (1) are below Test (2), so DeviceTest still requests production
    // units.
    return static_cast<std::int32_t>(mode) >= static_cast<std::int32_t>(AdMobMode::Test);
}

void AdsAgent::Awake() { engine::RegisterPersistentInstance(instance, this); }

void AdsAgent::Start() {
    engine::ads::MediationConsent::SetMetaData(engine::ads::MediationConsent::ConsentKey, true);
    AdNetwork::SetRaiseAdEventsOnMainThread(true);
    AdNetwork::Initialize([] {});
    if (adMobMode == AdMobMode::DeviceTest) AdNetwork::SetRequestConfiguration({adMobTestDeviceIdsAndroid});
    fetchingAdCoroutine = StartCoroutine(FetchingAd());
}

void AdsAgent::OnDestroy() {
    // FetchingAd never returns by itself, so it is stopped here; the handle is empty if Start
    // never ran.
    if (fetchingAdCoroutine) StopCoroutine(fetchingAdCoroutine);
}

engine::Routine AdsAgent::FetchingAd() {
    for (;;) {
        OnAdFetched.Raise();
        co_await engine::EndOfFrame{};
    }
}

}  // namespace Tessarin::AdManagement
