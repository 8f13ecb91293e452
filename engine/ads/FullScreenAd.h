#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "engine/ads/LoadedAd.h"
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

    explicit FullScreenAd(LoadedAd loaded);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    // An ad not shown within this long after its load has expired.
    static constexpr double LifetimeSeconds = 3600;

    // Loaded, not shown yet, not expired, not destroyed.
    bool CanShowAd() const;
    // Ends a showing without events, and no event follows.
    void Destroy();
    bool IsShowing() const { return state_ == State::Showing; }
    // Showing, or shown with its closing (or failing) event perhaps still on its way.
    bool WasShown() const { return state_ == State::Showing || state_ == State::Spent; }
    const AdOffer& Offer() const { return loaded_.offer; }
    // The decoded still creative; none for a video.
    const TexturePtr& Image() const { return loaded_.image; }

    // The presentation reports what the player saw and did.
    void ReportOpened();
    void ReportFailedToShow(const AdError& error);
    void ReportClicked();
    void ReportClosed();
    // The player has seen the creative for its whole delay.
    void ReportWatched();

protected:
    // Marks the ad shown and puts it on the screen; a spent ad, or one asked to show while
    // another covers the screen, fails to show instead.
    void Present();
    // Runs once, when the player has seen the whole delay (the rewarded ad's reward).
    virtual void OnWatched() {}

    template <class Ad>
    static void Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                     std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done);

    // Runs an event of this ad as AdNetwork::Deliver says, unless the ad is destroyed by then.
    void Raise(std::function<void(FullScreenAd&)> event);

private:
    enum class State { Loaded, Showing, Spent, Destroyed };
    bool Expired() const;

    LoadedAd loaded_;
    State state_ = State::Loaded;
    bool watched_ = false;
    double loadedAt_;
};

template <class Ad>
void FullScreenAd::Load(AdFormat format, const std::string& unitId, const AdRequest& request,
                        std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)> done) {
    LoadedAd::Load(format, unitId, request, [done](LoadedAd::Outcome outcome) {
        if (auto* error = std::get_if<AdError>(&outcome)) return done(nullptr, *error);
        done(std::make_shared<Ad>(std::get<LoadedAd>(std::move(outcome))), std::nullopt);
    });
}

}  // namespace engine::ads
