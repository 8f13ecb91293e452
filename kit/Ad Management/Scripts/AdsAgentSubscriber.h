#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::AdManagement {

// Shows its targets only while a rewarded ad is ready, checked on every ads-agent heartbeat.
class AdsAgentSubscriber : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> targets;

    static void Reflect(engine::TypeBuilder<AdsAgentSubscriber>& t);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void AdsAgent_OnAdFetched();
};

}  // namespace Tessarin::AdManagement
