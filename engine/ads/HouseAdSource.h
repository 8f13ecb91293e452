#pragma once
#include <string>

#include "engine/ads/AdSource.h"

namespace engine::ads {

// Ads from the house-ad network of a backend server: GET /v1/ads for an offer, the creative
// from the address it names, POST /v1/ads/events for impressions and clicks.
class HouseAdSource : public AdSource {
public:
    // The server's base address, e.g. "http://127.0.0.1:8080".
    explicit HouseAdSource(std::string baseUrl);

    void Fetch(const AdSlot& slot, std::function<void(Answer)> done) override;
    void FetchCreative(const std::string& url, std::function<void(Bytes)> done) override;
    void ReportImpression(const AdOffer& offer) override;
    void ReportClick(const AdOffer& offer) override;

    // The offer of a server answer; an error for a no-fill or an answer of the wrong shape.
    static Answer ReadAnswer(const std::string& body, const std::string& unitId);

private:
    void Report(const AdOffer& offer, const char* event);

    std::string baseUrl_;
};

}  // namespace engine::ads
