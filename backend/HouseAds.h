#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "backend/HttpRouter.h"
#include "backend/RateLimiter.h"
#include "backend/ServerContext.h"

namespace snortlock::backend {

// A small house-ad network: GET /v1/ads answers a creative from files/ads/ or a no-fill, and
// POST /v1/ads/events records the impressions and clicks of the ads it handed out. The ad
// network's published sample units and the requests of test devices fill; other units do what
// the admin set for them (PUT /admin/ads/outcome), no-fill by default.
class HouseAds {
public:
    static constexpr const char* kSamplePublisher = "ca-app-pub-3940256099942544/";
    // Outcomes the admin can set: a fill, a no-fill, a network error (503), or a fill whose
    // creative cannot be played, so that the failure paths of a game can be run for real.
    static constexpr const char* kOutcomes[] = {"fill", "no-fill", "error", "broken"};
    // Ads remembered for their events; the oldest are forgotten first.
    static constexpr std::size_t kMaxIssued = 10000;
    // Clicks one peer address may report a minute; more are answered 429.
    static constexpr double kClicksPerMinute = 60;

    explicit HouseAds(ServerContext& context) : context_(context) {}
    void Register(HttpRouter& server);
    // Sets what `unit` (empty: every unit) answers; "default" for every unit clears the units
    // set one by one. Returns why an outcome or unit is refused, or "".
    std::string SetOutcome(const std::string& unit, const std::string& outcome);
    // The outcomes set, by unit ("" for every unit).
    std::map<std::string, std::string> Outcomes();

private:
    struct Issued {
        std::string unit;
        std::string format;
        bool consent = false;
        bool impressed = false;
    };

    void Serve(const HttpRequest& req, HttpResponse& res);
    void Record(const HttpRequest& req, HttpResponse& res);
    void SetOutcome(const HttpRequest& req, HttpResponse& res);
    // The outcome set for unit, or for every unit; none when the admin set nothing.
    std::optional<std::string> OutcomeOf(const std::string& unit);
    std::string Issue(const std::string& unit, const std::string& format, bool consent);

    ServerContext& context_;
    std::mutex mutex_;
    std::map<std::string, Issued> issued_;
    std::deque<std::string> issueOrder_;
    RateLimiter clicks_{kClicksPerMinute, kClicksPerMinute};
    std::atomic<std::uint64_t> interstitialsServed_{0};
};

}  // namespace snortlock::backend
