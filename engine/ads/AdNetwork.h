#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/AdSource.h"
#include "engine/ads/AdTypes.h"

namespace engine::ads {

// The ad network client's process-wide state: where ads come from, the request
// configuration, the consent heard by the partner adapter, and how events are delivered.
class AdNetwork {
public:
    // Starts the client; done runs on the main thread once it is ready. Ads loaded before
    // that are served as well.
    static void Initialize(std::function<void()> done);
    static bool IsInitialized();

    static void SetRequestConfiguration(RequestConfiguration configuration);
    static RequestConfiguration GetRequestConfiguration();

    // With the flag set, every ad event is queued to the main thread and runs between frames,
    // never inside the call that caused it.
    static void SetRaiseAdEventsOnMainThread(bool raise);
    static bool RaiseAdEventsOnMainThread();

    // The identifier test-device lists name this device by.
    static const std::string& DeviceId();
    // Physical pixels per device-independent unit.
    static float DeviceScale();
    static void SetDeviceScale(float scale);

    // The source ads are fetched from; none makes every load fail.
    static void SetSource(std::shared_ptr<AdSource> source);
    static std::shared_ptr<AdSource> Source();

    // Builds the slot of one request, with the configuration and consent in force.
    static AdSlot Slot(AdFormat format, const std::string& unitId, const AdRequest& request);
    // Runs an ad event as the flag says.
    static void Deliver(std::function<void()> event);

    // Back to the state of a fresh process (tests).
    static void Reset();
};

}  // namespace engine::ads
