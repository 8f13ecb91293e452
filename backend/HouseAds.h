#pragma once
#include "backend/HttpRouter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// A small house-ad network: GET /v1/ads answers a creative from files/ads/ or a no-fill.
// The ad network's published sample units always fill (while the creatives are present).
class HouseAds {
public:
    static constexpr const char* kSamplePublisher = "ca-app-pub-3940256099942544/";

    explicit HouseAds(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);

private:
    ServerContext& context_;
};

}  // namespace snortlock::backend
