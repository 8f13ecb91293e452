#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/ads/AdSource.h"
#include "engine/render/Texture.h"

namespace engine::ads {

// An offer ready to show: a still creative is already decoded, a video one is played from
// its address when shown.
struct LoadedAd {
    std::shared_ptr<AdSource> source;
    AdOffer offer;
    TexturePtr image;

    using Outcome = std::variant<LoadedAd, AdError>;
    // Asks the network's source for an ad of the slot and fetches its still creative; done
    // runs on the main thread, never inside the call.
    static void Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                     std::function<void(Outcome)> done);
};

}  // namespace engine::ads
