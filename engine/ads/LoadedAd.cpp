/*
 * Carries a load from request to usable ad: it fetches an offer, then for an image downloads the
 * creative and decodes it. Each step can end the load with an error, and every outcome is posted
 * to the main thread before the caller's callback sees it. The source is held by the pending
 * request and then by the ad, so it stays alive for later impression and click reports.
 */
#include "engine/ads/LoadedAd.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/MainThread.h"

namespace engine::ads {

namespace {

// Sources may answer on their own threads, or inside the call.
void Finish(std::function<void(LoadedAd::Outcome)> done, LoadedAd::Outcome outcome) {
    // The lambda is mutable so that the outcome, which may hold a whole ad, can be moved out and
    // not copied.
    MainThread::Post([done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
}

}  // namespace

void LoadedAd::Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                    std::function<void(Outcome)> done) {
    auto source = AdNetwork::Source();
    // Early failures take the same posted route as answers from the network.
    if (!source) return Finish(done, AdError{AdError::Internal, "The ad network has no ad source"});
    if (unitId.empty()) return Finish(done, AdError{AdError::InvalidRequest, "The ad unit is empty"});
    source->Fetch(AdNetwork::Slot(format, unitId, request), [source, done](AdSource::Answer answer) {
        if (auto* error = std::get_if<AdError>(&answer)) return Finish(done, *error);
        LoadedAd ad{source, std::get<AdOffer>(std::move(answer)), nullptr};
        // A video is finished here with a null image, which is how the overlay knows to start a
        // player.
        if (ad.offer.creativeType != "image") return Finish(done, std::move(ad));
        // Copied first, because the call below moves the ad into its callback and could empty the
        // address before it is read.
        std::string url = ad.offer.creativeUrl;
        source->FetchCreative(url, [ad = std::move(ad), done](AdSource::Bytes bytes) mutable {
            if (auto* error = std::get_if<AdError>(&bytes)) return Finish(done, *error);
            // Decoded on the main thread: textures belong to it.
            MainThread::Post([ad = std::move(ad), done, bytes = std::get<std::string>(std::move(bytes))]() mutable {
                const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
                ad.image = Texture::Decode({data, bytes.size()}, ad.offer.creativeUrl);
                // A failed decode shows as an empty texture and becomes a load error, so the ad is
                // not handed out without its picture.
                if (ad.image->Empty()) return done(AdError{AdError::Internal, "The creative is not an image"});
                done(std::move(ad));
            });
        });
    });
}

}  // namespace engine::ads
