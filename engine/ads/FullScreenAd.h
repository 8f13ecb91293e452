#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/ads/AdSource.h"
#include "engine/ads/AdTypes.h"
#include "engine/core/StaticEvent.h"

namespace engine::ads {

// An ad that covers the game while it shows: loaded once, shown at most once, then spent.
// Its events run as AdNetwork::Deliver says, and none runs after Destroy.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    StaticEvent<> OnAdClicked;
    StaticEvent<> OnAdFullScreenContentClosed;
    StaticEvent<AdError> OnAdFullScreenContentFailed;
    StaticEvent<> OnAdFullScreenContentOpened;
    StaticEvent<> OnAdImpressionRecorded;
    StaticEvent<AdValue> OnAdPaid;

    FullScreenAd(AdFormat format, AdOffer offer, std::shared_ptr<AdSource> source);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    // Loaded, not shown yet, not destroyed.
    bool CanShowAd() const;
    // Ends a showing without events, and no event follows.
    void Destroy();
    bool IsShowing() const { return state_ == State::Showing; }
    const AdOffer& Offer() const { return offer_; }
    AdFormat Format() const { return format_; }

    // The presentation reports what the player saw and did.
    void ReportOpened();
    void ReportFailedToShow(const AdError& error);
    void ReportClicked();
    void ReportClosed();

protected:
    // Marks the ad shown and puts it on the screen; a spent ad fails to show instead.
    void Present();

    template <class Ad>
    static void Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                     std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done);

private:
    enum class State { Loaded, Showing, Spent, Destroyed };
    void Raise(std::function<void(FullScreenAd&)> event);
    static void FetchOffer(AdFormat format, const std::string& unitId, const AdRequest& request,
                           std::function<void(std::shared_ptr<AdSource>, AdSource::Answer)> done);

    AdFormat format_;
    AdOffer offer_;
    std::shared_ptr<AdSource> source_;
    State state_ = State::Loaded;
};

template <class Ad>
void FullScreenAd::Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                        std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done) {
    FetchOffer(format, unitId, request, [format, done](std::shared_ptr<AdSource> source, AdSource::Answer answer) {
        if (auto* error = std::get_if<AdError>(&answer)) return done(nullptr, *error);
        done(std::make_shared<Ad>(format, std::get<AdOffer>(std::move(answer)), std::move(source)), std::nullopt);
    });
}

}  // namespace engine::ads
