#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/StaticEvent.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeRegistry.h"

namespace Tessarin::AdManagement {

// Prepares the ad network client once per run and holds the ad mode the ad managers consult
// at every request. Its heartbeat, OnAdFetched, lets components follow ad availability.
class AdsAgent : public engine::Component {
public:
    enum class AdMobMode : std::int32_t { Release = 0, DeviceTest = 1, Test = 2 };
    using AdFetched = engine::StaticEvent<>;

    // Raised once just before the agent's first frame, then at the end of every frame.
    static inline AdFetched OnAdFetched;

    AdMobMode adMobMode = AdMobMode::Test;
    std::string adMobAppIdAndroid;
    std::string adMobAppIdIOS;
    std::vector<std::string> adMobTestDeviceIdsAndroid;
    std::vector<std::string> adMobTestDeviceIdsIOS;

    static AdsAgent* Instance() { return instance.get(); }
    // The production unit below Test, the sample unit from Test on.
    static bool UsesSampleUnits();

    static void Reflect(engine::TypeBuilder<AdsAgent>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine FetchingAd();

    static inline engine::Ref<AdsAgent> instance;
    engine::RoutineHandle fetchingAdCoroutine;
};

}  // namespace Tessarin::AdManagement

template <>
struct engine::EnumNames<Tessarin::AdManagement::AdsAgent::AdMobMode> {
    using Mode = Tessarin::AdManagement::AdsAgent::AdMobMode;
    static std::vector<std::pair<const char*, Mode>> Get() {
        return {{"Release", Mode::Release}, {"DeviceTest", Mode::DeviceTest}, {"Test", Mode::Test}};
    }
};
