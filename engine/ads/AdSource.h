#pragma once
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/ads/AdTypes.h"

namespace engine::ads {

// One ad asked of the network.
struct AdSlot {
    AdFormat format = AdFormat::Interstitial;
    std::string unitId;
    AdRequest request;
    bool testDevice = false;  // this device is one of the configured test devices
    bool consent = false;     // the player's consent as the partner adapter last heard it
};

// The ad the network chose for a slot: its creative and what showing it is worth.
struct AdOffer {
    std::string adId;
    std::string creativeType;  // "image" or "video"
    std::string creativeUrl;
    int width = 0;
    int height = 0;
    // The longest wait before the close button: a creative asking for more could hold play
    // for good.
    static constexpr float kMaxCloseDelay = 30;

    float closeDelay = 0;  // seconds before the player may close a full-screen ad
    AdValue value;
    std::string responseInfo;  // printable: which network answered and with what
};

// Where ads come from and where their impressions and clicks go. Completions may run on any
// thread; the client moves them to the main thread.
class AdSource {
public:
    using Answer = std::variant<AdOffer, AdError>;
    using Bytes = std::variant<std::string, AdError>;

    virtual ~AdSource() = default;
    virtual void Fetch(const AdSlot& slot, std::function<void(Answer)> done) = 0;
    // The bytes of a creative the offer named.
    virtual void FetchCreative(const std::string& url, std::function<void(Bytes)> done) = 0;
    virtual void ReportImpression(const AdOffer& offer) = 0;
    virtual void ReportClick(const AdOffer& offer) = 0;
};

}  // namespace engine::ads
