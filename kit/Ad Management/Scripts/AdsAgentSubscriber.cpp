/*
 * Switches a list of scene objects on or off with the readiness of the rewarded ad, rechecked at
 * each heartbeat.
 */
#include "kit/Ad Management/Scripts/AdsAgentSubscriber.h"

#include "kit/Ad Management/Scripts/AdMobRewardedAdManager.h"
#include "kit/Ad Management/Scripts/AdsAgent.h"

namespace Tessarin::AdManagement {

ENGINE_COMPONENT(AdsAgentSubscriber);

void AdsAgentSubscriber::Reflect(engine::TypeBuilder<AdsAgentSubscriber>& t) {
    t.Field("targets", &AdsAgentSubscriber::targets);
}

void AdsAgentSubscriber::Start() { AdsAgent::OnAdFetched.Subscribe(this, &AdsAgentSubscriber::AdsAgent_OnAdFetched); }

// The event is static and outlives this component, so a handler left on it would be called on a
// destroyed object.
void AdsAgentSubscriber::OnDestroy() { AdsAgent::OnAdFetched.Unsubscribe(this, &AdsAgentSubscriber::AdsAgent_OnAdFetched); }

void AdsAgentSubscriber::AdsAgent_OnAdFetched() {
    auto* manager = AdMobRewardedAdManager::Instance();
    // A missing manager counts as not ready. Asking also makes the manager request an ad when it
    // has none.
    bool ready = manager && manager->IsRewardedAdReady();
    for (auto& target : targets)
        if (target) target->SetActive(ready);
}

}  // namespace Tessarin::AdManagement
