/*
 * Holds a loaded full-screen ad and guards its passage from Loaded through Showing to Spent, with
 * Destroyed reachable from any state. Present hands the ad to the overlay, which calls back
 * through the Report methods. Those act only while the ad is Showing, so a late or repeated
 * closing or failure is ignored; they tell the source about impressions and clicks and queue the
 * events through Raise.
 */
#include "engine/ads/FullScreenAd.h"

#include "engine/ads/AdNetwork.h"
#include "engine/ads/FullScreenAdOverlay.h"
#include "engine/time/Time.h"

namespace engine::ads {

// The lifetime counts from here, when the loaded ad is wrapped, and not from the request.
FullScreenAd::FullScreenAd(LoadedAd loaded)
    : loaded_(std::move(loaded)), loadedAt_(Time::realtimeSinceStartupAsDouble()) {}

bool FullScreenAd::CanShowAd() const { return state_ == State::Loaded && !Expired(); }

// An ad exactly 3600 seconds old can still be shown.
bool FullScreenAd::Expired() const { return Time::realtimeSinceStartupAsDouble() - loadedAt_ > LifetimeSeconds; }

// Only the state changes here; an overlay showing this ad notices in its next Update and dismisses
// itself.
void FullScreenAd::Destroy() { state_ = State::Destroyed; }

void FullScreenAd::Present() {
    std::string problem = state_ == State::Destroyed        ? "The ad was destroyed"
                          : state_ != State::Loaded        ? "The ad was already shown"
                          : Expired()                      ? "The ad has expired"
                          : FullScreenAdOverlay::Current() ? "Another full-screen ad is showing"
                                                           : "";
    if (!problem.empty()) {
        AdError error{AdError::NotShowable, problem};
        // The state is left alone, so an ad refused because another one is showing can be
        // presented again later.
        return Raise([error](FullScreenAd& ad) { ad.OnAdFullScreenContentFailed.Raise(error); });
    }
    // Must precede the overlay, whose reports are ignored unless the ad is Showing.
    state_ = State::Showing;
    FullScreenAdOverlay::Present(shared_from_this());
}

void FullScreenAd::ReportOpened() {
    if (state_ != State::Showing) return;
    // There is no guard against a repeat here; the overlay's opened_ flag keeps it to one
    // impression per showing.
    loaded_.source->ReportImpression(loaded_.offer);
    Raise([](FullScreenAd& ad) {
        ad.OnAdFullScreenContentOpened.Raise();
        ad.OnAdImpressionRecorded.Raise();
        ad.OnAdPaid.Raise(ad.loaded_.offer.value);
    });
}

void FullScreenAd::ReportFailedToShow(const AdError& error) {
    if (state_ != State::Showing) return;
    state_ = State::Spent;
    Raise([error](FullScreenAd& ad) { ad.OnAdFullScreenContentFailed.Raise(error); });
}

void FullScreenAd::ReportClicked() {
    if (state_ != State::Showing) return;
    loaded_.source->ReportClick(loaded_.offer);
    Raise([](FullScreenAd& ad) { ad.OnAdClicked.Raise(); });
}

void FullScreenAd::ReportWatched() {
    if (state_ != State::Showing || watched_) return;
    watched_ = true;
    // Called directly and not queued, and the ad stays Showing so that its closing can still be
    // reported.
    OnWatched();
}

void FullScreenAd::ReportClosed() {
    if (state_ != State::Showing) return;
    state_ = State::Spent;
    Raise([](FullScreenAd& ad) { ad.OnAdFullScreenContentClosed.Raise(); });
}

// A destroyed ad raises nothing, also for events queued before it was destroyed.
void FullScreenAd::Raise(std::function<void(FullScreenAd&)> event) {
    // The queued event owns the ad, so it is delivered even if the caller has let go of its
    // pointer.
    AdNetwork::Deliver([self = shared_from_this(), event = std::move(event)] {
        if (self->state_ != State::Destroyed) event(*self);
    });
}

}  // namespace engine::ads
