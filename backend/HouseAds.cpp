#include "backend/HouseAds.h"

#include <filesystem>
#include <functional>

#include "backend/Crypto.h"
#include "backend/Http.h"

namespace snortlock::backend {

namespace {

struct Creative {
    const char* file;  // under files/
    const char* type;
    int width;
    int height;
    int closeDelay;
    int64_t valueMicros;
};

constexpr Creative kInterstitialImage{"ads/interstitial.png", "image", 360, 640, 3, 12000};
constexpr Creative kInterstitialVideo{"ads/interstitial.mp4", "video", 360, 640, 5, 15000};
constexpr Creative kRewardedVideo{"ads/rewarded.mp4", "video", 360, 640, 5, 25000};
constexpr Creative kBanner{"ads/banner.png", "image", 320, 50, 0, 1500};

}  // namespace

void HouseAds::Register(HttpRouter& server) {
    server.Get("/v1/ads", [this](const HttpRequest& req, HttpResponse& res) {
        std::string unit = req.Param("unit");
        std::string format = req.HasParam("format") ? req.Param("format") : "interstitial";
        if (unit.empty()) return Http::Error(res, 400, "unit is required");
        const Creative* creative = nullptr;
        if (format == "rewarded") creative = &kRewardedVideo;
        else if (format == "banner") creative = &kBanner;
        else if (format == "interstitial")
            // The keyword picks the creative, so one placement sees a steady mix of both kinds.
            creative = std::hash<std::string>{}(req.Param("keyword")) % 2 ? &kInterstitialVideo
                                                                                     : &kInterstitialImage;
        else return Http::Error(res, 400, "format must be interstitial, rewarded or banner");

        std::error_code error;
        bool present = std::filesystem::is_regular_file(context_.Folder().FilesDir() / creative->file, error);
        if (!unit.starts_with(kSamplePublisher) || !present) return Http::SendJson(res, 200, Json{{"fill", false}});
        Http::SendJson(res, 200,
                       Json{{"fill", true},
                            {"creative",
                             {{"type", creative->type},
                              {"url", context_.BaseUrl() + "/files/" + creative->file},
                              {"width", creative->width},
                              {"height", creative->height}}},
                            {"closeDelay", creative->closeDelay},
                            {"valueMicros", creative->valueMicros},
                            {"currency", "USD"},
                            {"adId", Crypto::RandomToken(12)}});
    });
}

}  // namespace snortlock::backend
